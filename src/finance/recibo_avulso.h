#pragma once

#include "platform/report.h"

namespace talvora {

// "Recibo": the free receipt, on the upper half of an A4 page. Its report header `Section4` holds the ten
// labels that the free-receipt window fills by name (`txtvalor`, `txtnome`, `txtquantia`, `txtreferencia`,
// `txtreferencia2`, `txtcidade`, `txtdia`, `txtmes`, `txtano`, `txtassinatura`), empty in the layout so
// that an unfilled receipt is a form to fill in by hand, beside the captions of the window and over rules
// to write on.
class Recibo_Avulso : public Report
{
public:
    Recibo_Avulso();

    static ReportDefinition layout();
    // Sets the caption of a label of `Section4`; false when there is no such label.
    bool setText(const QString &label, const QString &text);
};

} // namespace talvora
