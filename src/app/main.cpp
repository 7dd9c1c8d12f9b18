#include "common/windowregistry.h"
#include "foundation/databasecreation.h"
#include "foundation/principal.h"
#include "platform/programfolder.h"
#include "platform/translation.h"
#include "shell/shell.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("talvora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Talvora"));
    talvora::installPortuguese(app);
    talvora::ProgramFolder::set(QCoreApplication::applicationDirPath());
    talvora::Shell::registerWindows();
    talvora::Principal::Main();
    if (!talvora::DatabaseCreation::preparaBancoDeDados())
        return 1;

    talvora::WindowRegistry::mainWindow()->showSession();
    return app.exec();
}
