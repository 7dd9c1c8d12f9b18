#include "registries/companies/companywindows.h"

#include "common/windowregistry.h"
#include "registries/companies/frmclientes.h"
#include "registries/companies/frmfuncionarios.h"

namespace talvora {

void registerCompanyWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmClientes"), []() -> QWidget * { return new frmClientes; });
    WindowRegistry::registerWindow(QStringLiteral("frmFuncionarios"), []() -> QWidget * { return new frmFuncionarios; });
}

} // namespace talvora
