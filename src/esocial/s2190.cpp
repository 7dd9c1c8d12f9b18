/*
 * Validates an employee's data for the preliminary admission event S-2190, builds its text and
 * stores it. Validation gathers what is wrong into one text, and an empty text means the event may
 * be built. Validation and building each read the employee again, and both ask exigeCTPS whether
 * the contract group applies, so the fields demanded are the ones later written. Inside the build
 * a missing row or value is thrown; the public functions turn that into text, or into false when
 * saving.
 */
#include "esocial/s2190.h"

#include "common/recordset.h"
#include "esocial/leitura.h"
#include "esocial/limitesesocial.h"
#include "esocial/modesocial.h"
#include "platform/apperror.h"
#include "platform/clock.h"

namespace talvora::modESocial {

using leitura::codigo;
using leitura::le;
using leitura::texto;

namespace {

const QString EventElement = QStringLiteral("evtAdmPrelim");

// Admissions from this day on carry the work-card contract when the category needs a work card.
const QDate InicioRegistroCTPS(2026, 1, 2);

// The employee must match both codes: one who exists but belongs to another company is read as not
// found.
std::shared_ptr<Recordset> leFuncionario(qint32 codFunc, qint32 codEmpresa)
{
    return le(QStringLiteral("SELECT CPF, data_nasc, Adimissao, Matricula_eSocial, Categoria_eSocial, cbo_cargo, "
                             "vr_sal_fx, und_sal_fixo, tp_contr, dt_term_contr FROM Cadastro_Funcionario "
                             "WHERE Cod_Func = ? AND Empresa = ?"),
              {codFunc, codEmpresa});
}

// Goes through DataESocial so that a date counts as present here exactly when the event could
// carry it. Otherwise the result is an invalid QDate, which the caller must test before comparing.
QDate dataDe(const QVariant &valor)
{
    const QString iso = DataESocial(valor);
    return iso.isEmpty() ? QDate() : QDate::fromString(iso, Qt::ISODate);
}

// True only with a category that needs the work card and an admission on or after the starting
// day: 1 January 2026 gives false, 2 January 2026 gives true. A Null category or an unusable date
// gives false, so it does not fall through to a comparison.
bool exigeCTPS(const Recordset &employee)
{
    const QVariant categoria = employee.value(QStringLiteral("Categoria_eSocial"));
    const QDate admissao = dataDe(employee.value(QStringLiteral("Adimissao")));
    return !categoria.isNull() && admissao.isValid() && CategoriaExigeCTPS(qint32(categoria.toLongLong()))
        && admissao >= InicioRegistroCTPS;
}

bool vazio(const Recordset &row, const char *column)
{
    return !TextoPreenchido(texto(row.value(QString::fromLatin1(column))));
}

// Declared ahead because validate() hands it over for a trial build.
QString build(qint32 codFunc, qint32 codEmpresa);

// Returns the problems one after another, each ended by a semicolon, such as "CPF nao
// preenchido;Data de nascimento nao preenchida;". A missing employee ends the check at once, since
// there is no row to examine.
QString validate(qint32 codFunc, qint32 codEmpresa)
{
    const auto employee = leFuncionario(codFunc, codEmpresa);
    if (!employee->hasCurrent())
        return QStringLiteral("Funcionario nao encontrado.");

    QString items;
    if (vazio(*employee, "CPF"))
        items += QStringLiteral("CPF nao preenchido;");
    // Dates are tested by the conversion that build() uses, not for Null alone, so one that
    // converts to nothing is reported as not filled.
    if (DataESocial(employee->value(QStringLiteral("data_nasc"))).isEmpty())
        items += QStringLiteral("Data de nascimento nao preenchida;");
    if (DataESocial(employee->value(QStringLiteral("Adimissao"))).isEmpty())
        items += QStringLiteral("Data de admissao nao preenchida;");
    if (vazio(*employee, "Matricula_eSocial"))
        items += QStringLiteral("Matricula eSocial nao preenchida;");
    // Gives an empty text when the value fits, so it can be appended without a test.
    items += ItemSeExcede(EventElement, QStringLiteral("infoRegPrelim/matricula"),
                          texto(employee->value(QStringLiteral("Matricula_eSocial"))),
                          QStringLiteral("Matricula eSocial com mais de %1 caracteres;"));
    if (employee->value(QStringLiteral("Categoria_eSocial")).isNull())
        items += QStringLiteral("Categoria eSocial nao preenchida;");
    // The contract fields are demanded only when build() will write them. While the category or
    // the admission date is missing this is false, so contract problems may first appear after
    // those two are filled.
    if (exigeCTPS(*employee)) {
        if (vazio(*employee, "cbo_cargo"))
            items += QStringLiteral("CBO do cargo nao preenchido;");
        if (vazio(*employee, "vr_sal_fx"))
            items += QStringLiteral("Salario fixo nao preenchido;");
        if (employee->value(QStringLiteral("und_sal_fixo")).isNull())
            items += QStringLiteral("Unidade do salario fixo nao preenchida;");
        // Type 2 is the fixed-term contract, the one type that must also have an end date.
        const QVariant contrato = employee->value(QStringLiteral("tp_contr"));
        if (contrato.isNull())
            items += QStringLiteral("Tipo de contrato nao preenchido;");
        else if (contrato.toLongLong() == 2 && DataESocial(employee->value(QStringLiteral("dt_term_contr"))).isEmpty())
            items += QStringLiteral("Data de termino do contrato nao preenchida (obrigatoria para contrato por prazo "
                                    "determinado);");
    }
    // This value comes from the eSocial configuration and not from the employee, so one that is
    // too long stops the event for every employee until the configuration is changed.
    items += ItemSeExcede(EventElement, QStringLiteral("ideEvento/verProc"), VersaoProcesso(),
                          QStringLiteral("Versao do processo (verProc) da configuracao do eSocial com mais de %1 "
                                         "caracteres;"));
    // The stored values that are not in the form their elements take: the CBO, a CPF, a code.
    // Looked at once every field is filled, so that a missing one is named once, as missing.
    if (items.isEmpty())
        items = ItensDosValores([&] { return build(codFunc, codEmpresa); });
    return items;
}

// A stored number the event needs; Null stops the build.
QString numero(const QVariant &valor)
{
    // Without this test a Null would convert to 0 and be written in the event as if it were a
    // stored code.
    if (valor.isNull())
        throw AppError::invalidNull();
    return QString::number(valor.toLongLong());
}

// Reads the rows again instead of taking them from validate(), so it repeats the checks for a
// missing row. Here they throw, because the returned string is always event text; the callers
// supply the wording of the failure.
QString build(qint32 codFunc, qint32 codEmpresa)
{
    const auto employee = leFuncionario(codFunc, codEmpresa);
    if (!employee->hasCurrent())
        throw RecordsetError::noCurrentRecord();
    const auto company = le(QStringLiteral("SELECT CGC_CPF FROM Cadastro WHERE Codigo = ?"), {codEmpresa});
    if (!company->hasCurrent())
        throw RecordsetError::noCurrentRecord();

    const Empregador empregador = IdentificaEmpregador(texto(company->value(QStringLiteral("CGC_CPF"))));
    const CabecalhoEvento header = CabecalhoDoEvento(EventElement, empregador, Clock::now(), codFunc);
    // Decided once from the row just read, so the whole contract group is either written or left
    // out.
    const bool ctps = exigeCTPS(*employee);

    TextoEvento x;
    AbreEvento(x, header);
    x.abre(2, QStringLiteral("infoRegPrelim"));
    x.folha(3, QStringLiteral("cpfTrab"), DigitosESocial(texto(employee->value(QStringLiteral("CPF")))));
    x.folha(3, QStringLiteral("dtNascto"), DataESocial(employee->value(QStringLiteral("data_nasc"))));
    x.folha(3, QStringLiteral("dtAdm"), DataESocial(employee->value(QStringLiteral("Adimissao"))));
    x.folhaTexto(3, QStringLiteral("matricula"), texto(employee->value(QStringLiteral("Matricula_eSocial"))),
                 TipoTexto::Codigo);
    x.folha(3, QStringLiteral("codCateg"), numero(employee->value(QStringLiteral("Categoria_eSocial"))));
    if (ctps) {
        const QVariant contrato = employee->value(QStringLiteral("tp_contr"));
        x.abre(3, QStringLiteral("infoRegCTPS"));
        x.folhaTexto(4, QStringLiteral("CBOCargo"), texto(employee->value(QStringLiteral("cbo_cargo"))),
                     TipoTexto::Codigo);
        x.folha(4, QStringLiteral("vrSalFx"), DecimalESocial(employee->value(QStringLiteral("vr_sal_fx"))));
        x.folha(4, QStringLiteral("undSalFixo"), numero(employee->value(QStringLiteral("und_sal_fixo"))));
        x.folha(4, QStringLiteral("tpContr"), numero(contrato));
        const QString termino = DataESocial(employee->value(QStringLiteral("dt_term_contr")));
        // The end date goes out only with contract type 2. One left in the record after a change
        // to another type is ignored.
        if (codigo(contrato) == 2 && !termino.isEmpty())
            x.folha(4, QStringLiteral("dtTerm"), termino);
        x.fecha(3, QStringLiteral("infoRegCTPS"));
    }
    x.fecha(2, QStringLiteral("infoRegPrelim"));
    FechaEvento(x, EventElement);
    return x.texto();
}

} // namespace

// A failed read also comes back as text, so a non-empty result means "do not build", whether the
// data or the database is the cause.
QString ValidaS2190(qint32 codFunc, qint32 codEmpresa)
{
    return TextoOuFalha([&] { return validate(codFunc, codEmpresa); },
                        QStringLiteral("Erro ao validar dados do funcionario: "));
}

// The validation runs before MontaEvento is entered, while the build is handed over as a function
// not yet run. The trial build inside the validation yields only its list of problems; its text is
// not reused here.
QString MontaXMLS2190(qint32 codFunc, qint32 codEmpresa)
{
    return MontaEvento(ValidaS2190(codFunc, codEmpresa), [&] { return build(codFunc, codEmpresa); },
                       QStringLiteral("ERRO: Erro ao montar XML: "));
}

// False does not say whether the build was refused or the storing failed; a caller that needs the
// reasons gets them from ValidaS2190.
bool SalvaXMLS2190(qint32 codFunc, qint32 codEmpresa)
{
    const QString xml = MontaXMLS2190(codFunc, codEmpresa);
    if (FalhaDeMontagem(xml))
        return false;
    const QDateTime moment = Clock::now();
    // Employee and company together identify the row, and the same pair with the moment makes up
    // the event key, so the two lists must stay in step.
    return GravaEventoRegistro(QStringLiteral("Registro_Preliminar"),
                               {{QStringLiteral("funcionario_codigo"), codFunc}, {QStringLiteral("empresa_codigo"), codEmpresa}},
                               xml, ChaveEvento(QStringLiteral("ADMPRELIM_"), {codFunc, codEmpresa}, moment), moment);
}

} // namespace talvora::modESocial
