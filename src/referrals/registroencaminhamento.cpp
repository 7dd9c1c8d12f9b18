/*
 * Translates a referral between its table row and the values on the screen, and checks and saves
 * it without touching the controls. One list of columns drives both directions: RegistroParaTela()
 * walks it to turn stored values into texts, dates and ticks, and ValoresDaTela() walks it to turn
 * them back. UpdateData() is the way to save: it checks first, shows the refusal if there is one,
 * and otherwise writes the row, reporting an error as a message instead of throwing it on. The
 * number on the screen is kept through each clearing until a row with a readable id replaces it.
 */
#include "referrals/registroencaminhamento.h"

#include "common/formulariocadastro.h"
#include "common/recordset.h"
#include "foundation/schemadefinition.h"
#include "platform/brformat.h"
#include "platform/messagebox.h"
#include "platform/values.h"

#include <cmath>

namespace talvora::Encaminhamento {

namespace {

// The kind picks the conversion in both directions, so a new kind needs a case in
// RegistroParaTela() and in ValoresDaTela().
enum class Tipo {
    Codigo,  // a whole number typed as text (company, employee)
    Texto,   // text or Null
    Data,    // a date box: date or Null
    Marca,   // a tick: 0 or 1
};

struct Coluna
{
    const char *nome;
    Tipo tipo;
    int indice;  // of txtFields, MaskEdBox1, chkFinalidade or chkComplementar by the kind
    // Matters for ticks alone, because both groups count from 0: index 2 is fin_retorno_trabalho
    // when false and exm_ecg when true.
    bool exame = false;
};

// Columns 3 to 37 in the order the save writes them (the doctor's code, column 2, goes first apart).
const QList<Coluna> &ColunasGravadas()
{
    // Built once, on the first call. A column added here is read, saved and, if it is a text or a
    // code, found by ColunaDoCampo() for its length limit.
    static const QList<Coluna> colunas{
        {"empresa_codigo", Tipo::Codigo, EmpresaCodigo},
        {"empresa_nome", Tipo::Texto, EmpresaNome},
        {"funcionario_codigo", Tipo::Codigo, FuncionarioCodigo},
        {"funcionario_nome", Tipo::Texto, FuncionarioNome},
        {"CPF", Tipo::Texto, Cpf},
        {"rg", Tipo::Texto, Rg},
        {"nascimento", Tipo::Data, Nascimento},
        {"setor", Tipo::Texto, Setor},
        {"funcao", Tipo::Texto, Funcao},
        {"data_exame", Tipo::Data, DataExame},
        {"fin_admissional", Tipo::Marca, 0},
        {"fin_periodico", Tipo::Marca, 1},
        {"fin_retorno_trabalho", Tipo::Marca, 2},
        {"fin_mudanca_funcao", Tipo::Marca, 3},
        {"fin_demissional", Tipo::Marca, 4},
        {"fin_outro", Tipo::Marca, 5},
        {"fin_outro_desc", Tipo::Texto, FinOutroDesc},
        {"exm_audiometria", Tipo::Marca, 0, true},
        {"exm_acuidade_visual", Tipo::Marca, 1, true},
        {"exm_ecg", Tipo::Marca, 2, true},
        {"exm_espirometria", Tipo::Marca, 3, true},
        {"exm_hemograma", Tipo::Marca, 4, true},
        {"exm_glicemia", Tipo::Marca, 5, true},
        {"exm_raiox_torax", Tipo::Marca, 6, true},
        {"exm_toxicologico", Tipo::Marca, 7, true},
        {"exm_colesterol", Tipo::Marca, 8, true},
        {"exm_eeg", Tipo::Marca, 9, true},
        {"exm_outro", Tipo::Marca, 10, true},
        {"exm_outro_desc", Tipo::Texto, ExmOutroDesc},
        {"justificativa", Tipo::Texto, Justificativa},
        {"lab_nome", Tipo::Texto, LabNome},
        {"lab_endereco", Tipo::Texto, LabEndereco},
        {"lab_telefone", Tipo::Texto, LabTelefone},
        {"prazo_data", Tipo::Data, PrazoData},
        {"prazo_dias", Tipo::Texto, PrazoDias},
    };
    return colunas;
}

bool &marca(TelaEncaminhamento &tela, const Coluna &c)
{
    // Returns a reference, so that reading a row can set the tick through it.
    return c.exame ? tela.complementar.at(c.indice) : tela.finalidade.at(c.indice);
}

bool marca(const TelaEncaminhamento &tela, const Coluna &c)
{
    return c.exame ? tela.complementar.at(c.indice) : tela.finalidade.at(c.indice);
}

// A stored whole number as its box shows it: "5", not "5.0"; a text as it stands.
QString textoDoNumero(const QVariant &valor)
{
    if (Values::isNumber(valor)) {
        // The bound of 1e15 keeps to whole numbers that a double holds exactly and that fit in 64
        // bits. A value such as 2.5 falls through to the general text.
        const double numero = valor.toDouble();
        if (std::floor(numero) == numero && std::abs(numero) < 1e15)
            return QString::number(qint64(numero));
    }
    return Values::text(valor);
}

std::optional<QDate> dataDoValor(const QVariant &valor)
{
    // Accepts a date with or without a time. Another type or an invalid date gives nothing, and
    // the box stays blank.
    if (valor.typeId() == QMetaType::QDate && valor.toDate().isValid())
        return valor.toDate();
    if (valor.typeId() == QMetaType::QDateTime && valor.toDateTime().isValid())
        return valor.toDateTime().date();
    return std::nullopt;
}

QVariant textoOuNulo(const QString &texto)
{
    // Text made of blanks alone is saved as Null; other text keeps its outer blanks.
    return texto.trimmed().isEmpty() ? QVariant() : QVariant(texto);
}

} // namespace

const std::array<QString, QuantasFinalidades> &TextosFinalidade()
{
    // The order is fixed by the saved columns: "Periódico" at 1 goes to fin_periodico. "Outro:"
    // has to stay last, since the window puts the description box after the last tick.
    static const std::array<QString, QuantasFinalidades> textos{
        QStringLiteral("Admissional"),       QStringLiteral("Periódico"),   QStringLiteral("Retorno ao trabalho"),
        QStringLiteral("Mudança de função"), QStringLiteral("Demissional"), QStringLiteral("Outro:")};
    return textos;
}

const std::array<QString, QuantosExames> &TextosExames()
{
    // Follows the exm_ columns in the same way, from 0 for exm_audiometria to 10 for exm_outro.
    static const std::array<QString, QuantosExames> textos{
        QStringLiteral("Audiometria tonal"),          QStringLiteral("Acuidade visual"),
        QStringLiteral("Eletrocardiograma (ECG)"),    QStringLiteral("Espirometria"),
        QStringLiteral("Hemograma completo"),         QStringLiteral("Glicemia"),
        QStringLiteral("Raio-X de tórax"),            QStringLiteral("Exame toxicológico"),
        QStringLiteral("Colesterol total e frações"), QStringLiteral("Eletroencefalograma (EEG)"),
        QStringLiteral("Outro:")};
    return textos;
}

TelaEncaminhamento TelaLimpa(const QString &numero)
{
    TelaEncaminhamento tela;
    tela.campos[Numero] = numero;
    return tela;
}

bool Marcado(const QVariant &valor)
{
    if (Values::isNull(valor))
        return false;
    bool ok = false;
    const double numero = valor.toDouble(&ok);
    // Both 1 and -1 count as ticked. Null, 0, 2 or a text that is no number do not.
    return ok && std::abs(numero) == 1.0;
}

void RegistroParaTela(const LeColuna &coluna, TelaEncaminhamento &tela)
{
    // Starts from a clean screen, so a column that is Null or unreadable cannot show the earlier
    // row's value.
    tela = TelaLimpa(tela.campos[Numero]);
    // Each column on its own: one that cannot be read or shown leaves its control cleared.
    auto le = [&coluna](const QString &nome) -> QVariant {
        try {
            return coluna(nome);
        } catch (const AppError &) {
            return QVariant();
        }
    };

    const QVariant id = le(QStringLiteral("id"));
    // Pads the number to five digits, so id 42 reads 00042. Without a numeric id the number
    // already shown stays.
    if (Values::isNumber(id))
        tela.campos[Numero] = BrFormat::formatNumber(id.toDouble(), QStringLiteral("00000"));

    const QVariant medico = le(QStringLiteral("codigo_medico"));
    // Only the code is set here; the doctor's name appears once the window binds the chooser to
    // it.
    if (Values::isNumber(medico))
        tela.medicoCodigo = int(medico.toDouble());

    for (const Coluna &c : ColunasGravadas()) {
        const QVariant valor = le(QString::fromLatin1(c.nome));
        if (Values::isNull(valor))
            continue;
        switch (c.tipo) {
        case Tipo::Codigo: tela.campos.at(c.indice) = textoDoNumero(valor); break;
        // Texts also pass through the number conversion, so a value that arrives as 30.0 is shown
        // as "30".
        case Tipo::Texto: tela.campos.at(c.indice) = textoDoNumero(valor); break;
        case Tipo::Data:
            if (const std::optional<QDate> data = dataDoValor(valor))
                tela.datas.at(c.indice) = BrFormat::date(*data);
            break;
        case Tipo::Marca: marca(tela, c) = Marcado(valor); break;
        }
    }
}

bool RegistroParaTela(const Recordset &rs, TelaEncaminhamento &tela)
{
    // Without a current row the screen is cleared apart from its number, and false tells the
    // caller that nothing was read.
    if (rs.recordCount() == 0 || !rs.hasCurrent()) {
        tela = TelaLimpa(tela.campos[Numero]);
        return false;
    }
    RegistroParaTela([&rs](const QString &c) { return rs.value(c); }, tela);
    return true;
}

Colunas ValoresDaTela(const TelaEncaminhamento &tela)
{
    Encaminhamento::Colunas valores;
    bool medicoOk = false;
    const int medico = tela.medicoCodigo.toInt(&medicoOk);
    // The code counts only while the chooser shows a text. With the text emptied, a code still
    // bound is saved as Null.
    valores.append({QStringLiteral("codigo_medico"),
                    !tela.medicoTexto.isEmpty() && medicoOk && !Values::isNull(tela.medicoCodigo) ? QVariant(medico) : QVariant()});
    for (const Coluna &c : ColunasGravadas()) {
        const QString nome = QString::fromLatin1(c.nome);
        switch (c.tipo) {
        case Tipo::Codigo: {
            // An empty code is saved as Null. One that does not convert is left out of the list,
            // so the save does not touch that column.
            const QString texto = tela.campos.at(c.indice).trimmed();
            if (texto.isEmpty()) {
                valores.append({nome, QVariant()});
                break;
            }
            bool ok = false;
            const int numero = texto.toInt(&ok);
            if (ok)
                valores.append({nome, numero});
            break;
        }
        case Tipo::Texto: valores.append({nome, textoOuNulo(tela.campos.at(c.indice))}); break;
        case Tipo::Data: {
            const std::optional<QDate> data = BrFormat::parseDate(tela.datas.at(c.indice));
            // A date that cannot be read becomes Null. The exam date never gets that far in a
            // save, because VerificaEncaminhamento() refuses it first.
            valores.append({nome, data ? QVariant(*data) : QVariant()});
            break;
        }
        case Tipo::Marca: valores.append({nome, marca(tela, c) ? 1 : 0}); break;
        }
    }
    return valores;
}

Recusa VerificaEncaminhamento(const TelaEncaminhamento &tela)
{
    // The first failing test decides, and its control name must equal the object name the window
    // gave that control. An empty message means accepted.
    if (tela.medicoTexto.isEmpty())
        return {QStringLiteral("O campo 'Médico' não pode ficar vazio!"), QStringLiteral("listMedicos")};
    // Tests the copied name and not the code, so a code that matched no company is refused too.
    if (tela.campos[EmpresaNome].trimmed().isEmpty())
        return {QStringLiteral("O campo 'Empresa' não pode ficar vazio!"), QStringLiteral("cboEmpresaSel")};
    if (tela.campos[FuncionarioNome].trimmed().isEmpty())
        return {QStringLiteral("O campo 'Nome do funcionário' não pode ficar vazio!"), QStringLiteral("cboFuncionarioSel")};
    if (tela.campos[Cpf].trimmed().isEmpty())
        return {QStringLiteral("O campo 'CPF' não pode ficar vazio!"), QStringLiteral("txtFields_5")};
    if (!BrFormat::parseDate(tela.datas[DataExame]))
        return {QStringLiteral("O campo 'Data' está incorreto!"), QStringLiteral("MaskEdBox1_1")};
    return {};
}

void MostraRecusa(const Recusa &recusa)
{
    if (!recusa.mensagem.isEmpty())
        msgBox(recusa.mensagem, MsgButtons::Ok, MsgIcon::None);
}

QString ColunaDoCampo(int campo)
{
    if (campo == Numero)
        return QStringLiteral("id");
    // Dates and ticks are passed over because their indexes count other controls: 1 is also the
    // index of fin_periodico.
    for (const Coluna &c : ColunasGravadas())
        if ((c.tipo == Tipo::Texto || c.tipo == Tipo::Codigo) && c.indice == campo)
            return QString::fromLatin1(c.nome);
    return QString();
}

int TamanhoMaximo(int campo)
{
    if (campo == Numero)
        return 0;
    // Nine digits always fit a 32-bit number, whatever width the schema gives.
    if (campo == EmpresaCodigo || campo == FuncionarioCodigo)
        return 9;
    const Schema::ColumnDef *c = Schema::column(QStringLiteral("Encaminhamento"), ColunaDoCampo(campo));
    // Zero stands for no known limit, and callers then set none or use their own.
    return c ? c->width : 0;
}

std::optional<AppError> GravaEncaminhamento(Recordset &rs, const TelaEncaminhamento &tela)
{
    try {
        // An error while setting any column skips update() and is returned as a value.
        for (const auto &[coluna, valor] : ValoresDaTela(tela))
            rs.setValue(coluna, valor);
        rs.update();
    } catch (const AppError &e) {
        return e;
    }
    return std::nullopt;
}

Gravacao UpdateData(Recordset &rs, const TelaEncaminhamento &tela)
{
    // The check runs before the recordset is touched, so a refused screen changes nothing in the
    // row.
    const Recusa recusa = VerificaEncaminhamento(tela);
    if (!recusa.mensagem.isEmpty()) {
        MostraRecusa(recusa);
        return {false, recusa.controle};
    }
    if (const std::optional<AppError> erro = GravaEncaminhamento(rs, tela)) {
        FormularioCadastro::MensagemErroDados(*erro);
        // No control is named here, so the focus stays where it is after the message.
        return {};
    }
    return {true, QString()};
}

} // namespace talvora::Encaminhamento
