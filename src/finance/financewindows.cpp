#include "finance/financewindows.h"

#include "common/windowregistry.h"
#include "finance/frm_recibo.h"
#include "finance/frmcaixa.h"

namespace talvora {

void registerFinanceWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmCaixa"), []() -> QWidget * { return new frmCaixa; });
    registerFreeReceiptWindow();
}

} // namespace talvora
