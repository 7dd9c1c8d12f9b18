#include "finance/financewindows.h"

#include "common/windowregistry.h"
#include "finance/frmcaixa.h"

namespace talvora {

void registerFinanceWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmCaixa"), []() -> QWidget * { return new frmCaixa; });
}

} // namespace talvora
