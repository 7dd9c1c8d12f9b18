#include "esocial/esocial.h"
#include "foundation/databasecreation.h"
#include "foundation/frmsenha.h"
#include "foundation/principal.h"
#include "platform/programfolder.h"
#include "platform/translation.h"
#include "program/program.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("talvora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Talvora"));
    talvora::Program::setApplicationIcon();
    talvora::installPortuguese(app);
    talvora::ProgramFolder::set(QCoreApplication::applicationDirPath());
    talvora::Program::registerAllWindows();
    talvora::ESocial::installEvents();
    talvora::Principal::Main();
    if (!talvora::DatabaseCreation::preparaBancoDeDados())
        return 1;

    // The login window loads over the main window, which it creates hidden; the first correct login shows it.
    talvora::FrmSenha::showFirstLogin();
    return app.exec();
}
