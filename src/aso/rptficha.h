#pragma once

#include "aso/keptreport.h"
#include "platform/report.h"
#include "registries/clinic/clinicrecord.h"

#include <array>

namespace talvora {

// "FICHA CLÍNICA": the clinical record of one certificate on one A4 page. The title band `Section4`, the
// clinic band `Section2` (logo, name, CNPJ, trade name, phones, e-mail, address) and the body `Section1`:
// identification, coordinating doctor, reason for the exam, anamnesis, clinical and physical exam,
// conclusion, place and date and the two signatures. Its fields are bound to the columns of the
// certificate's row; the labels the print fills are written by name.
class rptFicha : public Report, public KeptReport<rptFicha>
{
public:
    rptFicha();

    static ReportDefinition layout();

    // Sets the caption of a label of the body or the clinic band; false when there is no such label.
    bool setText(const QString &label, const QString &text);
    // The clinic band from the clinic record: legal and trade names, CNPJ, telephones, e-mail and street.
    void setLetterhead(const ClinicRecord &clinic);
    // Marks the exam kind: of each of the six pairs "(    )" / "( X )" exactly one shows, the "( X )" of `kind`
    // alone (the index of the window's kind options, 0 to 5; any other marks none).
    void markExamKind(int kind);
    // The six physical-exam lines from the window's seven exam boxes (see linhasExameFisico).
    void setExameFisico(const std::array<bool, 7> &marcados);
    // Loads the logo into the clinic band; an empty path leaves the area empty. False when the file cannot be
    // read as a picture.
    bool loadLogo(const QString &path);

    // The run's one clinical-record report: current(), forPrint(logo) and release() of KeptReport.
    // The labels of the six physical-exam lines, in the order linhasExameFisico gives their texts.
    static const std::array<QString, 6> &labelsExameFisico();
};

// The texts of the six physical-exam lines (spine, upper limbs, lower limbs, balance, tremor, circulation)
// from the window's exam boxes 0 to 6, box 6 being "Deixar em Branco": with it ticked every line prints both
// marks empty; otherwise a ticked box marks its line altered (for tremor: present) and a clear one normal.
std::array<QString, 6> linhasExameFisico(const std::array<bool, 7> &marcados);

} // namespace talvora
