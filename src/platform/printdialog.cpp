/*
 * Asks a process-wide handler first and opens QPrintDialog only when that handler is empty.
 */
#include "platform/printdialog.h"

#include <QPrintDialog>

namespace talvora {

namespace {

PrintDialogHandler &handler()
{
    // Built on the first call, so static initialisation order cannot matter.
    static PrintDialogHandler h;
    return h;
}

} // namespace

bool choosePrinter(QWidget *parent, QPrinter &printer)
{
    if (handler())
        return handler()(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void setPrintDialogHandler(PrintDialogHandler h)
{
    handler() = std::move(h);
}

} // namespace talvora
