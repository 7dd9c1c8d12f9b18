#pragma once

#include "platform/report.h"
#include "referrals/registroencaminhamento.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace talvora {

class Preview_Crystal;

// "Encaminhamento Externo": the referral guide on one A4 page. The clinic band `Section2` (logo and
// header), the title band `Section4` (title, number and date) and the body `Section1` in 23 lines under seven
// grey section bars, whose fields are bound to the columns of the referral's row and four computed ones
// (numero_fmt, data_exame_fmt, nascimento_fmt, prazo_data_fmt).
class rptEncaminhamento : public Report
{
public:
    rptEncaminhamento();

    static ReportDefinition layout();

    // The caption of a label of any band; false when there is no such label.
    bool setText(const QString &label, const QString &text);
    // The caption as it stands; a null string when there is no such label.
    QString text(const QString &label) const;
    // Loads the logo; a file that cannot be read as a picture, or none, leaves the logo's area empty.
    void loadLogo(const QString &path);
};

} // namespace talvora

namespace talvora::Encaminhamento {

// A purpose or exam as the guide prints it: "( X ) " and the text when ticked, "(   ) " and the text when not.
QString MarcaOpcao(bool marcado, const QString &texto);

// The referral's stored row as the guide prints it: every column of Encaminhamento, and the number as
// "00000" and the three dates as "dd/MM/yyyy" in numero_fmt, data_exame_fmt, nascimento_fmt and
// prazo_data_fmt ("" for Null). Throws AppError: 94 for a referral without an id (not saved yet), "no current
// record" when no row has that id, and the database's errors.
std::shared_ptr<ReportRows> LinhaDaGuia(const QVariant &id);

// Fills `report` for the referral `id`: the row, the number and date, the clinic header, the doctor from
// the window's list with the CRM of its bound code, and the marks of the window's tick boxes. Throws
// AppError as LinhaDaGuia does.
void PreencheGuia(rptEncaminhamento &report, const QVariant &id, const TelaEncaminhamento &tela);

// "&Gerar Guia": the guide of the window's current referral, shown in its preview without waiting, which is
// returned (nullptr when nothing was shown). `temLinha` says whether the window's set holds a row, `id` is its
// current row's id (Null for a new referral not saved yet). Refuses without a row and without an employee's
// name; any failure to read, fill or show gives the error message. The logo is loaded with errors ignored.
Preview_Crystal *btGerarGuia_Click(bool temLinha, const QVariant &id, const TelaEncaminhamento &tela);

// The run's guide as the last "&Gerar Guia" filled it; nullptr before the first and after one that failed.
const rptEncaminhamento *ultimaGuia();

} // namespace talvora::Encaminhamento
