#include "program/program.h"

#include "foundation/operatorwindows.h"
#include "registries/clinic/doctorwindows.h"
#include "shell/shell.h"

namespace talvora::Program {

void registerAllWindows()
{
    Shell::registerWindows();
    registerOperatorWindows();
    registerDoctorAndRiskWindows();
}

} // namespace talvora::Program
