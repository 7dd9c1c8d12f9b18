/*
 * Drives the calendar child window through the main window's menu and checks its opening state,
 * the link from chosen day to text, select-all on entry, and reopening. Before each test init()
 * resets the seams and opens a session that supplies main; cleanup() then discards that window.
 * Tests that expect 17/12/2026 set no clock themselves, so they depend on the date in force after
 * init().
 */
#include "common/session.h"
#include "common/windowregistry.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/units.h"
#include "shell/frmcalendario.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testmain.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTableView>

using namespace talvora;
using namespace talvora::test;

class TestFrmCalendario : public QObject
{
    Q_OBJECT

    MDIPrincipal *main = nullptr;

    // Gives null when no child has that object name or it is of another type, so callers check the
    // result before using it.
    frmCalendario *openFromTheMenu()
    {
        main->menuBar()->findChild<QAction *>(QStringLiteral("mnUtil_6"))->trigger();
        return qobject_cast<frmCalendario *>(main->childWindow(QStringLiteral("frmCalendario")));
    }

private slots:
    void init()
    {
        resetSeams();
        Database::setConnectionString(QString());
        // A failure here makes Qt Test skip the test function, so no test runs with an unset main.
        QVERIFY(openSession(main));
    }

    void cleanup() { WindowRegistry::discardMainWindow(); }

    // At 96 dpi a pixel is 15 twips, so the expected size is 358 × 316 pixels.
    void opensOnTodayAsAFixedChildWindow()
    {
        frmCalendario *calendar = openFromTheMenu();
        QVERIFY(calendar);
        QCOMPARE(calendar->windowTitle(), QStringLiteral("Calendário"));
        QCOMPARE(calendar->Calendar1->selectedDate(), QDate(2026, 12, 17));
        QCOMPARE(calendar->Text1->text(), QStringLiteral("17/12/2026"));
        QCOMPARE(calendar->Label1->text(), QStringLiteral("Data Abreviada:"));

        // Fixed frame: inner area 5370 × 4740 twips, no minimize or maximize button.
        QCOMPARE(calendar->size(), QSize(twipsToPixels(5370, 96), twipsToPixels(4740, 96)));
        // The MDI area wraps the calendar, so the buttons and size limits belong to its parent.
        auto *sub = qobject_cast<QMdiSubWindow *>(calendar->parentWidget());
        QVERIFY(sub);
        QVERIFY(!(sub->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(sub->minimumSize(), sub->maximumSize());
    }

    void choosingADayChangesTheText()
    {
        frmCalendario *calendar = openFromTheMenu();
        QVERIFY(calendar);
        // QCalendarWidget handles day navigation in an inner table view, so the keys go there.
        auto *days = calendar->Calendar1->findChild<QTableView *>();
        QVERIFY(days);
        days->setFocus();
        QTest::keyClick(days, Qt::Key_Right);
        QCOMPARE(calendar->Text1->text(), QStringLiteral("18/12/2026"));
        QTest::keyClick(days, Qt::Key_Down);  // a week later
        QCOMPARE(calendar->Text1->text(), QStringLiteral("25/12/2026"));
        // Set from code, across a year end: the text must follow the selection, not just key
        // presses.
        calendar->Calendar1->setSelectedDate(QDate(2027, 1, 5));
        QCOMPARE(calendar->Text1->text(), QStringLiteral("05/01/2027"));
    }

    void textSelectsAllWhenEntered()
    {
        frmCalendario *calendar = openFromTheMenu();
        QVERIFY(calendar);
        main->activateWindow();
        // Focus moves only take effect in an active window.
        QVERIFY(QTest::qWaitForWindowActive(main));
        calendar->Calendar1->setFocus();
        // Starts with nothing selected, so a selection seen later can only come from entering the
        // box.
        calendar->Text1->deselect();
        QTest::keyClick(calendar->Calendar1, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), calendar->Text1);
        QTRY_COMPARE(calendar->Text1->selectedText(), QStringLiteral("17/12/2026"));

        // A click into the box selects it all too, after the press that placed the cursor.
        calendar->Calendar1->setFocus();
        calendar->Text1->deselect();
        QTest::mouseClick(calendar->Text1, Qt::LeftButton, {}, QPoint(5, calendar->Text1->height() / 2));
        QTRY_COMPARE(calendar->Text1->selectedText(), QStringLiteral("17/12/2026"));
    }

    void reopenedItStartsOnTodayAgain()
    {
        frmCalendario *calendar = openFromTheMenu();
        QVERIFY(calendar);
        calendar->Calendar1->setSelectedDate(QDate(2027, 3, 1));
        // Chosen again while open: the same window, as it is.
        QCOMPARE(openFromTheMenu(), calendar);
        QCOMPARE(calendar->Text1->text(), QStringLiteral("01/03/2027"));

        // Becomes null once the window is destroyed, whereas calendar dangles until reassigned
        // below.
        QPointer<QWidget> closed = calendar;
        calendar->parentWidget()->close();
        QTRY_VERIFY(!closed);  // released when closed
        // Differs from both earlier dates, so neither a kept selection nor a remembered today
        // could pass.
        Clock::setFixed(QDateTime(QDate(2027, 2, 28), QTime(8, 0)));
        calendar = openFromTheMenu();
        QVERIFY(calendar);
        QCOMPARE(calendar->Calendar1->selectedDate(), QDate(2027, 2, 28));
        QCOMPARE(calendar->Text1->text(), QStringLiteral("28/02/2027"));
    }
};

// The Q_OBJECT class lives in a .cpp, so its moc output must be included after it.
TALVORA_TEST_MAIN(TestFrmCalendario)
#include "tst_frmcalendario.moc"
