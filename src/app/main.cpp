#include "esocial/esocial.h"
#include "esocial/modesocialtransmissao.h"
#include "foundation/databasecreation.h"
#include "foundation/frmsenha.h"
#include "foundation/principal.h"
#include "platform/programfolder.h"
#include "platform/translation.h"
#include "program/program.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <utility>

// Runs `work` once, just after the first window of the run has been drawn.
static void afterFirstWindowDrawn(std::function<void()> work)
{
    struct Watch : QObject
    {
        std::function<void()> work;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (work && event->type() == QEvent::Paint && watched->isWidgetType()
                && static_cast<QWidget *>(watched)->isWindow()) {
                QTimer::singleShot(0, qApp, std::exchange(work, nullptr));  // once this paint has reached the screen
                qApp->removeEventFilter(this);
                deleteLater();
            }
            return false;
        }
    };
    auto *watch = new Watch;
    watch->work = std::move(work);
    qApp->installEventFilter(watch);
}

// For the start-up benchmark only (bench/bench_inicio): with TALVORA_BENCH_EXIT_WHEN_DRAWN set, the run ends
// as soon as its first window has been drawn. Without it nothing is installed.
static void exitWhenFirstDrawnForBench()
{
    if (!qEnvironmentVariableIsEmpty("TALVORA_BENCH_EXIT_WHEN_DRAWN"))
        afterFirstWindowDrawn([] { std::_Exit(0); });
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("talvora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Talvora"));
    // Decoding the icon loads the image readers; the login window gets it a moment after it is drawn.
    afterFirstWindowDrawn(talvora::Program::setApplicationIcon);
    // Installed last, so that it sees the first paint first (the icon does not count as the login drawn).
    exitWhenFirstDrawnForBench();
    talvora::installPortuguese(app);
    talvora::ProgramFolder::set(QCoreApplication::applicationDirPath());
    talvora::Program::registerAllWindows();
    talvora::ESocial::installEvents();
    talvora::Principal::Main();
    if (!talvora::DatabaseCreation::preparaBancoDeDados())
        return 1;
    // Rows left "Enviando" by a run that ended mid-exchange say so, once the login has been drawn.
    afterFirstWindowDrawn(talvora::modESocialTransmissao::EncerraEnviosInterrompidos);

    // The login window is drawn first and builds the main window hidden just after; the first correct login
    // shows it.
    talvora::FrmSenha::showFirstLogin();
    return app.exec();
}
