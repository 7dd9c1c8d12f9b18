#include "foundation/databasecreation.h"
#include "foundation/principal.h"
#include "platform/programfolder.h"
#include "platform/translation.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("talvora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Talvora"));
    talvora::installPortuguese(app);
    talvora::ProgramFolder::set(QCoreApplication::applicationDirPath());
    talvora::Principal::Main();
    if (!talvora::DatabaseCreation::preparaBancoDeDados())
        return 1;

    QMainWindow window;
    window.setObjectName(QStringLiteral("MDIPrincipal"));
    window.showMaximized();
    return app.exec();
}
