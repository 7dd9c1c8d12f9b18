/*
 * Gathers the window registrations of the program's areas into one call and supplies the program's
 * icon from the resources compiled into the library. The two halves share no state: registration
 * only forwards to each area's own function, while both icon functions go through the resource
 * initialiser first.
 */
#include "program/program.h"

#include "aso/frmaso.h"
#include "aso/frmfcosectionwindows.h"
#include "cat/frmacidentetrabalho.h"
#include "exams/frmexametoxicologico.h"
#include "esocial/frmgerenciadorxml.h"
#include "exams/examwindows.h"
#include "finance/financewindows.h"
#include "referrals/frmencaminhamento.h"
#include "foundation/operatorwindows.h"
#include "foundation/settingswindows.h"
#include "registries/clinic/cataloguewindows.h"
#include "registries/clinic/clinicrecordwindows.h"
#include "registries/clinic/doctorwindows.h"
#include "registries/clinic/frmcadastro_inicial.h"
#include "registries/companies/companywindows.h"
#include "shell/frmacessorapido.h"
#include "shell/shell.h"

#include <QApplication>

// The icon is compiled into this static library; the linker keeps it only when something refers to its
// initialiser.
static void initProgramResources()
{
    // The macro declares the initialiser function itself, so it has to be used outside any
    // namespace; inside talvora::Program the link would fail.
    Q_INIT_RESOURCE(program);
}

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
    registerQuestionnaireWindows();
    registerAsoWindows();
    registerToxicologyWindows();
    registerWorkAccidentWindows();
    registerReferralWindows();
    registerExamWindows();
    registerFinanceWindows();
    registerGerenciadorXMLWindow();
}

QIcon icon()
{
    // Has to come before the ":/program/" path is used, or the icon could end up without an image.
    initProgramResources();
    return QIcon(QStringLiteral(":/program/talvora.png"));
}

void setApplicationIcon()
{
    // Serves as the default for windows that set no icon of their own.
    QApplication::setWindowIcon(icon());
}

} // namespace talvora::Program
