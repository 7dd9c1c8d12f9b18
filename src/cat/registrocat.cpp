/*
 * Carries an accident communication between the screen's TelaCAT and its database row, checks it
 * and saves it. The table in Campos() links columns to TelaCAT members and conversion kinds;
 * RegistroParaTela walks it to fill the screen and ValoresDaTela walks it back to produce the
 * values to store. GravaCAT does not run the checks itself, so VerificaCAT has to be called, and
 * its refusal respected, before it. Conversion errors are thrown as AppError, and GravaCAT hands
 * them to its caller as a return value.
 */
#include "cat/registrocat.h"

#include "cat/listascat.h"
#include "common/recordset.h"
#include "esocial/modesocial.h"
#include "foundation/principal.h"
#include "foundation/schemadefinition.h"
#include "foundation/unidadesfederativas.h"
#include "platform/brformat.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/values.h"

#include <QSqlQuery>

namespace talvora::AcidenteTrabalho {

namespace {

// Picks the conversion in both directions: paraTela when a row is read, paraRegistro when it is
// saved. A new kind needs a case in both, or it falls to their defaults, and the default of
// paraRegistro stores Null.
enum class Tipo {
    Numero,        // the key of a company or employee
    Data,          // a masked date box
    Hora,          // a masked time box, kept as typed
    CodigoNumero,  // a fixed list's code, stored as a number
    CodigoTexto,   // an eSocial table's code, stored as text
    SimNao,        // a check box
    Texto,         // a text box, kept as typed
    SomenteTela,   // shown, never written
};

// Exactly one of the two member pointers is set: `marca` for a check box, `texto` for the rest.
// The loops test `marca` first and then use `texto` without a test, so an entry with neither would
// dereference a null member pointer.
struct Campo
{
    const char *coluna;
    Tipo tipo;
    QString TelaCAT::*texto = nullptr;
    bool TelaCAT::*marca = nullptr;
};

// In the order the save writes the columns.
const QList<Campo> &Campos()
{
    // A column absent from this table is neither shown nor saved by the loops. ValoresDaTela
    // compares some of these names literally (ind_retif, dt_obito, dt_cat_orig, uf_local, uf_oc),
    // so renaming one here silently switches its special rule off.
    static const QList<Campo> campos{
        {"empresa_codigo", Tipo::Numero, &TelaCAT::empresa, nullptr},
        {"funcionario_codigo", Tipo::Numero, &TelaCAT::funcionario, nullptr},
        {"dt_acid", Tipo::Data, &TelaCAT::dtAcid, nullptr},
        {"hr_acid", Tipo::Hora, &TelaCAT::hrAcid, nullptr},
        {"hrs_trab_antes_acid", Tipo::Hora, &TelaCAT::hrsTrabAntes, nullptr},
        {"tp_acid", Tipo::CodigoNumero, &TelaCAT::tpAcid, nullptr},
        {"tp_cat", Tipo::CodigoNumero, &TelaCAT::tpCat, nullptr},
        {"ind_cat_obito", Tipo::SimNao, nullptr, &TelaCAT::obito},
        {"ind_retif", Tipo::CodigoNumero, &TelaCAT::indRetif, nullptr},
        {"nr_recibo", Tipo::SomenteTela, &TelaCAT::nrRecibo, nullptr},
        {"dt_obito", Tipo::Data, &TelaCAT::dtObito, nullptr},
        {"ind_comun_policia", Tipo::SimNao, nullptr, &TelaCAT::policia},
        {"cod_sit_geradora", Tipo::CodigoTexto, &TelaCAT::sitGeradora, nullptr},
        {"iniciat_cat", Tipo::CodigoNumero, &TelaCAT::iniciativa, nullptr},
        {"observacao", Tipo::Texto, &TelaCAT::observacao, nullptr},
        {"tp_local", Tipo::CodigoNumero, &TelaCAT::tpLocal, nullptr},
        {"dsc_local", Tipo::Texto, &TelaCAT::dscLocal, nullptr},
        {"dsc_lograd", Tipo::Texto, &TelaCAT::dscLograd, nullptr},
        {"nr_lograd", Tipo::Texto, &TelaCAT::nrLograd, nullptr},
        {"cod_munic", Tipo::Texto, &TelaCAT::codMunic, nullptr},
        {"uf_local", Tipo::Texto, &TelaCAT::ufLocal, nullptr},
        {"cnpj_local_acid", Tipo::Texto, &TelaCAT::cnpjLocal, nullptr},
        {"pais_local", Tipo::Texto, &TelaCAT::paisLocal, nullptr},
        {"cod_postal_local", Tipo::Texto, &TelaCAT::cepLocal, nullptr},
        {"cod_parte_ating", Tipo::CodigoTexto, &TelaCAT::parteAting, nullptr},
        {"lateralidade", Tipo::CodigoNumero, &TelaCAT::lateralidade, nullptr},
        {"cod_agnt_causador", Tipo::CodigoTexto, &TelaCAT::agenteCausador, nullptr},
        {"cod_cnes", Tipo::Texto, &TelaCAT::codCnes, nullptr},
        {"dt_atendimento", Tipo::Data, &TelaCAT::dtAtendimento, nullptr},
        {"hr_atendimento", Tipo::Hora, &TelaCAT::hrAtendimento, nullptr},
        {"ind_internacao", Tipo::SimNao, nullptr, &TelaCAT::internacao},
        {"dur_trat", Tipo::Texto, &TelaCAT::durTrat, nullptr},
        {"ind_afast", Tipo::SimNao, nullptr, &TelaCAT::afast},
        {"dsc_lesao", Tipo::Texto, &TelaCAT::dscLesao, nullptr},
        {"cod_natureza_lesao", Tipo::CodigoTexto, &TelaCAT::naturezaLesao, nullptr},
        {"dsc_comp_lesao", Tipo::Texto, &TelaCAT::dscCompLesao, nullptr},
        {"diag_provavel", Tipo::Texto, &TelaCAT::diagProvavel, nullptr},
        {"cod_cid", Tipo::Texto, &TelaCAT::codCid, nullptr},
        {"observacao_atestado", Tipo::Texto, &TelaCAT::obsAtestado, nullptr},
        {"nm_emit", Tipo::Texto, &TelaCAT::nmEmit, nullptr},
        {"ide_oc", Tipo::CodigoNumero, &TelaCAT::ideOC, nullptr},
        {"nr_oc", Tipo::Texto, &TelaCAT::nrOc, nullptr},
        {"uf_oc", Tipo::Texto, &TelaCAT::ufOc, nullptr},
        {"dt_cat_orig", Tipo::Data, &TelaCAT::dtCatOrig, nullptr},
        {"nr_cat_orig", Tipo::Texto, &TelaCAT::nrCatOrig, nullptr},
        {"status_esocial", Tipo::SomenteTela, &TelaCAT::status, nullptr},
    };
    return campos;
}

// Used for a new row; StatusECadastro spells the same word inside its SQL for stored rows, and the
// two must stay equal.
const QString Pendente = QStringLiteral("Pendente");

// The status and the date of the first save follow the row as stored now, not the copy the window read.
// Written for every save of a stored row, so that a row deleted meanwhile refuses the save.
const QString StatusECadastro = QStringLiteral(
    "UPDATE Acidente_Trabalho SET "
    "status_esocial = CASE WHEN status_esocial IS NULL OR TRIM(status_esocial) = '' THEN 'Pendente' ELSE status_esocial END, "
    "data_cadastro = COALESCE(data_cadastro, ?) "
    "WHERE id = ?");

bool horaEmBranco(const QString &texto)
{
    // An untouched time mask, "  :  ", trims to ":" and counts as blank just as an empty text
    // does.
    const QString t = texto.trimmed();
    return t.isEmpty() || t == QLatin1String(":");
}

// A list with no item chosen gives no code.
bool semItem(const QString &codigo)
{
    return codigo.trimmed().isEmpty();
}

bool temData(const QString &texto)
{
    // Uses the same parser as paraRegistro, so a date that passes the checks cannot turn into Null
    // when it is stored.
    return BrFormat::parseDate(texto).has_value();
}

QString paraTela(Tipo tipo, const QVariant &valor)
{
    switch (tipo) {
    case Tipo::Data:
        // The type of the value decides, not the column: a Null or a value that is neither QDate
        // nor QDateTime shows as an empty text.
        switch (valor.typeId()) {
        case QMetaType::QDate: return BrFormat::date(valor.toDate());
        case QMetaType::QDateTime: return BrFormat::date(valor.toDateTime().date());
        default: return QString();
        }
    // Codes need the spelling of the list items to be found again: a stored 3.0 becomes "3", which
    // matches "3 - Trajeto".
    case Tipo::Numero:
    case Tipo::CodigoNumero:
    case Tipo::CodigoTexto: return TextoDoCodigo(valor);
    default: return Values::isNull(valor) ? QString() : valor.toString();
    }
}

// The numeric value of a code, as the number columns store it.
QVariant numero(const QString &codigo)
{
    bool ok = false;
    // Accepts "2" or " 2 "; letters, decimals or a number beyond the int range raise the type
    // mismatch, which GravaCAT returns as the reason the save failed.
    const int n = codigo.trimmed().toInt(&ok);
    if (!ok)
        throw AppError::typeMismatch();
    return n;
}

QVariant paraRegistro(const Campo &campo, const TelaCAT &tela)
{
    // Has to come before `texto` is used, since that pointer is null for a check box. A tick is
    // always stored as true or false, never as Null.
    if (campo.marca)
        return tela.*campo.marca;
    const QString &texto = tela.*campo.texto;
    switch (campo.tipo) {
    case Tipo::Numero:
    case Tipo::CodigoNumero:
        // An unselected list gives Null rather than an error; only a text that is filled but not
        // numeric throws.
        return texto.trimmed().isEmpty() ? QVariant() : numero(texto);
    case Tipo::Data: {
        const auto data = BrFormat::parseDate(texto);
        return data ? QVariant(*data) : QVariant();
    }
    // A blank mask is stored as Null, so its blanks and colon never reach the column.
    case Tipo::Hora: return horaEmBranco(texto) ? QVariant() : QVariant(texto);
    case Tipo::CodigoTexto: return texto.trimmed().isEmpty() ? QVariant() : QVariant(texto.trimmed());
    // Blanks alone become Null, but a filled text keeps its outer blanks, unlike a table code,
    // which is trimmed so that it compares cleanly.
    case Tipo::Texto: return texto.trimmed().isEmpty() ? QVariant() : QVariant(texto);
    default: return QVariant();
    }
}

} // namespace

void RegistroParaTela(const LeColuna &coluna, TelaCAT &tela)
{
    for (const Campo &campo : Campos()) {
        QVariant valor;
        try {
            valor = coluna(QString::fromLatin1(campo.coluna));
        } catch (const AppError &) {
            continue;
        }
        if (campo.marca)
            tela.*campo.marca = isTrue(valor);
        else
            tela.*campo.texto = paraTela(campo.tipo, valor);
    }
}

bool RegistroParaTela(const Recordset &rs, TelaCAT &tela)
{
    if (rs.recordCount() == 0)
        return false;
    // Each column is read through the other overload, so an AppError from a single column skips
    // that column and the result is still true.
    RegistroParaTela([&rs](const QString &c) { return rs.value(c); }, tela);
    return true;
}

Colunas ValoresDaTela(const TelaCAT &tela)
{
    Colunas colunas;
    for (const Campo &campo : Campos()) {
        // Leaves out nr_recibo and status_esocial. The screen may hold an old copy of them, and
        // writing it back would overwrite what has been stored since; GravaCAT handles the status
        // separately.
        if (campo.tipo == Tipo::SomenteTela)
            continue;
        const QString nome = QString::fromLatin1(campo.coluna);
        QVariant valor = paraRegistro(campo, tela);
        // paraRegistro looks at one field alone; defaults and rules that depend on another field
        // are applied here, after it. With `obito` unticked, a date still standing in the death
        // box is stored as Null. With tpCat "1", a filled date of origin is dropped too, while "2"
        // keeps it.
        if (nome == QLatin1String("ind_retif") && Values::isNull(valor))
            valor = 1;  // no choice: the event is sent for the first time
        else if (nome == QLatin1String("dt_obito") && !tela.obito)
            valor = QVariant();
        else if (nome == QLatin1String("dt_cat_orig") && tela.tpCat.trimmed() != QLatin1String("2"))
            valor = QVariant();  // only a reopening refers to a CAT of origin
        else if ((nome == QLatin1String("uf_local") || nome == QLatin1String("uf_oc")) && !Values::isNull(valor))
            valor = UnidadesFederativas::Sigla(valor.toString());  // "sp" is kept as the event writes it
        colunas.append({nome, valor});
    }
    return colunas;
}

RecusaCAT VerificaCAT(const TelaCAT &tela)
{
    // The first failure wins. Company and employee come first because the pending-items check
    // looks up the CPF by both codes, and these three refusals can each name one control for the
    // focus.
    if (tela.empresa.trimmed().isEmpty())
        return {RecusaCAT::Empresa, QString(), QStringLiteral("cboEmpresaSel")};
    if (tela.funcionario.trimmed().isEmpty())
        return {RecusaCAT::Funcionario, QString(), QStringLiteral("cboFuncionarioSel")};
    if (!temData(tela.dtAcid))
        return {RecusaCAT::DataAcidente, QString(), QStringLiteral("mebDtAcid")};
    // Collects everything else at once, so the user gets one list instead of a message per field.
    const QString pendencias = ValidaObrigatoriosCAT(tela);
    if (!pendencias.isEmpty())
        return {RecusaCAT::Pendencias, pendencias, QString()};
    return {};
}

QString MensagemPendencias(const QString &pendencias)
{
    QString itens = pendencias;
    // "Hora do acidente;Lateralidade;" becomes two lines. An item must therefore not contain a
    // semicolon of its own, or it would be split.
    itens.replace(QLatin1Char(';'), QLatin1Char('\r'));
    return QStringLiteral("Preencha os campos obrigatorios antes de salvar:\r\r") + itens;
}

void MostraRecusaCAT(const RecusaCAT &recusa)
{
    switch (recusa.tipo) {
    // Nothing is shown when there is no refusal, so a result of VerificaCAT can be passed on
    // without testing it first.
    case RecusaCAT::Nenhuma: return;
    case RecusaCAT::Empresa: msgBox(QStringLiteral("O campo 'Empresa' nao pode ficar vazio!")); return;
    case RecusaCAT::Funcionario: msgBox(QStringLiteral("O campo 'Funcionario' nao pode ficar vazio!")); return;
    case RecusaCAT::DataAcidente: msgBox(QStringLiteral("A 'Data do acidente' esta vazia ou invalida!")); return;
    case RecusaCAT::Pendencias:
        msgBox(MensagemPendencias(recusa.pendencias), MsgButtons::Ok, MsgIcon::Exclamation,
               QStringLiteral("Campos obrigatorios"));
        return;
    }
}

QString CpfDoFuncionario(const QString &empresa, const QString &funcionario)
{
    bool empresaOk = false;
    bool funcionarioOk = false;
    const int codEmpresa = empresa.trimmed().toInt(&empresaOk);
    const int codFuncionario = funcionario.trimmed().toInt(&funcionarioOk);
    // An empty chooser also fails the conversion, so no query runs without both codes.
    if (!empresaOk || !funcionarioOk)
        return QString();
    try {
        // The values bind by position, employee before company, which is the reverse of this
        // function's parameters.
        return Principal::RetornaTextoSQL(
            QStringLiteral("SELECT CPF FROM Cadastro_Funcionario WHERE Cod_Func = ? AND Empresa = ?"),
            {codFuncionario, codEmpresa});
    } catch (const AppError &) {
        // A failed lookup looks like a missing CPF to ValidaObrigatoriosCAT, so the save is
        // refused instead of going on without it.
        return QString();
    }
}

QString ValidaObrigatoriosCAT(const TelaCAT &tela)
{
    QString itens;
    // Items appear in the message in the order of these calls. Each text has to end in ";",
    // because MensagemPendencias breaks the lines there.
    const auto exige = [&itens](bool falta, const char *item) {
        if (falta)
            itens += QString::fromUtf8(item);
    };
    exige(horaEmBranco(tela.hrAcid), "Hora do acidente;");
    exige(semItem(tela.tpAcid), "Tipo do acidente;");
    exige(semItem(tela.tpCat), "Tipo da CAT;");
    // The death date is demanded only while the box is ticked, the same condition under which
    // ValoresDaTela keeps it.
    exige(tela.obito && !temData(tela.dtObito), "Data do obito (obrigatoria quando houve obito);");
    exige(semItem(tela.sitGeradora), "Situacao geradora;");
    exige(semItem(tela.iniciativa), "Iniciativa da comunicacao;");
    exige(semItem(tela.tpLocal), "Tipo do local do acidente;");
    exige(semItem(tela.parteAting), "Parte do corpo atingida;");
    exige(semItem(tela.lateralidade), "Lateralidade;");
    exige(semItem(tela.agenteCausador), "Agente causador;");
    // A correction needs the receipt of an earlier transmission. No choice at all passes, since
    // ValoresDaTela then stores 1, the original.
    exige(tela.indRetif.trimmed() == QLatin1String("2") && tela.nrRecibo.trimmed().isEmpty(),
          "Tipo de evento marcado como Retificacao, mas este acidente ainda nao tem um recibo anterior "
          "(nunca foi transmitido com sucesso);");
    const QString municipio = tela.codMunic.trimmed();
    const QString digitos = modESocial::DigitosESocial(municipio);
    // Two tests: what DigitosESocial leaves must be seven characters long, and it must equal the
    // typed text. The second refuses a code typed with extra characters even when seven digits
    // remain. An empty municipality is accepted.
    exige(!municipio.isEmpty() && (digitos.size() != 7 || municipio != digitos),
          "Municipio do acidente deve ser o codigo do IBGE (7 numeros), nao o nome da cidade;");
    // A state or a disease code the event could not carry is refused here, where it is typed.
    const auto ufInvalida = [](const QString &uf) {
        // The state is optional, so a blank one passes; only a filled one has to be valid.
        return !uf.trimmed().isEmpty() && !UnidadesFederativas::Valida(uf);
    };
    exige(ufInvalida(tela.ufLocal), "UF do local do acidente deve ser a sigla de um estado (ex.: SP);");
    // The length is taken from the form CIDESocial returns, not from the typed text: "S52.5" has
    // five characters as typed, yet the message offers it as valid. A blank code is left to the
    // certificate rules below.
    const qsizetype cid = modESocial::CIDESocial(tela.codCid).size();
    exige(!tela.codCid.trimmed().isEmpty() && (cid < 3 || cid > 4),
          "Codigo CID deve ter 3 ou 4 caracteres (ex.: S52 ou S52.5);");
    exige(ufInvalida(tela.ufOc), "UF do orgao de classe do emitente deve ser a sigla de um estado (ex.: SP);");
    // A valid attendance date means there is a medical certificate, and only then do these four
    // fields become mandatory.
    if (temData(tela.dtAtendimento)) {
        exige(horaEmBranco(tela.hrAtendimento), "Hora do atendimento;");
        exige(tela.codCid.trimmed().isEmpty(), "Codigo CID;");
        exige(tela.nmEmit.trimmed().isEmpty(), "Nome de quem emitiu o atestado;");
        exige(semItem(tela.naturezaLesao), "Natureza da lesao;");
    }
    // The one check that reads the database, once per validation. An unknown employee, an empty
    // CPF and a failed query all give this same item.
    exige(CpfDoFuncionario(tela.empresa, tela.funcionario).trimmed().isEmpty(),
          "CPF do funcionario (preencha no cadastro de funcionarios);");
    return itens;
}

std::optional<AppError> GravaCAT(Recordset &rs, const TelaCAT &tela, const QDateTime &agora)
{
    try {
        // All conversions happen before the set is touched, so a code that is not a number leaves
        // through the catch with no column changed.
        const Colunas valores = ValoresDaTela(tela);
        // Decides how the status is set: directly in a new row, or by StatusECadastro in a stored
        // one, which needs an id to find it.
        const bool incluindo = rs.editMode() == Recordset::EditMode::Add;
        for (const auto &[coluna, valor] : valores)
            rs.setValue(coluna, valor);
        if (incluindo) {
            // A row that is not stored yet has neither.
            rs.setValue(QStringLiteral("status_esocial"), Pendente);
            rs.setValue(QStringLiteral("data_cadastro"), agora);
        }
        // Opened before the status statement so that it and rs.update() are kept or dropped
        // together. Throwing before the commit must leave neither behind.
        Schema::Transaction transacao(Schema::Transaction::Exclusive);
        if (!incluindo) {
            // The values follow the placeholders: the date first, then the id. A stored status of
            // blanks becomes 'Pendente' and any other text stays; `agora` is used only where
            // data_cadastro is Null.
            QSqlQuery q = Database::run(StatusECadastro, {agora, rs.value(QStringLiteral("id"))});
            const int linhas = q.numRowsAffected();
            // The count is taken first, then the statement is released so that it is not still
            // open at the commit.
            q.finish();
            // The statement filters by id alone, so zero rows means that the row no longer exists.
            // Throwing here stops the save before rs.update() is reached.
            if (linhas == 0)
                throw RecordsetError::rowNotLocated();
        }
        rs.update();
        try {
            transacao.commit();
        } catch (const AppError &) {
            // The set already holds what the database dropped: read the rows again as they are stored.
            try {
                // A failure of this second read is swallowed on purpose: the commit error is the
                // one the caller needs.
                rs.requery();
            } catch (const AppError &) {
            }
            // The inner handler has ended by now, so this rethrows the commit's error, which the
            // outer catch returns.
            throw;
        }
    } catch (const AppError &e) {
        // Only AppError becomes a return value; an exception of another type passes through to the
        // caller.
        return e;
    }
    return std::nullopt;
}

} // namespace talvora::AcidenteTrabalho
