#pragma once

#include <functional>

class QPrinter;
class QWidget;

namespace talvora {

// Every print dialog goes through here: true when the operator chose to print, the printer then set to
// what was chosen (the printer, its paper, the pages and copies); false when cancelled.
bool choosePrinter(QWidget *parent, QPrinter &printer);

// Tests stand in for the dialog: the handler sets the printer as an operator would and answers; an empty
// handler gives the real dialog back.
using PrintDialogHandler = std::function<bool(QPrinter &)>;
void setPrintDialogHandler(PrintDialogHandler handler);

} // namespace talvora
