#pragma once

#include "cat/registrocat.h"
#include "common/formulariocadastro.h"
#include "platform/report.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace talvora {

class Preview_Crystal;

// "COMUNICACAO DE ACIDENTE DE TRABALHO (CAT)": the paper CAT on one A4 page. The title band `Section4`, the
// clinic band `Section2` (logo and six clinic labels) and the body `Section1` in five blocks, whose value
// labels the print fills by name beside their fixed captions. Nothing is bound to a column: the accident's
// row only makes the body print once.
class rptCAT : public Report
{
public:
    rptCAT();

    static ReportDefinition layout();

    // The caption of a label of the title, clinic or body band; false when there is no such label.
    bool setText(const QString &label, const QString &text);
    // The caption as it stands; a null string when there is no such label.
    QString text(const QString &label) const;
    // Loads the logo into the clinic band; an empty path leaves the frame empty. False, with the reason in
    // `error`, when the file cannot be read as a picture.
    bool loadLogo(const QString &path, QString *error = nullptr);
};

} // namespace talvora

namespace talvora::AcidenteTrabalho {

// The text a list of the window shows for a stored code: its item, code and label joined by " - "; "" when
// the list has no item of that code (the list then shows nothing). `controle` is the list's objectName.
QString TextoDaLista(const QString &controle, const QString &codigo);

// Fills every value label of the CAT: the clinic header from the first clinic row, the number from `id`,
// the employer and the injured worker from the registers by the codes of `tela`, the accident and the
// certificate from `tela` as the window shows it, and the two moments from `agora`. A value that cannot be
// read leaves its label as it was, and a row that is not found leaves its block as it was.
void PreencheCAT(rptCAT &report, const QVariant &id, const TelaCAT &tela, const QDateTime &agora);

// "Imprimir CAT": prints the CAT the window shows. `temLinha` says whether the window's set holds a row,
// `id` is its current row's id. Refuses with its message when there is no row and while an addition or edit
// is open; warns when the logo file is missing and prints without it. The report is shown in its preview,
// which is returned; nullptr when nothing was shown. Reads only: the database and the window stay as they are.
Preview_Crystal *cmdImprimirCAT_Click(FormularioCadastro::Modo modo, bool temLinha, const QVariant &id,
                                      const TelaCAT &tela);

// The run's CAT report as the last print filled it; nullptr before the first print and after a print that
// could not build it.
const rptCAT *ultimoCAT();

} // namespace talvora::AcidenteTrabalho
