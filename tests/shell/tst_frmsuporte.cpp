/*
 * These tests drive the technical support panel inside a real main window and check its place, its
 * frame and its links. Each test starts from an open session with no installation settings file. A
 * test gets the panel through openPanel(), clicks its labels, and reads what reached the recorded
 * desktop calls and message boxes instead of a real browser or dialog. The link tests write the
 * addresses first, while the tests without addresses rely on the file being absent.
 */
#include "common/windowregistry.h"
#include "platform/installationsettings.h"
#include "platform/units.h"
#include "shell/frmsuporte.h"
#include "shell/mdiprincipal.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testmain.h"

#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>

using namespace talvora;
using namespace talvora::test;

namespace {

// The percent escapes (%C3%A1 is the UTF-8 form of á) let links() show that the address reaches
// the desktop character for character, neither decoded nor escaped again.
const QString Chat = QStringLiteral("https://api.exemplo.com/send?phone=5511999990000&text=Ol%C3%A1,%20pode%20me%20ajudar?");
const QString Tutorial = QStringLiteral("https://www.exemplo.com.br/softwares/sistema-medicina-do-trabalho.html");

} // namespace

// The main pointer is filled by openSession() before each test and its window is discarded by the
// registry afterwards, so it is usable only between init() and cleanup().
class TestFrmSuporte : public QObject
{
    Q_OBJECT

    MDIPrincipal *main = nullptr;

    // The cast gives null when showChild() returns nothing or a window of another class.
    frmSuporte *openPanel()
    {
        return qobject_cast<frmSuporte *>(main->showChild(QStringLiteral("frmSuporte")));
    }

private slots:
    void init()
    {
        resetSeams();
        // The settings file outlives a test, so addresses stored by links() would otherwise still
        // be there for the tests that need none.
        QFile::remove(InstallationSettings::filePath());
        QVERIFY(openSession(main));
    }

    void cleanup() { WindowRegistry::discardMainWindow(); }

    void placedAtLoadNearTheCorner()
    {
        // The panel that loads with the session is closed and seen to be gone first, so that
        // openPanel() below has to build a new one.
        QTRY_VERIFY(main->childWindow(QStringLiteral("frmSuporte")));
        main->childWindow(QStringLiteral("frmSuporte"))->parentWidget()->close();
        QTRY_VERIFY(!main->childWindow(QStringLiteral("frmSuporte")));

        frmSuporte *panel = openPanel();
        QVERIFY(panel);
        QCOMPARE(panel->windowTitle(), QStringLiteral("Suporte Técnico"));
        const int dpi = panel->logicalDpiX();
        // A twip is 1/1440 inch: at 96 dpi 15 twips make a pixel, so the panel is 301 by 177
        // pixels.
        QCOMPARE(panel->size(), QSize(twipsToPixels(4515, dpi), twipsToPixels(2655, dpi)));
        const QSize outer = main->frameGeometry().size();
        // At 96 dpi 7800 twips are 520 pixels, so a frame 1000 wide puts the panel at x = 480; one
        // narrower than 520 is held at 0.
        QTRY_COMPARE(panel->parentWidget()->pos(), QPoint(qMax(0, outer.width() - twipsToPixels(7800, dpi)),
                                                          qMax(0, outer.height() - twipsToPixels(5000, dpi))));
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Precisa de ajuda?"));
        QVERIFY(panel->findChild<QLabel *>(QStringLiteral("Label1"))->font().bold());
        auto *sub = qobject_cast<QMdiSubWindow *>(panel->parentWidget());
        QVERIFY(!(sub->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));

        // Shown again while open: the same panel comes to the front.
        QCOMPARE(openPanel(), panel);
        QCOMPARE(main->openSubWindows().size(), 1);
    }

    void links_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("hand");
        QTest::newRow("chat icon") << "Image1" << Chat << false;
        QTest::newRow("chat text") << "Label2" << Chat << true;
        QTest::newRow("tutorial icon") << "Image2" << Tutorial << false;
        QTest::newRow("tutorial text") << "Label3" << Tutorial << true;
    }
    void links()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, address);
        QFETCH(bool, hand);
        InstallationSettings::setValue(QString::fromLatin1(frmSuporte::ChatKey), Chat);
        InstallationSettings::setValue(QString::fromLatin1(frmSuporte::TutorialKey), Tutorial);
        frmSuporte *panel = openPanel();
        auto *label = panel->findChild<QLabel *>(clicked);
        QVERIFY(label);
        QCOMPARE(label->cursor().shape() == Qt::PointingHandCursor, hand);
        Desktop::setSucceed(false);  // no browser: nothing is said
        QTest::mouseClick(label, Qt::LeftButton);
        // The count comes before first(), which needs a list that is not empty.
        QCOMPARE(Desktop::calls().size(), 1);
        QCOMPARE(Desktop::calls().first().target, address);
        QVERIFY(MessageBoxes::shown().isEmpty());
    }

    void anAddressNotConfiguredIsSaid_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::newRow("chat") << "Label2";
        QTest::newRow("chat icon") << "Image1";
        QTest::newRow("tutorial") << "Label3";
    }
    void anAddressNotConfiguredIsSaid()
    {
        QFETCH(QString, clicked);
        const QString notSet = QStringLiteral("O endereço de suporte não foi configurado nesta instalação.\n"
                                              "O administrador pode informá-lo em Data/talvora.ini.");
        frmSuporte *panel = openPanel();
        auto *label = panel->findChild<QLabel *>(clicked);
        QCOMPARE(label->toolTip(), notSet);
        // The answer is queued before the click because the box is raised and answered while the
        // click is handled.
        MessageBoxes::answer(MsgResult::Ok);
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(Desktop::calls().isEmpty());
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(MessageBoxes::last(), MsgIcon::Information, QStringLiteral("Atenção!"), notSet);
    }
};

TALVORA_TEST_MAIN(TestFrmSuporte)
#include "tst_frmsuporte.moc"
