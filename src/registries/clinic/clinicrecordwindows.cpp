#include "registries/clinic/clinicrecordwindows.h"

#include "common/windowregistry.h"
#include "registries/clinic/frmempresas.h"
#include "registries/clinic/frmprestadoras.h"

namespace talvora {

void registerClinicRecordWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmEmpresas"), []() -> QWidget * { return new frmEmpresas; });
    WindowRegistry::registerWindow(QStringLiteral("frmPrestadoras"), []() -> QWidget * { return new frmPrestadoras; });
}

} // namespace talvora
