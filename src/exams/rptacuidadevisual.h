#pragma once

#include "platform/report.h"

#include <QVariant>

class QWidget;

namespace talvora {

// "ATESTADO DE ACUIDADE VISUAL": one page with the clinic's header, the employee, the table of the near,
// far and colour vision tests (result, corrective lenses, date), two fixed notes and the signature lines.
// The bound fields of `Section1` print the exam's row; its labels are filled by the print.
class rptAcuidade_Visual : public Report
{
public:
    rptAcuidade_Visual();

    static ReportDefinition layout();

    // Sets the caption of a label of `Section1` or `Section2`; false when there is no such label.
    bool setText(const QString &label, const QString &text);
};

// "&Imprimir" of the visual-acuity window, once the window has refused a print without a doctor or without a
// stored exam: `idExame` is the id of the window's stored current row, `codMedico` the bound value of its
// doctor list and `logomarca` the logo path the window read when it opened. Reads the row again and shows
// the report in the viewer without waiting. An id that names no stored row is refused as the window refuses
// it; a failure is said in a message box and shows no report. The database and the window are left as they
// were. `janela` is the window printing; the boxes and the viewer belong to the main window.
void ImprimeAcuidadeVisual(QWidget *janela, const QVariant &idExame, const QVariant &codMedico,
                           const QString &logomarca);

} // namespace talvora
