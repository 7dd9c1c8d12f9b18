// Where child windows open on a clinic's monitors: whatever place a window is given (the child area's own
// choice beside the windows already open, a window's own formula), it lies wholly inside the child area, and
// one larger than the area starts at its top left corner.

#include "common/session.h"
#include "common/windowregistry.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "support/offscreenscreens.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QMdiSubWindow>
#include <QScreen>
#include <QWindow>

using namespace talvora;
using namespace talvora::test;

namespace {

QMdiSubWindow *frameOf(QWidget *window)
{
    return window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr;
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

class TestChildPlacement : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;

    // The session's main window, maximized on the named screen.
    bool openOn(const QString &screenName)
    {
        QScreen *screen = nullptr;
        for (QScreen *s : QGuiApplication::screens())
            if (s->name() == screenName)
                screen = s;
        if (!screen)
            return false;
        WindowRegistry::discardMainWindow();
        m_main = dynamic_cast<MDIPrincipal *>(WindowRegistry::mainWindow());
        if (!m_main)
            return false;
        m_main->winId();
        m_main->windowHandle()->setScreen(screen);
        m_main->showSession();
        if (!QTest::qWaitForWindowExposed(m_main))
            return false;
        settle();
        return m_main->screen() == screen && screen->geometry().contains(m_main->geometry());
    }

    QRect area() const { return QRect(QPoint(0, 0), m_main->mdiArea()->viewport()->size()); }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        Fixture::buildWorld();
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
    }

    void cleanup()
    {
        closeSession();
        m_main = nullptr;
        Session::instance().clear();
    }

    void screens_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("1920 x 1080") << "FullHD";
        QTest::newRow("1366 x 768") << "HD";
    }

    // The employee browser opened after the windows a receptionist has open by mid-morning: the child area
    // would put it beside them, past the right edge. It lies inside the area, and so does every other.
    void employeeBrowserAfterOtherWindows_data() { screens_data(); }
    void employeeBrowserAfterOtherWindows()
    {
        QFETCH(QString, screen);
        QVERIFY(openOn(screen));
        // The cash book and the calendar take the places the area gives them, at the top left; the others
        // place themselves about the middle.
        for (const char *name : {"frmCaixa", "frmCalendario", "frmClientes", "frmFuncionarios", "frmMedicos", "frmEmpresas",
                                 "frmASO", "frmAudiometria"}) {
            QVERIFY2(MenuCommands::openWindow(QString::fromLatin1(name), MenuCommands::Show::Focus), name);
            settle();
        }
        QWidget *browser = MenuCommands::openWindow(QStringLiteral("frmFuncionarios_Pesquisar"), MenuCommands::Show::Focus);
        QVERIFY(browser);
        settle();
        QMdiSubWindow *frame = frameOf(browser);
        QVERIFY(frame);
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), frame);
        QVERIFY2(area().contains(frame->geometry()), qPrintable(describe(frame->geometry()) + " in " + describe(area())));
        for (QMdiSubWindow *sub : m_main->openSubWindows())
            QVERIFY2(area().contains(sub->geometry()),
                     qPrintable(sub->widget()->objectName() + ": " + describe(sub->geometry()) + " in " + describe(area())));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // A window larger than the area cannot lie inside it: it starts at the area's top left corner, so that
    // its title bar and close button can be reached.
    void largerThanTheArea_data() { screens_data(); }
    void largerThanTheArea()
    {
        QFETCH(QString, screen);
        QVERIFY(openOn(screen));
        QVERIFY(MenuCommands::openWindow(QStringLiteral("frmClientes"), MenuCommands::Show::Focus));
        settle();
        auto *big = new QWidget;
        big->setWindowTitle(QStringLiteral("Grande"));
        big->setFixedSize(area().size() + QSize(120, 80));
        m_main->addChild(big);
        settle();
        QCOMPARE(frameOf(big)->pos(), QPoint(0, 0));
    }
};

TALVORA_TEST_MAIN_ON_SCREENS(TestChildPlacement,
                             R"([{"name": "FullHD", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96,
                                  "logicalBaseDpi": 96, "dpr": 1},
                                 {"name": "HD", "x": 1920, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96,
                                  "logicalBaseDpi": 96, "dpr": 1}])")
#include "tst_childplacement.moc"
