/*
 * Registers a factory under "frmEXAMES" that creates a new, parentless window on each call.
 */
#include "registries/clinic/cataloguewindows.h"

#include "common/windowregistry.h"
#include "registries/clinic/frmexames.h"

namespace talvora {

void registerCatalogueWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmEXAMES"), []() -> QWidget * { return new frmEXAMES; });
}

} // namespace talvora
