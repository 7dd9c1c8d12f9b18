/*
 * Registers a factory under the name "frmOperador" that builds a new, parentless window per call.
 */
#include "foundation/operatorwindows.h"

#include "common/windowregistry.h"
#include "foundation/frmoperador.h"

namespace talvora {

void registerOperatorWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmOperador"), []() -> QWidget * { return new frmOperador; });
}

} // namespace talvora
