/*
 * Hands the registry a factory under the name frmConfig; each call builds a new window.
 */
#include "foundation/settingswindows.h"

#include "common/windowregistry.h"
#include "foundation/frmconfig.h"

namespace talvora {

void registerSettingsWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmConfig"), []() -> QWidget * { return new frmConfig; });
}

} // namespace talvora
