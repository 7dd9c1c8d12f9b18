#pragma once

#include "platform/apperror.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace talvora {
class Recordset;
}

// One referral of an employee to an outside laboratory or clinic, one row of Encaminhamento, as the referral
// window's controls hold it and as the row stores it: the conversions both ways, the checks that refuse a
// save, and the save itself. The arrays keep the indices of the window's control arrays.
namespace talvora::Encaminhamento {

// The indices of txtFields.
enum Campo {
    Numero = 0,
    EmpresaCodigo = 1,
    EmpresaNome = 2,
    FuncionarioCodigo = 3,
    FuncionarioNome = 4,
    Cpf = 5,
    Setor = 6,
    Funcao = 7,
    Rg = 8,
    LabNome = 9,
    LabEndereco = 10,
    LabTelefone = 11,
    FinOutroDesc = 12,
    ExmOutroDesc = 13,
    PrazoDias = 14,
    Justificativa = 15,
};

// The indices of MaskEdBox1.
enum Data { Nascimento = 0, DataExame = 1, PrazoData = 2 };

inline constexpr int QuantasFinalidades = 6;
inline constexpr int QuantosExames = 11;

// The empty date box as it shows: the mask's blanks.
inline const QString DataEmBranco = QStringLiteral("  /  /    ");

// What the window shows. Text boxes by their text, date boxes by the text they show, the doctor list by its
// displayed text and bound value (CodMedico; Null when none), tick boxes by their tick.
struct TelaEncaminhamento
{
    std::array<QString, 16> campos{};
    std::array<QString, 3> datas{DataEmBranco, DataEmBranco, DataEmBranco};
    std::array<bool, QuantasFinalidades> finalidade{};
    std::array<bool, QuantosExames> complementar{};
    QString medicoTexto;
    QVariant medicoCodigo;
};

// The captions of the purposes and the exams, by the index of their tick box.
const std::array<QString, QuantasFinalidades> &TextosFinalidade();
const std::array<QString, QuantosExames> &TextosExames();

// The window after ClearFields: every box empty, the date boxes blank, nothing ticked, no doctor; the number
// box keeps `numero`.
TelaEncaminhamento TelaLimpa(const QString &numero = QString());

// Reads one column of the row on screen; throws AppError when it cannot.
using LeColuna = std::function<QVariant(const QString &coluna)>;

// WriteFields without the lists: the row into a cleared `tela` (its number kept when the row has none), each
// column on its own, so that a Null column or a value its control will not take leaves that control cleared
// and the others are filled. After it the window selects the company, the employee and the laboratory by
// campos[EmpresaCodigo], campos[FuncionarioCodigo] and campos[LabNome], and the doctor by medicoCodigo.
void RegistroParaTela(const LeColuna &coluna, TelaEncaminhamento &tela);
// The current row of `rs`; `tela` is only cleared when the set holds no row (false).
bool RegistroParaTela(const Recordset &rs, TelaEncaminhamento &tela);

// A stored flag as its tick box shows it: ticked when the absolute value of its number is 1.
bool Marcado(const QVariant &valor);

// The columns UpdateData writes, codigo_medico to prazo_dias in that order, with the values `tela` gives
// them. A code box that holds no whole number leaves its column out, so the row keeps what it had.
using Colunas = QList<std::pair<QString, QVariant>>;
Colunas ValoresDaTela(const TelaEncaminhamento &tela);

// The first of the five checks that refuses the save: its message and the control that takes the focus.
struct Recusa
{
    QString mensagem;  // "" when nothing refuses
    QString controle;  // objectName of the control that takes the focus
};
Recusa VerificaEncaminhamento(const TelaEncaminhamento &tela);
// Shows the refusal as the window does: OK only, no icon, the program's title.
void MostraRecusa(const Recusa &recusa);

// The column a text box writes, and the characters it accepts: the column's width, 9 digits for the two code
// boxes (a whole number of the database's integer column), 0 for the number box, which is never written.
QString ColunaDoCampo(int campo);
int TamanhoMaximo(int campo);

// Stores the referral on screen in the current row of `rs`: the new row "&Novo" began, or the row being
// edited. Returns the error that refused the save (nullopt when stored); the row then stays pending with the
// values of `tela`, to be corrected and saved again, or cancelled.
std::optional<AppError> GravaEncaminhamento(Recordset &rs, const TelaEncaminhamento &tela);

// UpdateData without the window: the five checks, then the save. A refusal is shown (OK only) and names the
// control that takes the focus; a save the database refuses is shown with the data-error message, and the row
// stays pending. True when the referral is stored: the window then browses and shows the saved row.
struct Gravacao
{
    bool gravado = false;
    QString foco;  // objectName of the control a check refused, "" otherwise
};
Gravacao UpdateData(Recordset &rs, const TelaEncaminhamento &tela);

} // namespace talvora::Encaminhamento
