#pragma once

#include "platform/report.h"
#include "registries/clinic/clinicrecord.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

class QWidget;

namespace talvora {

// What the two exam reports (audiometry and visual acuity) share: the clinic band, the exam's row read again
// by its id, the examining doctor and the logo.
namespace RelatorioExame {

// The clinic band `Section2`, 1845 twips high: frame, logo `Image1`, the clinic's name, CNPJ and the doctor's
// line in the middle, a vertical rule and the telephones, e-mail and address on the right. `largura` is the
// frame's width and `altura` the length of the rule.
QList<ReportElement> faixaClinica(int largura, int altura);

// A whole number from a key or a code as the windows hand it over (a number or a text holding one); none for
// Null, an empty text or anything else.
std::optional<qint64> inteiro(const QVariant &valor);

// The stored row of `tabela` (a table name of this program, never outside input) whose id is `id`, every
// column. When no row has that id the rows hold one row of Nulls, so that the bound fields print empty.
struct LinhaExame
{
    std::shared_ptr<ReportRows> linhas;
    QVariantMap valores;  // by column name as the engine gives it; empty when no row was found
    bool encontrada = false;
};
LinhaExame leLinha(const QString &tabela, qint64 id);

// The doctor's name, CRM and the CRM's state by the code chosen in the window's list; empty texts when no
// doctor has it.
struct Medico
{
    QString nome;
    QString crm;
    QString uf{};
};
Medico leMedico(const QVariant &codigo);

// The clinic band of either report: the clinic's name, CNPJ, telephones, e-mail and street, and the
// examining doctor with the CRM.
void preencheTimbre(Report &report, const ClinicRecord &clinica, const Medico &medico);

// Loads the logo into `imagem`: an empty path or one that names no file leaves it empty. False when the file
// is there but cannot be read as a picture, after saying so; the print then stops.
bool carregaLogo(ReportElement &imagem, const QString &caminho);

// The exam date as the place-and-date line prints it, "dd/MM/yyyy"; empty for Null.
QString dataDoExame(const QVariant &data);

} // namespace RelatorioExame

// "Audiometria Ocupacional": one page with the clinic's header, the employee, the audiogram drawn from the
// stored thresholds, the audiological opinion, the next-exam interval, the place and date and the signature
// lines. The bound text boxes of `Section1` print the exam's row; its labels are filled by the print.
class rptAudiometria : public Report
{
public:
    rptAudiometria();

    static ReportDefinition layout();

    // Sets the caption of a label of `Section1` or `Section2`; false when there is no such label.
    bool setText(const QString &label, const QString &text);
};

// "&Imprimir" of the audiometry window, from its doctor check on: `idExame` is the id of the window's current
// row when that row is stored (an invalid QVariant for a new row not yet saved or an empty table),
// `codMedico` the bound value of its doctor list (invalid or empty when none is chosen) and `logomarca` the
// logo path the window read when it opened. Reads the row again, draws its audiogram and shows the report in
// the viewer without waiting. Every refusal and failure is said in a message box and shows no report; the
// database and the window are left as they were. `janela` is the window printing; the boxes and the viewer
// belong to the main window.
void ImprimeAudiometria(QWidget *janela, const QVariant &idExame, const QVariant &codMedico, const QString &logomarca);

} // namespace talvora
