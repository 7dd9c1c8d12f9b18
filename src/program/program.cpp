#include "program/program.h"

#include "foundation/operatorwindows.h"
#include "foundation/settingswindows.h"
#include "registries/clinic/cataloguewindows.h"
#include "registries/clinic/clinicrecordwindows.h"
#include "registries/clinic/doctorwindows.h"
#include "registries/clinic/frmcadastro_inicial.h"
#include "registries/companies/companywindows.h"
#include "shell/frmacessorapido.h"
#include "shell/shell.h"

namespace talvora::Program {

void registerAllWindows()
{
    Shell::registerWindows();
    registerOperatorWindows();
    registerDoctorAndRiskWindows();
    registerSettingsWindows();
    registerCatalogueWindows();
    registerClinicRecordWindows();
    registerFrmAcessoRapido();
    registerFrmCadastroInicial();
    registerCompanyWindows();
}

} // namespace talvora::Program
