#pragma once

#include "platform/report.h"

namespace talvora {

// "Listagem Caixa...": the entries of the cash book's last fill, one line each, under a header that names the
// clinic and the fill's period and situation, with the version, print date and time and page count at the
// foot of every page and the total of the fees at the end. A4 only.
class Caixa_Listagem : public Report
{
public:
    // `periodo` and `situacao` are those of the fill whose rows are listed, so the header and the rows agree.
    Caixa_Listagem(const QString &periodo, const QString &situacao);

    static ReportDefinition layout();
    // Sets the caption of the label `label` of the band `section`; false when there is none.
    bool setText(const QString &section, const QString &label, const QString &text);
    QString text(const QString &section, const QString &label) const;
};

} // namespace talvora
