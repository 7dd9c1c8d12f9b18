/*
 * These tests exercise the main window: its status panels, the placing of the support panel, the
 * closing and tiling of child windows, quitting, icons, the toolbar and opening documents. A test
 * builds its own window with freshMainWindow() and, where children or visibility matter, shows it
 * and waits for exposure before acting. Message boxes, desktop calls and requests to end the run
 * are recorded, so answers are queued before the action that asks and counted afterwards.
 * EditingWindow plays the child that may refuse to close, and its counter tells which windows were
 * asked and how often.
 */
#include "common/session.h"
#include "common/windowregistry.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/installationsettings.h"
#include "platform/programfolder.h"
#include "platform/units.h"
#include "program/program.h"
#include "shell/mdiprincipal.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>

#include <QVBoxLayout>

using namespace talvora;
using namespace talvora::test;

namespace {

// A record window in the middle of an edit: its exit confirmation decides whether it closes.
class EditingWindow : public QWidget
{
public:
    // `open`: an addition or edit is open, told as every record window tells it (cmdAdd shows "&Cancelar").
    explicit EditingWindow(const QString &title, bool open = false)
    {
        setWindowTitle(title);
        resize(200, 120);
        if (open) {
            auto *cmdAdd = new QPushButton(QStringLiteral("&Cancelar"), this);
            cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
        }
    }
    // Counts the close events received, agreed or refused, so a test can tell a window asked once
    // from one asked twice or skipped.
    int asked = 0;

protected:
    // A close event arrives accepted, so any answer but No lets the window close. Each pass raises
    // one box and so uses one queued answer.
    void closeEvent(QCloseEvent *event) override
    {
        ++asked;
        if (msgBox(QStringLiteral("Sr(a). \nDeseja sair do formulário atual?"), MsgButtons::YesNo, MsgIcon::Question,
                   QStringLiteral("Confirmação")) == MsgResult::No)
            event->ignore();
    }
};

// Discarding first makes the registry hand out a new window rather than one a test has already
// shown or resized. The result is null if the registered window is not an MDIPrincipal.
MDIPrincipal *freshMainWindow()
{
    WindowRegistry::discardMainWindow();
    return dynamic_cast<MDIPrincipal *>(WindowRegistry::mainWindow());
}

// Measured from the outer frame, not the child area. At 96 dpi 7700 twips are about 513 pixels and
// 5000 about 333, so an outer frame of 700 by 650 gives roughly (187, 317). A smaller frame is
// held at 0 instead of giving a negative position.
QPoint supportPanelPlace(MDIPrincipal *main, int leftTwips)
{
    const QSize outer = main->frameGeometry().size();
    const int dpi = main->logicalDpiX();
    return QPoint(qMax(0, outer.width() - twipsToPixels(leftTwips, dpi)),
                  qMax(0, outer.height() - twipsToPixels(5000, dpi)));
}

} // namespace

class TestMDIPrincipal : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The recorded calls, the end requests, the session and the connection string belong to
        // the whole process, not to a window. They are cleared before a test builds its window, or
        // the panels could show an operator left by an earlier test.
        resetSeams();
        Run::resetEndRequests();
        Session::instance().clear();
        Database::setConnectionString(QString());
    }

    // Runs even when a failed check has returned from the test early, so no main window is carried
    // into the next one.
    void cleanup() { WindowRegistry::discardMainWindow(); }

    void loadsHiddenWithCaptionAndPanels()
    {
        MDIPrincipal *main = freshMainWindow();
        QVERIFY(main);
        QVERIFY(!main->isVisible());
        QVERIFY(!main->hasBeenShown());
        QCOMPARE(main->windowTitle(), QStringLiteral("Vorivazo Vozur Uzodedadizu ROR ") + Run::programVersion()
                                          + QStringLiteral(" - Talvora Sistemas de Informática Ltda"));
        // Anchored at both ends: exactly three groups of digits, so 1.2 or 1.2.3b would fail.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(Run::programVersion()).hasMatch());

        QCOMPARE(main->panelText(1), QStringLiteral("Operador:"));
        QCOMPARE(main->panel(1)->toolTip(), QStringLiteral("Clique aqui para trocar de operador"));
        QCOMPARE(main->panel(2)->toolTip(), QStringLiteral("Clique aqui para trocar de operador"));
        QCOMPARE(main->panelText(3), QStringLiteral("Empresa:"));
        // Nobody has logged in: the session panels hold their placeholders.
        QCOMPARE(main->panelText(2), QString());
        QCOMPARE(main->panelText(4), QString());
        // Panels 5 and 9 carry the company and operator numbers, as sessionPanels() shows with 3
        // and 7; before a login they read 2 and 1.
        QCOMPARE(main->panelText(5), QStringLiteral("2"));
        QCOMPARE(main->panelText(9), QStringLiteral("1"));
        // Exact date and time can be compared only because the clock is a fixed one here, not the
        // running one.
        QCOMPARE(main->panelText(10), QStringLiteral("17/12/2026"));
        QCOMPARE(main->panelText(11), QStringLiteral("10:30:00"));
        QCOMPARE(main->panelText(13), QString());
        // The offscreen platform does not tell the lock keys: their panels stay blank.
        QCOMPARE(main->panelText(7), QString());
        QCOMPARE(main->panelText(8), QString());
        QCOMPARE(main->wallpaperSource(), QString());
        // Loading alone opens no child; the support panel appears only once the window has been
        // shown.
        QVERIFY(!main->findChild<QMdiArea *>()->subWindowList().size());
    }

    void sessionPanels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("limitedFlag");
        QTest::addColumn<QString>("panel2");
        QTest::addColumn<bool>("limited");
        QTest::newRow("plain operator") << "ANA" << false << "ANA" << false;
        QTest::newRow("limited operator") << "ANA" << true << "ANA(Limitado)" << true;
        // The ending of the name counts as much as the flag: with the flag false this operator is
        // still limited, and the panel does not add the suffix a second time. ANA with the flag
        // true gets it added.
        QTest::newRow("name ending in (Limitado)") << "JOSE(Limitado)" << false << "JOSE(Limitado)" << true;
    }
    void sessionPanels()
    {
        QFETCH(QString, name);
        QFETCH(bool, limitedFlag);
        QFETCH(QString, panel2);
        QFETCH(bool, limited);
        MDIPrincipal *main = freshMainWindow();
        // The session starts after the window is built, so the panels have to follow the change;
        // values read once at construction would fail here.
        Session::instance().start(7, name, limitedFlag, 3, QStringLiteral("CLINICA CENTRAL"));
        QCOMPARE(main->panelText(2), panel2);
        QCOMPARE(main->panelText(4), QStringLiteral("CLINICA CENTRAL"));
        QCOMPARE(main->panelText(5), QStringLiteral("3"));
        QCOMPARE(main->panelText(9), QStringLiteral("7"));
        QCOMPARE(Session::instance().isLimited(), limited);
    }

    void insertKeyTogglesItsPanel()
    {
        MDIPrincipal *main = freshMainWindow();
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QCOMPARE(main->panelText(6), QStringLiteral("INS"));
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        // A real key press goes to the widget with the focus, so the key is sent there and must
        // still reach the main window's handling. With no focus widget it goes to the window
        // itself.
        QWidget *receiver = QApplication::focusWidget() ? QApplication::focusWidget() : main;
        // The starting state is read rather than assumed; two presses must lead back to it.
        const bool before = main->panel(6)->isEnabled();
        QTest::keyClick(receiver, Qt::Key_Insert);
        QCOMPARE(main->panel(6)->isEnabled(), !before);
        QTest::keyClick(receiver, Qt::Key_Insert);
        QCOMPARE(main->panel(6)->isEnabled(), before);
    }

    void showsMaximizedOnceAndPlacesSupportPanel()
    {
        MDIPrincipal *main = freshMainWindow();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Before the first showing there is no real frame to report, so the placement is the
        // available screen area; afterwards it is the actual frame, checked at the end.
        QCOMPARE(main->placementGeometry(), available);
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QVERIFY(main->hasBeenShown());
        QTRY_VERIFY(main->childWindow(QStringLiteral("frmSuporte")));
        auto *panel = qobject_cast<QMdiSubWindow *>(main->childWindow(QStringLiteral("frmSuporte"))->parentWidget());
        // The panel loaded by the main window stands 7700 twips from the right edge of the frame,
        // while one opened through showChild() stands at 7800. The check retries because the
        // placing may come a few events later.
        QTRY_COMPARE(panel->pos(), supportPanelPlace(main, 7700));
        QCOMPARE(main->placementGeometry(), main->frameGeometry());
    }

    void supportPanelComesBackAfterResize()
    {
        MDIPrincipal *main = freshMainWindow();
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTRY_VERIFY(main->childWindow(QStringLiteral("frmSuporte")));
        QPointer<QWidget> panel = main->childWindow(QStringLiteral("frmSuporte"));
        panel->parentWidget()->close();
        // The QPointer turns null only when the panel is really deleted, which happens after
        // close() returns, hence the wait.
        QTRY_VERIFY(!panel);
        QVERIFY(!main->childWindow(QStringLiteral("frmSuporte")));

        // Leaves any maximized state first, so that the size given next is the one the window
        // takes.
        main->showNormal();
        main->resize(700, 650);
        QTRY_VERIFY(main->childWindow(QStringLiteral("frmSuporte")));
        auto *sub = qobject_cast<QMdiSubWindow *>(main->childWindow(QStringLiteral("frmSuporte"))->parentWidget());
        QTRY_COMPARE(sub->pos(), supportPanelPlace(main, 7700));
        // Showing and resizing can send several resize events, yet only one panel may come back.
        QCOMPARE(main->openSubWindows().size(), 1);
    }

    void resizeMovesAnOpenPanelWithoutTakingTheFront()
    {
        MDIPrincipal *main = freshMainWindow();
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTRY_VERIFY(main->childWindow(QStringLiteral("frmSuporte")));
        QPointer<QWidget> panel = main->childWindow(QStringLiteral("frmSuporte"));
        auto *working = new EditingWindow(QStringLiteral("Em uso"));
        main->addChild(working);
        // The frame that holds the front is noted before the resize, for comparison at the end.
        QMdiSubWindow *workingSub = main->mdiArea()->activeSubWindow();
        QCOMPARE(workingSub->widget(), working);

        main->showNormal();
        main->resize(700, 650);
        auto *panelSub = qobject_cast<QMdiSubWindow *>(panel->parentWidget());
        QTRY_COMPARE(panelSub->pos(), supportPanelPlace(main, 7700));
        // The same pointer means the open panel was moved, not closed and built again.
        QCOMPARE(main->childWindow(QStringLiteral("frmSuporte")), panel.data());
        QCOMPARE(main->mdiArea()->activeSubWindow(), workingSub);
    }

    void closeAllClosesEveryChildAndShowsThePanelAgain()
    {
        MDIPrincipal *main = freshMainWindow();
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QPointer<EditingWindow> first = new EditingWindow(QStringLiteral("Primeira"));
        QPointer<EditingWindow> second = new EditingWindow(QStringLiteral("Segunda"));
        main->addChild(first);
        main->addChild(second);
        // Without this wait the pointer could be null from the start, and the check that the old
        // panel is gone would prove nothing.
        QTRY_VERIFY(main->childWindow(QStringLiteral("frmSuporte")));
        QPointer<QWidget> oldPanel = main->childWindow(QStringLiteral("frmSuporte"));

        // One Yes for each EditingWindow. The support panel closes without a question, so three
        // windows give two boxes.
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Yes);
        QVERIFY(main->mnFechatudo_Click());
        QTRY_VERIFY(!first && !second && !oldPanel);
        QCOMPARE(MessageBoxes::shown().size(), 2);
        // The old panel is known to be deleted by now, so the one window left is a new panel.
        const QList<QMdiSubWindow *> left = main->openSubWindows();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first()->widget()->objectName(), QStringLiteral("frmSuporte"));
    }

    void closeAllStopsAtAWindowThatRefuses()
    {
        MDIPrincipal *main = freshMainWindow();
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QPointer<EditingWindow> older = new EditingWindow(QStringLiteral("Antiga"));
        QPointer<EditingWindow> editing = new EditingWindow(QStringLiteral("Em edição"));
        main->addChild(older);
        main->addChild(editing);

        // A single No is enough because the most recent window is asked first. Its refusal ends
        // the whole round, which is why the older one is never asked.
        MessageBoxes::answer(MsgResult::No);
        QVERIFY(!main->mnFechatudo_Click());
        QCOMPARE(editing->asked, 1);  // asked once, not again and again
        QCOMPARE(older->asked, 0);
        QVERIFY(editing->isVisible());
        QVERIFY(older->isVisible());
    }

    void closeAllLeavesTopLevelWindowsOpen()
    {
        MDIPrincipal *main = freshMainWindow();
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // Being local, the dialog is destroyed on leaving the test, before cleanup() discards its
        // parent; the parent therefore never tries to delete it.
        QDialog dialog(main);
        dialog.show();
        QVERIFY(main->mnFechatudo_Click());
        QVERIFY(dialog.isVisible());
    }

    void tiling_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::newRow("side by side") << true;
        QTest::newRow("one above the other") << false;
    }
    void tiling()
    {
        QFETCH(bool, vertical);
        MDIPrincipal *main = freshMainWindow();
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        main->mnFechatudo_Click();  // leaves the support panel only
        auto *a = new QWidget;
        auto *b = new QWidget;
        main->addChild(a);
        main->addChild(b);
        if (vertical)
            main->tileVertically();
        else
            main->tileHorizontally();
        // The support panel may take a tile of its own, so only the extent that tiling must fill
        // is compared with the area: the height side by side, the width one above the other.
        const QRect area = main->mdiArea()->viewport()->rect();
        const QRect ga = a->parentWidget()->geometry();
        const QRect gb = b->parentWidget()->geometry();
        QVERIFY(!ga.intersects(gb));
        if (vertical) {
            QCOMPARE(ga.top(), gb.top());
            QCOMPARE(ga.height(), area.height());
            // Either window may come first; only their lying apart is required.
            QVERIFY(ga.left() < gb.left() || gb.left() < ga.left());
        } else {
            QCOMPARE(ga.left(), gb.left());
            QCOMPARE(ga.width(), area.width());
        }
    }

    // A window laid out by hand keeps the size it gave itself; one with a layout gets at least its hint.
    void childWindowKeepsItsSize()
    {
        MDIPrincipal *main = freshMainWindow();
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        auto *byHand = new QWidget;
        byHand->resize(400, 250);
        auto *laidOut = new QWidget;
        auto *layout = new QVBoxLayout(laidOut);
        auto *content = new QWidget;
        content->setMinimumSize(300, 200);
        layout->addWidget(content);
        main->addChild(byHand);
        main->addChild(laidOut);
        QCOMPARE(byHand->size(), QSize(400, 250));
        // The layout adds its margins around the 300 by 200 content, so the exact size depends on
        // the style and only the lower bound is checked.
        QVERIFY(laidOut->width() >= 300 && laidOut->height() >= 200);
    }

    // "&Sair..." asks only the windows with an open addition or edit, each its own question; No keeps the
    // run and every window. With none open the run ends at once.
    void quitAsksTheWindowsBeingEdited_data()
    {
        QTest::addColumn<bool>("editOpen");
        QTest::addColumn<int>("answer");  // 0 none expected
        QTest::addColumn<bool>("ends");
        // The 0 also decides below that no answer is queued and no box is expected, so a real
        // answer in this column must not be 0.
        QTest::newRow("nothing open") << false << 0 << true;
        QTest::newRow("an edit, answered No") << true << int(MsgResult::No) << false;
        QTest::newRow("an edit, answered Yes") << true << int(MsgResult::Yes) << true;
    }
    void quitAsksTheWindowsBeingEdited()
    {
        QFETCH(bool, editOpen);
        QFETCH(int, answer);
        QFETCH(bool, ends);
        MDIPrincipal *main = freshMainWindow();
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // With editOpen true this window carries the cmdAdd button that marks an open edit;
        // browsing never has one.
        QPointer<EditingWindow> editing = new EditingWindow(QStringLiteral("Em edição"), editOpen);
        QPointer<EditingWindow> browsing = new EditingWindow(QStringLiteral("Consulta"));
        main->addChild(editing);
        main->addChild(browsing);  // the most recent, and not asked
        QAction *quit = main->menuBar()->findChild<QAction *>(QStringLiteral("mnSair"));
        QVERIFY(quit);
        QCOMPARE(quit->text(), QStringLiteral("&Sair..."));
        // The quit item stands in the menu bar itself, after all the menus, not inside one of
        // them.
        QCOMPARE(main->menuBar()->actions().last(), quit);
        if (answer)
            MessageBoxes::answer(MsgResult(answer));
        quit->trigger();
        // Quitting is recorded as a request, so the process goes on and the windows can still be
        // examined.
        QCOMPARE(Run::endRequests(), ends ? 1 : 0);
        QCOMPARE(MessageBoxes::shown().size(), answer ? 1 : 0);
        QVERIFY(browsing && browsing->isVisible());
        QCOMPARE(browsing->asked, 0);
        if (!editOpen) {
            QCOMPARE(editing->asked, 0);
        } else if (ends) {
            // After a Yes the window is deleted and its counter goes with it, so its disappearance
            // is the proof; after a No it survives and the counter can be read.
            QTRY_VERIFY(!editing);
        } else {
            QCOMPARE(editing->asked, 1);
            QVERIFY(editing->isVisible());
        }
    }

    // The close box: the window being edited is asked before any other is closed.
    void closeBoxAsksTheWindowsBeingEditedFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(MsgResult::No);
        QTest::newRow("Yes") << int(MsgResult::Yes);
    }
    void closeBoxAsksTheWindowsBeingEditedFirst()
    {
        QFETCH(int, answer);
        MDIPrincipal *main = freshMainWindow();
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QPointer<EditingWindow> editing = new EditingWindow(QStringLiteral("Em edição"), true);
        // A plain widget asks nothing, so it would be gone if it were closed before the edited
        // window had refused. Being added last, it would also come first in the order that close
        // all follows.
        QPointer<QWidget> other = new QWidget;
        main->addChild(editing);
        main->addChild(other);
        MessageBoxes::answer(MsgResult(answer));
        const bool closed = main->close();
        // One box in both cases: a window that agreed must not be asked a second time while the
        // main window goes on closing.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        if (answer == int(MsgResult::No)) {
            QVERIFY(!closed);
            QVERIFY(main->isVisible());
            QVERIFY(editing && editing->isVisible());
            QVERIFY(other && other->isVisible());
        } else {
            QVERIFY(closed);
            QTRY_VERIFY(!editing && !other);
        }
    }

    // A child window that closes itself takes its frame with it, unless its own rules keep it open.
    void aWindowClosingItselfTakesItsFrame_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("it agrees") << int(MsgResult::Yes);
        QTest::newRow("it refuses") << int(MsgResult::No);
    }
    void aWindowClosingItselfTakesItsFrame()
    {
        QFETCH(int, answer);
        MDIPrincipal *main = freshMainWindow();
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const int before = main->openSubWindows().size();
        QPointer<EditingWindow> window = new EditingWindow(QStringLiteral("Própria"));
        main->addChild(window);
        QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow *>(window->parentWidget());
        MessageBoxes::answer(MsgResult(answer));
        // The inner window is closed here, not its frame. The frame has to follow without sending
        // the window a second close event that would ask again.
        window->close();
        // A window already deleted has no counter left to read, so 1 stands in for it.
        QCOMPARE(window ? window->asked : 1, 1);  // asked once
        if (answer == int(MsgResult::Yes)) {
            QTRY_VERIFY(!frame);
            QCOMPARE(main->openSubWindows().size(), before);
        } else {
            QVERIFY(frame && frame->isVisible());
            QVERIFY(window->isVisible());
            // Its frame's close box asks it again, once.
            MessageBoxes::answer(MsgResult::Yes);
            // After a refusal the frame must still work: its own close asks once more, making two
            // boxes in all, and the Yes removes both.
            frame->close();
            QTRY_VERIFY(!frame);
            QCOMPARE(MessageBoxes::shown().size(), 2);
        }
    }

    void theProgramIconOnEveryWindow()
    {
        // Set before the windows are built, since none of them gets an icon of its own here and
        // they must all take the application's.
        Program::setApplicationIcon();
        // QIcon has no equality operator, so the icons are compared as images drawn at one size.
        const QImage icon = Program::icon().pixmap(32, 32).toImage();
        QVERIFY(!icon.isNull());
        MDIPrincipal *main = freshMainWindow();
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        auto *child = new QWidget;
        main->addChild(child);
        QDialog dialog(main);
        for (const QWidget *w : QList<const QWidget *>{main, child, child->parentWidget(), &dialog})
            QCOMPARE(w->windowIcon().pixmap(32, 32).toImage(), icon);
        // The application icon outlives this test's windows, so it is put back to none for the
        // tests that follow.
        QApplication::setWindowIcon(QIcon());
    }

    void toolbarVisibility()
    {
        MDIPrincipal *main = freshMainWindow();
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        auto *toolbar = main->findChild<QToolBar *>(QStringLiteral("ToolbarPadrao"));
        QVERIFY(toolbar);
        // isVisible() is true only when the parents are visible too, which is why the main window
        // was shown first.
        main->setToolbarVisible(false);
        QVERIFY(!toolbar->isVisible());
        main->setToolbarVisible(true);
        QVERIFY(toolbar->isVisible());
    }

    void openingDocumentsAndTheContactPage()
    {
        MDIPrincipal *main = freshMainWindow();
        main->FileExecutor(0, QStringLiteral("/pasta/guia.pdf"), QStringLiteral("Open"));
        Desktop::setSucceed(false);  // a failure of the desktop is not reported
        main->FileExecutor(0, QStringLiteral("/pasta/outro.pdf"), QStringLiteral("Open"));
        // The failed opening is recorded like the first, so the count shows that both were tried.
        QCOMPARE(Desktop::calls().size(), 2);
        QCOMPARE(Desktop::calls().at(0).target, QStringLiteral("/pasta/guia.pdf"));

        // Without the address of the contact page the operator is told so, in plain words.
        MessageBoxes::answer(MsgResult::Ok);
        main->Suporte();
        // Still two: with no address configured the desktop is not called at all, only the box is
        // shown.
        QCOMPARE(Desktop::calls().size(), 2);
        expectBox(MessageBoxes::last(), MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("O endereço de suporte não foi configurado nesta instalação.\n"
                                 "O administrador pode informá-lo em Data/talvora.ini."));

        // Stored while the same window is alive, so the next call must read the setting afresh and
        // not keep the earlier absence.
        InstallationSettings::setValue(QStringLiteral("Suporte/PaginaContato"), QStringLiteral("https://exemplo.com.br/fale-conosco"));
        main->Suporte();
        QCOMPARE(Desktop::calls().last().target, QStringLiteral("https://exemplo.com.br/fale-conosco"));
        // The setting is on disk and outlives the window, so it is removed rather than left for
        // later tests.
        QFile::remove(InstallationSettings::filePath());
    }
};

TALVORA_TEST_MAIN(TestMDIPrincipal)
#include "tst_mdiprincipal.moc"
