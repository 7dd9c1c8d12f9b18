#include "shell/shell.h"

#include "common/windowregistry.h"
#include "shell/frmbackup.h"
#include "shell/frmpesquisa.h"
#include "shell/frmcalendario.h"
#include "shell/frmsuporte.h"
#include "shell/mdiprincipal.h"
#include "shell/preview_crystal.h"

#include <QtGlobal>

// The shell's pictures are compiled into its static library; the linker keeps them only when something
// refers to their initialiser.
static void initShellResources()
{
    Q_INIT_RESOURCE(shell);
}

namespace talvora::Shell {

void registerWindows()
{
    initShellResources();
    WindowRegistry::registerMainWindow([]() -> MainWindow * { return new MDIPrincipal; });
    WindowRegistry::registerWindow(QStringLiteral("frmSuporte"), []() -> QWidget * { return new frmSuporte; });
    frmBackup::registerWindows();
    WindowRegistry::registerWindow(QStringLiteral("frmPesquisa"), []() -> QWidget * { return new frmPesquisa; });
    WindowRegistry::registerWindow(QStringLiteral("frmCalendario"), []() -> QWidget * { return new frmCalendario; });
    WindowRegistry::registerWindow(QStringLiteral("Preview_Crystal"), []() -> QWidget * { return new Preview_Crystal; });
}

} // namespace talvora::Shell
