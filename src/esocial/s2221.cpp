/*
 * Turns one Exame_Toxicologico row into the text of an evtToxic event. The three public functions
 * nest: saving calls assembling, and assembling calls validation before it builds. Validation
 * gathers its findings in one string, and an empty string is what stands for an exam ready to be
 * built. The private validate and build read the database separately and share no state, so each
 * works from the rows as they are when it runs. They are handed as lambdas to helpers that turn
 * failures into text.
 */
#include "esocial/s2221.h"

#include "common/recordset.h"
#include "esocial/leitura.h"
#include "esocial/limitesesocial.h"
#include "esocial/modesocial.h"
#include "platform/apperror.h"
#include "platform/clock.h"

#include <QRegularExpression>

namespace talvora::modESocial {

using leitura::codigo;
using leitura::le;
using leitura::texto;

namespace {

// The length limits, the event header and the closing tag all take this one name, so they cannot
// drift apart.
const QString EventElement = QStringLiteral("evtToxic");

// The exam's code as the laboratories issue it and the schema takes it: two letters and nine digits.
bool codigoExameValido(const QString &code)
{
    // The pattern is compiled once and kept. "AB123456789" passes and "A1234567890" does not. The
    // size test is needed beside the pattern because "$" also matches before a final line break,
    // which would let a twelve-character text through.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z]{2}[0-9]{9}$"));
    return code.size() == 11 && form.match(code).hasMatch();
}

// The item when the text is longer than the event's element `caminho` takes.
QString longo(const char *caminho, const QString &texto, const QString &item)
{
    // The path is relative to the event's element, as in "toxicologico/nmMed". It has to name the
    // element that build writes, or the text would be measured against another element's limit.
    return ItemSeExcede(EventElement, QString::fromLatin1(caminho), texto, item);
}

// Declared ahead because validate runs the build as its own last check.
QString build(qint32 idExame);

QString validate(qint32 idExame)
{
    // These are the columns build reads too, so an element that needs another column of the exam
    // needs it in both queries.
    const auto exam = le(QStringLiteral("SELECT data_coleta, cnpj_lab, cod_exame_toxicologico, nome_medico, crm_medico, "
                                        "uf_crm_medico, funcionario_codigo, empresa_codigo "
                                        "FROM Exame_Toxicologico WHERE id = ?"),
                         {idExame});
    // Without a row there is nothing to test, so this answer is returned at once. The later
    // findings are appended instead, and one pass reports them together.
    if (!exam->hasCurrent())
        return QStringLiteral("Exame toxicologico nao encontrado (id=%1).").arg(idExame);

    QString items;
    if (DataESocial(exam->value(QStringLiteral("data_coleta"))).isEmpty())
        items += QStringLiteral("Data do exame não preenchida;");
    // Counted on the same digits that build writes in cnpjLab, so the test and the event agree on
    // what the number is.
    if (DigitosESocial(texto(exam->value(QStringLiteral("cnpj_lab")))).size() != 14)
        items += QStringLiteral("CNPJ do laboratório não preenchido ou inválido (precisa ter 14 dígitos);");
    // Tested after the conversion to TipoTexto::Codigo, the same kind build gives this element,
    // and not on the raw stored text.
    if (!codigoExameValido(TextoESocial(texto(exam->value(QStringLiteral("cod_exame_toxicologico"))), TipoTexto::Codigo)))
        items += QStringLiteral("Código do exame toxicológico não preenchido ou fora do padrão (precisa ter 11 "
                                "caracteres, formato AA999999999);");
    const QString nome = texto(exam->value(QStringLiteral("nome_medico")));
    if (!TextoPreenchido(nome))
        items += QStringLiteral("Nome do médico responsável não preenchido;");
    items += longo("toxicologico/nmMed", nome, QStringLiteral("Nome do médico responsável com mais de %1 caracteres;"));
    const QString crm = texto(exam->value(QStringLiteral("crm_medico")));
    // The number gets two tests: this one on the text as stored, the next on the length of its
    // digits, since the digits are what goes into nrCRM.
    items += ItemNumeroConselho(crm, QStringLiteral("CRM do médico responsável"));
    items += longo("toxicologico/nrCRM", DigitosESocial(crm),
                   QStringLiteral("CRM do médico responsável com mais de %1 dígitos;"));
    if (!TextoPreenchido(texto(exam->value(QStringLiteral("uf_crm_medico")))))
        items += QStringLiteral("UF do CRM do médico responsável não preenchida;");

    const qint64 funcionario = codigo(exam->value(QStringLiteral("funcionario_codigo")));
    const qint64 empresa = codigo(exam->value(QStringLiteral("empresa_codigo")));
    // A code of zero or less cannot identify a row, so the employee is not looked up. With company
    // 12 and employee 0 the user gets this one item, and none about the CPF or the registration.
    if (funcionario <= 0 || empresa <= 0) {
        items += QStringLiteral("Funcionário/empresa não identificados;");
    } else {
        // The search takes both the employee's code and the company's, the same pair build uses,
        // so both find the same employee.
        const auto employee = le(QStringLiteral("SELECT CPF, Matricula_eSocial FROM Cadastro_Funcionario "
                                                "WHERE Cod_Func = ? AND Empresa = ?"),
                                 {funcionario, empresa});
        if (!employee->hasCurrent()) {
            items += QStringLiteral("Funcionário não encontrado no cadastro;");
        } else {
            if (!TextoPreenchido(texto(employee->value(QStringLiteral("CPF")))))
                items += QStringLiteral("CPF do funcionário não preenchido;");
            const QString matricula = texto(employee->value(QStringLiteral("Matricula_eSocial")));
            if (!TextoPreenchido(matricula))
                items += QStringLiteral("Matrícula eSocial do funcionário não preenchida;");
            items += longo("ideVinculo/matricula", matricula,
                           QStringLiteral("Matrícula eSocial do funcionário com mais de %1 caracteres;"));
        }
    }
    items += longo("ideEvento/verProc", VersaoProcesso(),
                   QStringLiteral("Versão do processo (verProc) da configuração do eSocial com mais de %1 caracteres;"));
    // The stored values that are not in the form their elements take: a state, a name, a CPF.
    // Looked at once every field is filled, so that a missing one is named once, as missing.
    if (items.isEmpty())
        items = ItensDosValores([&] { return build(idExame); });
    // While an item was pending the trial build did not run, so filling in the missing fields can
    // bring up new items about the form of the values. An empty result means that the trial build
    // had nothing to report either.
    return items;
}

QString build(qint32 idExame)
{
    const auto exam = le(QStringLiteral("SELECT data_coleta, cnpj_lab, cod_exame_toxicologico, nome_medico, crm_medico, "
                                        "uf_crm_medico, funcionario_codigo, empresa_codigo "
                                        "FROM Exame_Toxicologico WHERE id = ?"),
                         {idExame});
    // A missing row is thrown here rather than returned as an item, because the returned text is
    // taken as the event itself.
    if (!exam->hasCurrent())
        throw RecordsetError::noCurrentRecord();
    const qint64 empresa = codigo(exam->value(QStringLiteral("empresa_codigo")));
    // validate has no query of its own for the company, so a missing Cadastro row first shows up
    // here, during the trial build.
    const auto company = le(QStringLiteral("SELECT CGC_CPF FROM Cadastro WHERE Codigo = ?"), {empresa});
    if (!company->hasCurrent())
        throw RecordsetError::noCurrentRecord();
    const auto employee = le(QStringLiteral("SELECT CPF, Matricula_eSocial FROM Cadastro_Funcionario "
                                            "WHERE Cod_Func = ? AND Empresa = ?"),
                             {codigo(exam->value(QStringLiteral("funcionario_codigo"))), empresa});
    if (!employee->hasCurrent())
        throw RecordsetError::noCurrentRecord();

    const Empregador empregador = IdentificaEmpregador(texto(company->value(QStringLiteral("CGC_CPF"))));
    // The time passed is that of this build. The trial run inside the validation takes its own.
    const CabecalhoEvento header = CabecalhoDoEvento(EventElement, empregador, Clock::now(), idExame);

    // The calls stand in the order of the elements in the text, and each abre needs its fecha with
    // the same level and name. Values already reduced to digits or to a date go through folha; the
    // other texts go through folhaTexto, with the kind of text they are.
    TextoEvento x;
    AbreEvento(x, header);
    x.abre(2, QStringLiteral("ideVinculo"));
    x.folha(3, QStringLiteral("cpfTrab"), DigitosESocial(texto(employee->value(QStringLiteral("CPF")))));
    x.folhaTexto(3, QStringLiteral("matricula"), texto(employee->value(QStringLiteral("Matricula_eSocial"))),
                 TipoTexto::Codigo);
    x.fecha(2, QStringLiteral("ideVinculo"));
    x.abre(2, QStringLiteral("toxicologico"));
    x.folha(3, QStringLiteral("dtExame"), DataESocial(exam->value(QStringLiteral("data_coleta"))));
    x.folha(3, QStringLiteral("cnpjLab"), DigitosESocial(texto(exam->value(QStringLiteral("cnpj_lab")))));
    x.folhaTexto(3, QStringLiteral("codSeqExame"), texto(exam->value(QStringLiteral("cod_exame_toxicologico"))),
                 TipoTexto::Codigo);
    x.folhaTexto(3, QStringLiteral("nmMed"), texto(exam->value(QStringLiteral("nome_medico"))), TipoTexto::Nome);
    x.folha(3, QStringLiteral("nrCRM"), DigitosESocial(texto(exam->value(QStringLiteral("crm_medico")))));
    x.folhaTexto(3, QStringLiteral("ufCRM"), UFESocial(texto(exam->value(QStringLiteral("uf_crm_medico")))),
                 TipoTexto::Codigo);
    x.fecha(2, QStringLiteral("toxicologico"));
    FechaEvento(x, EventElement);
    return x.texto();
}

} // namespace

QString ValidaS2221(qint32 idExame)
{
    // The text returned for a failed read is not empty, so MontaXMLS2221 treats it like pending
    // items.
    return TextoOuFalha([&] { return validate(idExame); },
                        QStringLiteral("Erro ao validar dados do exame toxicológico: "));
}

QString MontaXMLS2221(qint32 idExame)
{
    // For a valid exam build runs twice, once as the validation's trial and once here for the text
    // that is returned.
    return MontaEvento(ValidaS2221(idExame), [&] { return build(idExame); });
}

bool SalvaXMLS2221(qint32 idExame)
{
    // The text is complete before the helper is called, and an "ERRO: " text is handed over like
    // any other. The False promised for it therefore depends on the helper looking at the text.
    return SalvaEventoNaLinha(QStringLiteral("Exame_Toxicologico"), QStringLiteral("TOX_"), idExame,
                              MontaXMLS2221(idExame));
}

} // namespace talvora::modESocial
