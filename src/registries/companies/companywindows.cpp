/*
 * Registers a factory for each of three windows under its class name; a window is built only when
 * its factory is called, and each call makes a new one without a parent.
 */
#include "registries/companies/companywindows.h"

#include "common/windowregistry.h"
#include "registries/companies/frmclientes.h"
#include "registries/companies/frmfuncionarios.h"
#include "registries/companies/frmfuncionarios_pesquisar.h"

namespace talvora {

void registerCompanyWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmClientes"), []() -> QWidget * { return new frmClientes; });
    WindowRegistry::registerWindow(QStringLiteral("frmFuncionarios"), []() -> QWidget * { return new frmFuncionarios; });
    WindowRegistry::registerWindow(QStringLiteral("frmFuncionarios_Pesquisar"),
                                   []() -> QWidget * { return new frmFuncionarios_Pesquisar; });
}

} // namespace talvora
