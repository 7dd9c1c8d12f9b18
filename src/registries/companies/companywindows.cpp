#include "registries/companies/companywindows.h"

#include "common/windowregistry.h"
#include "registries/companies/frmclientes.h"

namespace talvora {

void registerCompanyWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmClientes"), []() -> QWidget * { return new frmClientes; });
}

} // namespace talvora
