#pragma once

#include "finance/cashbook.h"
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

    // The listing of the fill `fill`: its statement run again with its bound values (rows changed since the
    // fill are listed as they are now), under the header of that fill's period and `situacao`, with the
    // clinic's name and the version. Throws AppError when the rows cannot be read.
    static Caixa_Listagem ofFill(const CashBook::Query &fill, const QString &situacao);

    static ReportDefinition layout();
    // Sets the caption of the label `label` of the band `section`; false when there is none.
    bool setText(const QString &section, const QString &label, const QString &text);
    QString text(const QString &section, const QString &label) const;
};

} // namespace talvora
