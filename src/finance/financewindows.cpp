#include "finance/financewindows.h"

#include "common/windowregistry.h"
#include "finance/frm_recibo.h"
#include "finance/frmcaixa.h"
#include "finance/frmfaturamento.h"

namespace talvora {

void registerFinanceWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmCaixa"), []() -> QWidget * { return new frmCaixa; });
    WindowRegistry::registerWindow(QStringLiteral("frmFaturamento"), []() -> QWidget * { return new frmFaturamento; });
    registerFreeReceiptWindow();
}

} // namespace talvora
