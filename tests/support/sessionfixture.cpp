/*
 * Sets up and tears down what a window test stands on: the first data rows, written in one
 * transaction, and the main window that WindowRegistry holds, discarded and built anew for each
 * session. The silent-server check runs a menu entry through a muted relay, then judges how long
 * that took and the one message box it raised.
 */
#include "support/sessionfixture.h"

#include "common/windowregistry.h"
#include "foundation/databasecreation.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "support/seams.h"
#include "support/tcprelay.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QTest>

namespace talvora::test {

void createStartingDatabase(const QString &administratorPassword)
{
    Database::connection();
    Schema::Transaction transaction;
    DatabaseCreation::createStartingDatabase(Administrator{QStringLiteral("ADMINISTRADOR"), administratorPassword});
    transaction.commit();
}

bool openSession(MDIPrincipal *&main)
{
    WindowRegistry::discardMainWindow();
    // The cast gives null both when there is no window and when the window is of another type.
    main = dynamic_cast<MDIPrincipal *>(WindowRegistry::mainWindow());
    if (!main)
        return false;
    main->showSession();
    return QTest::qWaitForWindowExposed(main);
}

void closeSession()
{
    WindowRegistry::discardMainWindow();
    QCOMPARE(MessageBoxes::pendingAnswers(), 0);
}

void openOnASilentServer(MDIPrincipal *main, RelayedConnection &relayed, const QString &menuEntry, const QString &window,
                         QWidget *&opened)
{
    // A failed check returns from this helper alone and the caller runs on, so `opened` is null
    // until the window is found.
    opened = nullptr;
    relayed.relay.silence();
    // Queued before the entry runs, because the box comes up during that run.
    MessageBoxes::answer(MsgResult::Ok);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(MenuCommands::run(menuEntry));
    opened = main->childWindow(window);
    QVERIFY(opened);
    QCoreApplication::processEvents();
    const qint64 waited = clock.elapsed();
    // With a deadline of 2000 ms the wait must lie between 2000 and 2 * 2000 + 2000 = 6000 ms; the
    // lower limit catches an opening that failed at once instead of waiting.
    QVERIFY2(waited >= relayed.deadline.count() && waited <= relayed.bound(), qPrintable(QString::number(waited)));
    QCOMPARE(MessageBoxes::shown().size(), 1);
    const MessageBoxCall box = MessageBoxes::last();
    QCOMPARE(box.icon, MsgIcon::Critical);
    QVERIFY2(box.text.contains(QStringLiteral("\nDescrição: O servidor do banco de dados não respondeu a tempo; a operação foi "
                                              "interrompida")),
             qPrintable(box.text));
    QVERIFY2(!box.text.contains(QStringLiteral("recusou")), qPrintable(box.text));
}

} // namespace talvora::test
