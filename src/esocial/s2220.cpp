/*
 * Checks one ASO row, with the doctor, employee and company it points to, and writes the evtMonit
 * event from it. Saving asks for the text, which is built only when validation returns no items;
 * validation in turn hands the builder to ItensDosValores once every field test has passed. Both
 * passes read the database for themselves and walk the same numbered exam columns, skipping blank
 * ones by the same test. A problem reaches the caller as text, whether it was found by a rule or
 * thrown by a read.
 */
#include "esocial/s2220.h"

#include "common/recordset.h"
#include "esocial/leitura.h"
#include "esocial/limitesesocial.h"
#include "esocial/modesocial.h"
#include "esocial/modesocialtransmissao.h"
#include "platform/apperror.h"
#include "platform/clock.h"

#include <QStringList>

namespace talvora::modESocial {

using leitura::codigo;
using leitura::le;
using leitura::texto;

namespace {

// The ASO row keeps its exams in numbered column groups, and the queries and both loops run from 1
// to this number. Raising it requires the matching columns in the table, or the SELECT fails.
constexpr int Slots = 8;

// For "data" this gives "exame1_data, exame2_data, ..." up to exame8_data, ready to paste into a
// SELECT.
QString slotColumns(const char *suffix)
{
    QStringList columns;
    for (int n = 1; n <= Slots; ++n)
        columns << QStringLiteral("exame%1_%2").arg(n).arg(QLatin1String(suffix));
    return columns.join(QStringLiteral(", "));
}

// Must build names exactly as slotColumns does, since the value is looked up under the name that
// was selected.
QString slotColumn(int n, const char *suffix)
{
    return QStringLiteral("exame%1_%2").arg(n).arg(QLatin1String(suffix));
}

const QString EventElement = QStringLiteral("evtMonit");

// The item when the text is longer than the event's element `caminho` takes.
QString longo(const char *caminho, const QString &texto, const QString &item)
{
    return ItemSeExcede(EventElement, QString::fromLatin1(caminho), texto, item);
}

QString build(qint32 idASO);

// Gathers all the items before returning, so one call shows everything that has to be corrected. A
// missing ASO ends it at once, while a missing doctor or employee only adds an item and skips the
// tests on that record.
QString validate(qint32 idASO)
{
    const auto aso = le(QStringLiteral("SELECT apto, Resultado_Branco, documento, data_exame, codigo_medico, "
                                       "funcionario_codigo, empresa_codigo, %1 FROM ASO WHERE id = ?")
                            .arg(slotColumns("descricao")),
                        {idASO});
    if (!aso->hasCurrent())
        return QStringLiteral("ASO não encontrado (id=%1).").arg(idASO);

    QString items;
    const QVariant apto = aso->value(QStringLiteral("apto"));
    const QVariant branco = aso->value(QStringLiteral("Resultado_Branco"));
    // When apto is Null and Resultado_Branco is 1, only the next item is given, so the same gap is
    // not reported twice.
    if (apto.isNull() && codigo(branco) == 0)
        items += QStringLiteral("Resultado do ASO não preenchido (Apto/Inapto);");
    // The blank mark blocks the event even when apto is filled.
    if (!branco.isNull() && codigo(branco) == 1)
        items += QStringLiteral("Resultado do ASO está marcado como 'EM BRANCO' - o eSocial exige Apto ou Inapto;");
    // Tested on the digits, so a document made up only of punctuation counts as missing. The CPF
    // sent is the one in the ASO row, not the one in the employee's record.
    if (DigitosESocial(texto(aso->value(QStringLiteral("documento")))).trimmed().isEmpty())
        items += QStringLiteral("CPF do funcionário não preenchido;");
    if (DataESocial(aso->value(QStringLiteral("data_exame"))).isEmpty())
        items += QStringLiteral("Data do exame não preenchida;");

    const qint64 medico = codigo(aso->value(QStringLiteral("codigo_medico")));
    if (medico > 0) {
        const auto doctor = le(QStringLiteral("SELECT nome, CRM, UF_CRM FROM Cadastro_Medicos WHERE CodMedico = ?"), {medico});
        if (!doctor->hasCurrent()) {
            items += QStringLiteral("Médico examinador não encontrado no cadastro;");
        } else {
            const QString crm = texto(doctor->value(QStringLiteral("CRM")));
            const QString nome = texto(doctor->value(QStringLiteral("nome")));
            // The event's schema takes no name without a letter in it.
            if (!TextoPreenchido(nome))
                items += QStringLiteral("Nome do médico não preenchido;");
            items += longo("exMedOcup/aso/medico/nmMed", nome, QStringLiteral("Nome do médico com mais de %1 caracteres;"));
            // This test gets the number as stored, while the length test below gets the digits
            // that nrCRM will receive.
            items += ItemNumeroConselho(crm, QStringLiteral("CRM do médico"));
            items += longo("exMedOcup/aso/medico/nrCRM", DigitosESocial(crm),
                           QStringLiteral("CRM do médico com mais de %1 dígitos;"));
            if (!TextoPreenchido(texto(doctor->value(QStringLiteral("UF_CRM")))))
                items += QStringLiteral("UF do CRM do médico não preenchida;");
        }
    } else {
        items += QStringLiteral("Médico examinador não informado;");
    }

    const qint64 funcionario = codigo(aso->value(QStringLiteral("funcionario_codigo")));
    const qint64 empresa = codigo(aso->value(QStringLiteral("empresa_codigo")));
    // Without both codes the employee cannot be looked up, so this one item replaces the tests on
    // the record.
    if (funcionario < 1 || empresa < 1) {
        items += QStringLiteral("Funcionário/empresa não identificados no ASO;");
    } else {
        const auto employee = le(QStringLiteral("SELECT Matricula_eSocial, Categoria_eSocial FROM Cadastro_Funcionario "
                                                "WHERE Cod_Func = ? AND Empresa = ?"),
                                 {funcionario, empresa});
        if (!employee->hasCurrent()) {
            items += QStringLiteral("Funcionário não encontrado no cadastro;");
        } else {
            const QString matricula = texto(employee->value(QStringLiteral("Matricula_eSocial")));
            // Required here, whereas S-2210 simply leaves a blank registration out.
            if (!TextoPreenchido(matricula))
                items += QStringLiteral("Matrícula eSocial do funcionário não preenchida;");
            items += longo("ideVinculo/matricula", matricula,
                           QStringLiteral("Matrícula eSocial do funcionário com mais de %1 caracteres;"));
            if (employee->value(QStringLiteral("Categoria_eSocial")).isNull())
                items += QStringLiteral("Categoria eSocial (Tabela 1) do funcionário não preenchida;");
        }
    }

    bool anyExam = false;
    for (int n = 1; n <= Slots; ++n) {
        const QString description = texto(aso->value(slotColumn(n, "descricao")));
        if (!TextoPreenchido(description))
            continue;
        // Set before the code is tested, so an exam without a valid code is reported for its code
        // and not also as "no exam". Slots need not be filled in sequence: with 1 and 3 filled,
        // both are checked and 2 is passed over.
        anyExam = true;
        if (CodigoESocialExame(description).size() != 4)
            items += QStringLiteral("Exame '%1' sem código eSocial (procRealizado) válido - cadastre o código eSocial "
                                    "(Tabela 27) para este exame em Cadastro de Exames;")
                         .arg(description);
        // arg(n) replaces the lowest marker, %1, and leaves %2 for the limit: slot 3 gives
        // "Descrição do exame 3 do ASO com mais de %2 caracteres;".
        items += longo("exMedOcup/aso/exame/obsProc", description,
                       QStringLiteral("Descrição do exame %1 do ASO com mais de %2 caracteres;").arg(n));
    }
    // The event's schema requires at least one exam performed.
    if (!anyExam)
        items += QStringLiteral("Nenhum exame informado no ASO - o eSocial exige ao menos um exame realizado (Tabela 27);");

    // The company's coordinating doctor goes into the event whenever the company names one that exists.
    if (empresa >= 1) {
        // The inner join gives no row both when the company names no coordinator and when the code
        // matches no doctor. Neither is an item, and build() omits the group in both cases.
        const auto coordinator = le(QStringLiteral("SELECT m.nome, m.CRM FROM Cadastro c "
                                                   "JOIN Cadastro_Medicos m ON m.CodMedico = c.med_coordenador "
                                                   "WHERE c.Codigo = ?"),
                                    {empresa});
        if (coordinator->hasCurrent()) {
            const QString nome = texto(coordinator->value(QStringLiteral("nome")));
            if (!TextoPreenchido(nome))
                items += QStringLiteral("Nome do médico coordenador da empresa não preenchido;");
            items += longo("exMedOcup/respMonit/nmResp", nome,
                           QStringLiteral("Nome do médico coordenador da empresa com mais de %1 caracteres;"));
            const QString crm = texto(coordinator->value(QStringLiteral("CRM")));
            items += ItemNumeroConselho(crm, QStringLiteral("CRM do médico coordenador da empresa"));
            items += longo("exMedOcup/respMonit/nrCRM", DigitosESocial(crm),
                           QStringLiteral("CRM do médico coordenador da empresa com mais de %1 dígitos;"));
        }
    }
    items += longo("ideEvento/verProc", VersaoProcesso(),
                   QStringLiteral("Versão do processo (verProc) da configuração do eSocial com mais de %1 caracteres;"));
    // The stored values that are not in the form their elements take: a state, a name, a CPF, a result.
    // Looked at once every field is filled, so that a missing one is named once, as missing.
    if (items.isEmpty())
        items = ItensDosValores([&] { return build(idASO); });
    return items;
}

// Reports trouble in two ways: it throws when a needed row or value is missing, and returns an
// "ERRO:" text for an exam type out of range. The elements must keep the order of the calls, which
// the schema fixes.
QString build(qint32 idASO)
{
    const auto aso = le(QStringLiteral("SELECT apto, documento, data_exame, codigo_medico, funcionario_codigo, "
                                       "empresa_codigo, tipo_exame, %1, %2, %3 FROM ASO WHERE id = ?")
                            .arg(slotColumns("descricao"), slotColumns("data"), slotColumns("resultado")),
                        {idASO});
    if (!aso->hasCurrent())
        throw RecordsetError::noCurrentRecord();
    const auto company = le(QStringLiteral("SELECT CGC_CPF, med_coordenador FROM Cadastro WHERE Codigo = ?"),
                            {codigo(aso->value(QStringLiteral("empresa_codigo")))});
    // validate() has no item for a company that is not registered, so that case first shows up
    // here.
    if (!company->hasCurrent())
        throw RecordsetError::noCurrentRecord();
    const auto doctor = le(QStringLiteral("SELECT nome, CRM, UF_CRM FROM Cadastro_Medicos WHERE CodMedico = ?"),
                           {codigo(aso->value(QStringLiteral("codigo_medico")))});
    if (!doctor->hasCurrent())
        throw RecordsetError::noCurrentRecord();
    const auto employee = le(QStringLiteral("SELECT Matricula_eSocial, Categoria_eSocial FROM Cadastro_Funcionario "
                                            "WHERE Cod_Func = ? AND Empresa = ?"),
                             {codigo(aso->value(QStringLiteral("funcionario_codigo"))),
                              codigo(aso->value(QStringLiteral("empresa_codigo")))});
    if (!employee->hasCurrent())
        throw RecordsetError::noCurrentRecord();
    const QString verProc = VersaoProcesso();
    const qint16 tpAmb = modESocialTransmissao::ObterAmbiente();

    std::shared_ptr<Recordset> coordinator;
    const QVariant coordinatorCode = company->value(QStringLiteral("med_coordenador"));
    if (!coordinatorCode.isNull()) {
        coordinator = le(QStringLiteral("SELECT cpf_medico, nome, CRM, UF_CRM FROM Cadastro_Medicos WHERE CodMedico = ?"),
                         {coordinatorCode});
        // From here on an empty pointer is the single sign for "no coordinator", whether the code
        // was Null or matched nobody.
        if (!coordinator->hasCurrent())
            coordinator.reset();
    }

    const QVariant tipo = aso->value(QStringLiteral("tipo_exame"));
    // validate() does not read tipo_exame, so a Null type is stopped here. Without this test
    // toLongLong() would make it 0, which is inside the accepted range.
    if (tipo.isNull())
        throw AppError::invalidNull();
    const qint64 tipoExame = tipo.toLongLong();
    // The schema knows no exam type for a number outside the six of the certificate.
    if (tipoExame < 0 || tipoExame > 5)
        return QStringLiteral("ERRO: Tipo de exame do ASO inválido: %1").arg(tipoExame);

    const QVariant categoria = employee->value(QStringLiteral("Categoria_eSocial"));
    if (categoria.isNull())
        throw AppError::invalidNull();

    // 1 stands for fit and 2 for unfit. There is no third value, which is why an undecided result
    // has to be refused during validation.
    const QString resAso = isTrue(aso->value(QStringLiteral("apto"))) ? QStringLiteral("1") : QStringLiteral("2");
    const Empregador empregador = IdentificaEmpregador(texto(company->value(QStringLiteral("CGC_CPF"))));

    // Filled field by field, with no rectification mark or receipt: unlike S-2210, nothing of that
    // kind is read from the row.
    CabecalhoEvento header;
    header.evento = EventElement;
    header.id = IdEvento(empregador, Clock::now(), idASO);
    header.tpAmb = tpAmb;
    header.verProc = verProc;
    header.empregador = empregador;

    TextoEvento x;
    AbreEvento(x, header);
    x.abre(2, QStringLiteral("ideVinculo"));
    x.folha(3, QStringLiteral("cpfTrab"), DigitosESocial(texto(aso->value(QStringLiteral("documento")))));
    x.folhaTexto(3, QStringLiteral("matricula"), texto(employee->value(QStringLiteral("Matricula_eSocial"))),
                 TipoTexto::Codigo);
    // Padded with zeros to three digits: 101 stays "101" and 7 would become "007".
    x.folha(3, QStringLiteral("codCateg"), QStringLiteral("%1").arg(categoria.toLongLong(), 3, 10, QLatin1Char('0')));
    x.fecha(2, QStringLiteral("ideVinculo"));
    x.abre(2, QStringLiteral("exMedOcup"));
    // The cast to qint16 loses nothing because only 0 to 5 get this far; without the range test
    // 65536 would wrap to 0.
    x.folha(3, QStringLiteral("tpExameOcup"), QString::number(TipoExameESocial(qint16(tipoExame))));
    x.abre(3, QStringLiteral("aso"));
    x.folha(4, QStringLiteral("dtAso"), DataESocial(aso->value(QStringLiteral("data_exame"))));
    x.folha(4, QStringLiteral("resAso"), resAso);
    for (int n = 1; n <= Slots; ++n) {
        const QString description = texto(aso->value(slotColumn(n, "descricao")));
        if (!TextoPreenchido(description))
            continue;
        x.abre(4, QStringLiteral("exame"));
        x.folha(5, QStringLiteral("dtExm"), DataESocial(aso->value(slotColumn(n, "data"))));
        // The text given to folha is escaped by the caller here, while folhaTexto is handed the
        // raw description with its text type.
        x.folha(5, QStringLiteral("procRealizado"), EscapaXML(CodigoESocialExame(description)));
        x.folhaTexto(5, QStringLiteral("obsProc"), description, TipoTexto::Texto);
        const QVariant result = aso->value(slotColumn(n, "resultado"));
        // An exam without a stored result is still sent, just without indResult.
        if (!result.isNull())
            x.folha(5, QStringLiteral("indResult"), EscapaXML(texto(result)));
        x.fecha(4, QStringLiteral("exame"));
    }
    x.abre(4, QStringLiteral("medico"));
    x.folhaTexto(5, QStringLiteral("nmMed"), texto(doctor->value(QStringLiteral("nome"))), TipoTexto::Nome);
    x.folha(5, QStringLiteral("nrCRM"), DigitosESocial(texto(doctor->value(QStringLiteral("CRM")))));
    x.folhaTexto(5, QStringLiteral("ufCRM"), UFESocial(texto(doctor->value(QStringLiteral("UF_CRM")))), TipoTexto::Codigo);
    x.fecha(4, QStringLiteral("medico"));
    x.fecha(3, QStringLiteral("aso"));
    if (coordinator) {
        x.abre(3, QStringLiteral("respMonit"));
        const QString cpf = texto(coordinator->value(QStringLiteral("cpf_medico")));
        // The coordinator's CPF is optional: a blank one drops the element and raises no item.
        if (!cpf.trimmed().isEmpty())
            x.folha(4, QStringLiteral("cpfResp"), DigitosESocial(cpf));
        x.folhaTexto(4, QStringLiteral("nmResp"), texto(coordinator->value(QStringLiteral("nome"))), TipoTexto::Nome);
        x.folha(4, QStringLiteral("nrCRM"), DigitosESocial(texto(coordinator->value(QStringLiteral("CRM")))));
        x.folhaTexto(4, QStringLiteral("ufCRM"), UFESocial(texto(coordinator->value(QStringLiteral("UF_CRM")))),
                     TipoTexto::Codigo);
        x.fecha(3, QStringLiteral("respMonit"));
    }
    x.fecha(2, QStringLiteral("exMedOcup"));
    FechaEvento(x, EventElement);
    return x.texto();
}

} // namespace

// Failures thrown by the reads come back as text with this prefix, so an empty string remains the
// only sign of success.
QString ValidaS2220(qint32 idASO)
{
    return TextoOuFalha([&] { return validate(idASO); }, QStringLiteral("Erro ao validar dados do ASO: "));
}

// The builder is passed as a lambda, to be run only after ValidaS2220 has returned and found
// nothing. A good row is therefore read more than once per call.
QString MontaXMLS2220(qint32 idASO)
{
    return MontaEvento(ValidaS2220(idASO), [&] { return build(idASO); });
}

// The row is found by the same id the event was built from; an "ERRO:" text is passed along too,
// and SalvaEventoNaLinha answers for it with false.
bool SalvaXMLS2220(qint32 idASO)
{
    return SalvaEventoNaLinha(QStringLiteral("ASO"), QStringLiteral("ASO_"), idASO, MontaXMLS2220(idASO));
}

} // namespace talvora::modESocial
