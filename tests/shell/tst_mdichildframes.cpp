#include "common/session.h"
#include "common/windowregistry.h"
#include "platform/database.h"
#include "platform/units.h"
#include "shell/mdiprincipal.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QMdiSubWindow>
#include <QStyle>

using namespace talvora;
using namespace talvora::test;

namespace {

QMdiSubWindow *frameOf(QWidget *window)
{
    return window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr;
}

// Normal, with its title bar above the window, wholly inside the child area, and offering no maximize.
void verifyFramed(MDIPrincipal *main, QWidget *window)
{
    QMdiSubWindow *sub = frameOf(window);
    QVERIFY(sub);
    QVERIFY(sub->isVisible());
    QVERIFY(!sub->isMaximized());
    QVERIFY2(window->y() >= sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub),
             "the frame shows no title bar");
    QCOMPARE(sub->windowTitle(), window->windowTitle());
    QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(sub->windowFlags() & Qt::WindowCloseButtonHint);
    const QRect area(QPoint(0, 0), main->mdiArea()->viewport()->size());
    QVERIFY2(area.contains(sub->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(sub->x()).arg(sub->y())
                                                             .arg(sub->width()).arg(sub->height())));
}

} // namespace

class TestMDIChildFrames : public QObject
{
    Q_OBJECT

    MDIPrincipal *main = nullptr;

    // The XML manager, maximized as it opens; null when it did not open maximized.
    QWidget *openXmlManagerMaximized()
    {
        QWidget *manager = main->showChild(QStringLiteral("frmGerenciadorXML"));
        return manager && QTest::qWaitFor([&] { return frameOf(manager)->isMaximized(); }, 2000) ? manager : nullptr;
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLINICA"));
        QVERIFY(openSession(main));
        main->resize(1366, 740);
        QTRY_VERIFY(main->childWindow(QStringLiteral("frmSuporte")));
    }

    void cleanup()
    {
        closeSession();
        Session::instance().clear();
    }

    // The XML manager opens maximized. After it closes, the window that takes the front and every window
    // opened then would be maximized by the child area: one of fixed size opens normal, framed, placed.
    void fixedWindowAfterAMaximizedOne_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("managerClosed");
        QTest::newRow("audiometry after the manager closed") << "frmAudiometria" << true;
        QTest::newRow("audiometry over the open manager") << "frmAudiometria" << false;
        QTest::newRow("set-up wizard after the manager closed") << "frmCadastro_Inicial" << true;
    }
    void fixedWindowAfterAMaximizedOne()
    {
        QFETCH(QString, className);
        QFETCH(bool, managerClosed);
        QPointer<QWidget> manager = openXmlManagerMaximized();
        QVERIFY(manager);
        if (managerClosed) {
            QVERIFY(frameOf(manager)->close());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!manager);
            // The support panel took the front; it keeps its frame and its corner.
            QWidget *panel = main->childWindow(QStringLiteral("frmSuporte"));
            verifyFramed(main, panel);
        }

        QWidget *window = main->showChild(className);
        QVERIFY(window);
        QTest::qWait(50);
        verifyFramed(main, window);
        QCOMPARE(main->mdiArea()->activeSubWindow(), frameOf(window));
        if (className == QLatin1String("frmCadastro_Inicial")) {
            // Its own place: 1000 twips from the left and the top of the child area.
            const int offset = twipsToPixels(1000, window->logicalDpiX());
            QCOMPARE(frameOf(window)->pos(), QPoint(offset, offset));
        }
        if (!managerClosed)
            QVERIFY(frameOf(manager)->isMaximized());  // the window that can grow stays as it was
    }

    // A window that can grow keeps the child area's rule: opened after a maximized one, it is maximized.
    void resizableWindowFollowsTheMaximizedOne()
    {
        QWidget *manager = openXmlManagerMaximized();
        QVERIFY(manager);
        auto *other = new QWidget;
        other->setWindowTitle(QStringLiteral("Outra"));
        other->resize(300, 200);
        main->addChild(other);
        QTRY_VERIFY(frameOf(other)->isMaximized());
        QVERIFY(frameOf(other)->windowFlags() & Qt::WindowMaximizeButtonHint);
    }

    // Asking a fixed window to maximize (its menu, a double click on its title) leaves it as it is.
    void fixedWindowRefusesToMaximize()
    {
        QWidget *window = main->showChild(QStringLiteral("frmAudiometria"));
        QVERIFY(window);
        const QRect before = frameOf(window)->geometry();
        frameOf(window)->showMaximized();
        verifyFramed(main, window);
        QCOMPARE(frameOf(window)->geometry(), before);
    }
};

TALVORA_TEST_MAIN(TestMDIChildFrames)
#include "tst_mdichildframes.moc"
