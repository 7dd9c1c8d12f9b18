#include "registries/clinic/doctorwindows.h"

#include "common/windowregistry.h"
#include "registries/clinic/frmmedicos.h"
#include "registries/clinic/frmriscosocupacionais.h"

namespace talvora {

void registerDoctorAndRiskWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmMedicos"), []() -> QWidget * { return new frmMedicos; });
    WindowRegistry::registerWindow(QStringLiteral("frmRiscosOcupacionais"),
                                   []() -> QWidget * { return new frmRiscosOcupacionais; });
}

} // namespace talvora
