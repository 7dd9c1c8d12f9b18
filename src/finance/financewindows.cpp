/*
 * Gives the window registry a name and a factory for each finance window. A lambda constructs its
 * window only when it is called, and passes no parent. The receipt window's entry is added by
 * registerFreeReceiptWindow, which lives beside that window's class.
 */
#include "finance/financewindows.h"

#include "common/windowregistry.h"
#include "finance/frm_recibo.h"
#include "finance/frmcaixa.h"
#include "finance/frmcustoexames.h"
#include "finance/frmfaturamento.h"
#include "finance/frmfaturamento_imprimir.h"

namespace talvora {

void registerFinanceWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmCaixa"), []() -> QWidget * { return new frmCaixa; });
    WindowRegistry::registerWindow(QStringLiteral("frmFaturamento"), []() -> QWidget * { return new frmFaturamento; });
    WindowRegistry::registerWindow(QStringLiteral("frmFaturamento_Imprimir"),
                                   []() -> QWidget * { return new frmFaturamento_Imprimir; });
    WindowRegistry::registerWindow(QStringLiteral("frmCustoExames"), []() -> QWidget * { return new frmCustoExames; });
    registerFreeReceiptWindow();
}

} // namespace talvora
