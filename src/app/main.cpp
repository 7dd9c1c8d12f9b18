#include "esocial/esocial.h"
#include "foundation/databasecreation.h"
#include "foundation/frmsenha.h"
#include "foundation/principal.h"
#include "platform/programfolder.h"
#include "platform/translation.h"
#include "program/program.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>

// For the start-up benchmark only (bench/bench_inicio): with TALVORA_BENCH_EXIT_WHEN_DRAWN set, the run ends
// as soon as its first window has been drawn. Without it nothing is installed.
static void exitWhenFirstDrawnForBench()
{
    if (qEnvironmentVariableIsEmpty("TALVORA_BENCH_EXIT_WHEN_DRAWN"))
        return;
    struct Watch : QObject
    {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
                QTimer::singleShot(0, [] { std::_Exit(0); });  // once this paint has reached the screen
            return false;
        }
    };
    qApp->installEventFilter(new Watch);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    exitWhenFirstDrawnForBench();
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
