#pragma once

#include "aso/keptreport.h"
#include "platform/report.h"
#include "registries/clinic/clinicrecord.h"

#include <array>

namespace talvora {

// "ASO - Atestado de Saúde Ocupacional": the certificate on one A4 page. The title band `Section4`, the clinic
// band `Section2` (logo, name, CNPJ, phones, e-mail, address) and the body `Section1`, whose fields are bound
// to the columns of the certificate's row and whose labels marked for filling the print writes by name.
class rptASO : public Report, public KeptReport<rptASO>
{
public:
    rptASO();

    static ReportDefinition layout();

    // Sets the caption of a label of the body or the clinic band; false when there is no such label.
    bool setText(const QString &label, const QString &text);
    // The clinic band from the clinic record: name, CNPJ, telephones, e-mail and the address with its city.
    void setLetterhead(const ClinicRecord &clinic);
    // Marks the exam kind: of each of the six pairs "(    )" / "( X )" exactly one shows, the "( X )" of `kind`
    // alone (the index of the window's kind options, 0 to 5; any other marks none).
    void markExamKind(int kind);
    // Loads the logo into the clinic band; an empty path leaves the area empty. False when the file cannot be
    // read as a picture.
    bool loadLogo(const QString &path);

    // The run's one certificate report: current(), forPrint(logo) and release() of KeptReport.
};

// What the risk boxes of the certificate window hold, by the index of their check boxes (0 to 7); the
// descriptions of 3 (absence of risks) and 6 (the blank form) are unused.
struct RiscosMarcados
{
    std::array<bool, 8> marcado{};
    std::array<QString, 8> descricao{};
};

// The risks text of the certificate: the fixed form to fill in by hand when the blank-form box is ticked,
// otherwise each ticked risk's caption in upper case with its description in lower case.
QString textoRiscos(const RiscosMarcados &riscos);

// The three lines of aptitude and permissions. `resultado` is the index of the window's result options
// (0 APTO, 1 INAPTO, 2 EM BRANCO).
struct LinhasAptidao
{
    QString apto;
    QString altura;
    QString confinado;
};
LinhasAptidao linhasAptidao(int resultado, bool trabalhoAltura, bool trabalhoConfinado);

} // namespace talvora
