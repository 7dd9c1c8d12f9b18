// The cash-book window driven offscreen in a session: how it opens, the month list, the refreshes and their
// date messages, deleting and settling entries, the company filter, its least size, the navigation buttons
// while it is active, and the hand-off to the certificate window.

#include "common/activation.h"
#include "common/boundchooser.h"
#include "common/navigation.h"
#include "common/recordset.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "common/windowcalls.h"
#include "common/windowregistry.h"
#include "finance/frmcaixa.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/units.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/toolbarpadrao.h"

#include "finance/cashfixture.h"
#include "support/faults.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

using namespace talvora;
using namespace talvora::test;
using namespace talvora::test::cashbook;

namespace {

// Each case drives the real widgets of a main window and compares the grid, the recorded message
// boxes and the stored ASO rows. init() resets the shared state, starts the session and builds the
// database; the case then adds its entries and calls openWindow(), which leaves the main window in
// m_main and the cash book in m_form, and cleanup() closes the session again. Entries go in before
// the window opens, because opening already fills the grid. Replies to message boxes are queued
// with MessageBoxes::answer before the action that raises them, and the boxes are then read back
// by index in the order shown.
const QString Notice = QStringLiteral("Esta função ainda não está disponível!");
const QString Attention = QStringLiteral("Atenção!");

// Stands in for the certificate window: records the hand-off it finds at each activation and takes it, as
// the certificate window does while browsing.
class AsoStandIn : public QWidget
{
public:
    // Static because the window is built by a registered factory, so a case has no instance at
    // hand to ask. It outlives the window, which is why init() clears it.
    static inline QStringList seen;

    AsoStandIn()
    {
        // The value is recorded before it is cleared, so an activation with nothing handed over
        // still leaves a trace, an empty string. doubleClickHandOff() ends with "00012" and "" for
        // that reason.
        new ActivationWatcher(this, [] {
            seen << SearchHandoff::RetornoPesquisa1;
            SearchHandoff::RetornoPesquisa1.clear();
        });
    }
};

// Runs the pending events, then the deferred deletions. The second call is needed because
// processEvents() called outside an event loop leaves DeferredDelete events waiting, and a closed
// window would then still exist when a case checks that its pointer has gone null.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An open entry has no payment date, and toDate() turns that into an invalid date, so a comparison
// with QDate() reads as "still open".
QDate paymentOf(int id)
{
    const QVariantMap row = Fixture::storedRow(QStringLiteral("ASO"), {{QStringLiteral("id"), id}});
    return row.value(QStringLiteral("data_pagamento")).toDate();
}

bool asoExists(int id)
{
    return Fixture::rowExists(QStringLiteral("ASO"), {{QStringLiteral("id"), id}});
}

} // namespace

// Qt Test runs the private slots in their order of declaration, with init() and cleanup() around
// every data row. The engines added in initTestCase_data() are global data, so each case runs once
// per engine and, where it has a _data function, once per row of it as well.
class TestFrmCaixa : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // Turns null by itself when the window is deleted, which navigation() uses to see that closing
    // really destroyed it.
    QPointer<frmCaixa> m_form;

    // Today (17/12/2026) holds 11, open, and 12, paid on 16/12; December's other entries lie around them.
    void addToday()
    {
        // These entries lie outside today, so a fill for today that shows more than 00011 and
        // 00012 has ignored its period.
        addDecember();
        // The invalid QDate is the payment date and marks the entry as open. The amounts 80.0 and
        // 20.0 differ so that a total tells which of the two entries was counted: 80,00 means
        // 00011 alone.
        addAso(11, dec(17), QDate(), 1, QStringLiteral("ALFA"), QStringLiteral("GABRIEL"), 80.0, 0, CnpjAlfa);
        addAso(12, dec(17), dec(16), 2, QStringLiteral("BETA"), QStringLiteral("HELENA"), 20.0, 4, CnpjBeta);
    }

    // Returns null when the session does not open or the window is not a frmCaixa, so callers wrap
    // it in QVERIFY and stop there instead of using a null m_form.
    frmCaixa *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmCaixa *>(MenuCommands::openWindow(QStringLiteral("frmCaixa"), MenuCommands::Show::Focus));
        // Lets the events posted by the opening run first, so that they do not arrive in the
        // middle of the case's own steps.
        settle();
        return m_form;
    }

    // QApplication::focusWidget() names a widget only while a window of the program is active, so
    // cases that type keys or check the focus wait for the activation here.
    bool focusWindow()
    {
        m_main->activateWindow();
        return QTest::qWaitForWindowActive(m_main);
    }

    // Row 0 is the header and the last row the total line, so the loop leaves both out. With two
    // entries Rows() is 4 and rows 1 and 2 are read; with the single unread row Rows() is 2 and
    // the list is empty.
    QStringList numbers() const
    {
        QStringList n;
        for (int r = 1; r < m_form->Rows() - 1; ++r)
            n << m_form->TextMatrix(r, 1);
        return n;
    }

    // The grid row that shows entry `number`; 0 when none does.
    int rowOf(const QString &number) const
    {
        for (int r = 1; r < m_form->Rows(); ++r)
            if (m_form->TextMatrix(r, 1) == number)
                return r;
        return 0;
    }

    // One button stands for the whole navigation group.
    bool navigationOn() const { return m_main->toolbarPadrao()->button(QStringLiteral("Primeiro"))->isEnabled(); }

    // A window shown in an MDI area has its QMdiSubWindow as parent. The cast gives null for a
    // widget that has none.
    QMdiSubWindow *frameOf(QWidget *w) const { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        // The list is static, so without this the hand-offs of an earlier run would be counted in
        // the next one.
        AsoStandIn::seen.clear();
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        // The name is registered with an empty factory, so there is nothing to build the
        // certificate window with. doubleClickHandOff() starts from this state to see the notice,
        // then registers a real factory.
        WindowRegistry::registerWindow(QStringLiteral("frmASO"), WindowRegistry::Factory());
        // A plain widget that serves to take the activation away from the cash book.
        WindowRegistry::registerWindow(QStringLiteral("frmOutra"), []() -> QWidget * { return new QWidget; });
    }

    void cleanup()
    {
        closeSession();
        // m_main is a raw pointer and does not turn null with the window as m_form does, so it is
        // reset by hand once the session is closed.
        m_main = nullptr;
        SearchHandoff::reset();
    }

    // The reports menu and the toolbar open it on today, every situation and company, by payment date.
    void opensWithItsDefaults()
    {
        addToday();
        QVERIFY(openSession(m_main));
        QVERIFY(MenuCommands::run(QStringLiteral("mnRelExames")));
        // The menu command reports just success, so the window is fetched from the main window by
        // name.
        m_form = qobject_cast<frmCaixa *>(m_main->childWindow(QStringLiteral("frmCaixa")));
        QVERIFY(m_form);
        settle();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Movimento..."));
        QCOMPARE(m_form->mebInicio()->text(), QStringLiteral("17/12/2026"));
        QCOMPARE(m_form->mebFim()->text(), QStringLiteral("17/12/2026"));
        QCOMPARE(m_form->cmbOrdem()->currentText(), QStringLiteral("Pagamento"));
        QCOMPARE(m_form->cmbSit()->currentText(), QStringLiteral("Todos..."));
        // An index of -1 means that no company is chosen, which the fill takes as every company:
        // both ALFA's and BETA's entries are listed below.
        QCOMPARE(m_form->cmbCad()->currentIndex(), -1);
        QVERIFY(m_form->cmbCad()->isEnabled());
        QCOMPARE(m_form->cmbCad()->rowCount(), 2);
        QCOMPARE(m_form->cmbCad()->itemText(0), QStringLiteral("ALFA LTDA"));
        // In payment order the open entry 00011 comes before 00012, paid on 16/12.
        QCOMPARE(numbers(), (QStringList{"00011", "00012"}));
        // The asterisk marks the column the grid is sorted by. It moves with the order, as
        // refreshTriggers() sees on "Empresa*".
        QCOMPARE(m_form->TextMatrix(0, 3), QStringLiteral("Data Pagto*"));
        // A fill leaves the first entry selected. settleOpenEntryFromADateBox() depends on it,
        // since it presses F3 without choosing a row.
        QCOMPARE(m_form->Row(), 1);
        QVERIFY(!m_form->Check2()->isChecked());
        QVERIFY(m_form->Check3()->isChecked());
        QCOMPARE(m_form->gridLineColor(), QColor(128, 128, 128));
        // Seven months: the current one at index 3, with three before it and three after it.
        QCOMPARE(m_form->listMeses()->count(), 7);
        QCOMPARE(m_form->listMeses()->currentIndex(), -1);
        const QStringList captions{"Nova (F1)", "Excluir (F2)", "Baixa (F3)", "Recibo (F4)", "Imprimir (F5)"};
        const QStringList keys{"Novo", "Excluir", "Baixa", "Recibo", "Imprimir"};
        // The toolbar buttons count from 1 and the lists from 0, hence the i - 1.
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(m_form->toolbarButton(i)->text(), captions.at(i - 1));
            QCOMPARE(m_form->toolbarButton(i)->data().toString(), keys.at(i - 1));
        }
        QCOMPARE(m_form->toolbarButton(3)->toolTip(),
                 QStringLiteral("Efetuar Baixa/Quitação da Receita ou Despesa selecionada..."));
        QVERIFY(!navigationOn());

        // "Mostrar Grid" unticked hides the lines in white.
        m_form->Check3()->click();
        QCOMPARE(m_form->gridLineColor(), QColor(255, 255, 255));
        m_form->Check3()->click();
        QCOMPARE(m_form->gridLineColor(), QColor(128, 128, 128));

        // The toolbar's "Caixa" brings the same window to the front.
        m_main->toolbarPadrao()->ToolbarPadrao_ButtonClick(QStringLiteral("Caixa"));
        // Comparing the pointers shows that the existing window was reused and that no second one
        // took its name.
        QCOMPARE(m_main->childWindow(QStringLiteral("frmCaixa")), m_form.data());
    }

    void monthList_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // Seen from December the list must carry the year over: index 3 is dez/2026 and index 4,
        // the one chosen, is jan/2027, which gives 01/01/2027 to 31/01/2027.
        QTest::newRow("turn of the year") << QDate(2026, 12, 17)
                                          << QStringList{"set/2026", "out/2026", "nov/2026", "dez/2026", "jan/2027",
                                                         "fev/2027", "mar/2027"}
                                          << 4 << "01/01/2027" << "31/01/2027";
        // 2028 is a leap year, so index 4, fev/2028, must end on the 29th. The first three items
        // also step back into 2027.
        QTest::newRow("leap February") << QDate(2028, 1, 10)
                                       << QStringList{"out/2027", "nov/2027", "dez/2027", "jan/2028", "fev/2028",
                                                      "mar/2028", "abr/2028"}
                                       << 4 << "01/02/2028" << "29/02/2028";
        // Today is the 31st, a day that fev, abr and jun do not have. The list must still name
        // every month once, and index 0, fev/2027, must end on the 28th.
        QTest::newRow("common February") << QDate(2027, 5, 31)
                                         << QStringList{"fev/2027", "mar/2027", "abr/2027", "mai/2027", "jun/2027",
                                                        "jul/2027", "ago/2027"}
                                         << 0 << "01/02/2027" << "28/02/2027";
        // The same day and list, with index 4, jun/2027, chosen for a month of thirty days.
        QTest::newRow("thirty days") << QDate(2027, 5, 31)
                                     << QStringList{"fev/2027", "mar/2027", "abr/2027", "mai/2027", "jun/2027",
                                                    "jul/2027", "ago/2027"}
                                     << 4 << "01/06/2027" << "30/06/2027";
    }

    void monthList()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, items);
        QFETCH(int, chosen);
        QFETCH(QString, start);
        QFETCH(QString, end);
        // The clock is set before the window opens, because the list is built around the current
        // month at that moment.
        Clock::setFixed(QDateTime(today, QTime(9, 0)));
        QVERIFY(openWindow());
        QStringList shown;
        for (int i = 0; i < m_form->listMeses()->count(); ++i)
            shown << m_form->listMeses()->itemText(i);
        QCOMPARE(shown, items);
        QCOMPARE(frmCaixa::monthItems(today), items);

        m_form->listMeses()->setCurrentIndex(chosen);
        // QComboBox emits activated() for a choice made by the user and not for setCurrentIndex(),
        // so the signal is sent by hand to act as the click.
        emit m_form->listMeses()->activated(chosen);
        QCOMPARE(m_form->mebInicio()->text(), start);
        QCOMPARE(m_form->mebFim()->text(), end);
        // The boxes hold text while datReceber() holds the dates the fill used, so these two lines
        // show that choosing a month also refreshed the grid for that period.
        QCOMPARE(m_form->datReceber()->start, QDate::fromString(start, QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(m_form->datReceber()->end, QDate::fromString(end, QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // The triggers fall into two groups. "Atualizar..." and the activation give the untitled "Data
    // inválida!" and move the focus to the wrong box; the others name the wrong date under
    // "Atenção!", and for some of them a wrong start date leaves the focus where it was.
    void invalidDate_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("startInvalid");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("titled");   // information icon and "Atenção!", or neither
        QTest::addColumn<QString>("focus"); // the box that has the focus afterwards, "" when unchanged

        const QString invalid = QStringLiteral("Data inválida!");
        // Compared letter by letter with the window's message, so the spelling here has to follow
        // the window's.
        const QString inicial = QStringLiteral("Você precisa prencher a data inicial!");
        const QString final = QStringLiteral("Você precisa prencher a data final!");
        QTest::newRow("Atualizar, start") << "atualizar" << true << invalid << false << "mebInicio";
        QTest::newRow("Atualizar, end") << "atualizar" << false << invalid << false << "mebFim";
        QTest::newRow("activation, start") << "activation" << true << invalid << false << "mebInicio";
        QTest::newRow("activation, end") << "activation" << false << invalid << false << "mebFim";
        QTest::newRow("company, start") << "company" << true << inicial << true << "mebInicio";
        QTest::newRow("company, end") << "company" << false << final << true << "mebFim";
        QTest::newRow("Todas Empresas, start") << "todas" << true << inicial << true << "mebInicio";
        QTest::newRow("situation, start") << "situation" << true << inicial << true << "";
        QTest::newRow("situation, end") << "situation" << false << final << true << "mebFim";
        QTest::newRow("sort, start") << "sort" << true << inicial << true << "";
        QTest::newRow("Enter, start") << "enter" << true << inicial << true << "";
        QTest::newRow("Enter, end") << "enter" << false << final << true << "mebFim";
    }

    // An invalid date stops the refresh with its message; the grid stays as it was.
    void invalidDate()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, startInvalid);
        QFETCH(QString, text);
        QFETCH(bool, titled);
        QFETCH(QString, focus);
        addToday();
        QVERIFY(openWindow());
        // Without an active window the focus comparison at the end would have nothing to read.
        QVERIFY(focusWindow());
        QLineEdit *bad = startInvalid ? m_form->mebInicio() : m_form->mebFim();
        // The text has the shape of a date, but February has no 31st day, so the check must look
        // at the calendar and not just at the format.
        bad->setText(QStringLiteral("31/02/2026"));
        // Puts the focus on a known control that is neither date box, so that an unchanged focus
        // can be told from one moved to a box.
        m_form->Command1()->setFocus();
        const QStringList before = numbers();
        // A fill resets the model, so counting modelReset from here on shows whether the trigger
        // got as far as a fill.
        QSignalSpy fills(m_form->gridModel(), &QAbstractItemModel::modelReset);

        MessageBoxes::answer(MsgResult::Ok);
        if (trigger == QLatin1String("atualizar")) {
            QTest::mouseClick(m_form->Command1(), Qt::LeftButton);
        } else if (trigger == QLatin1String("activation")) {
            // The cash book is already active, so it has to lose the activation to another window
            // before giving it back counts as a new one.
            QVERIFY(MenuCommands::openWindow(QStringLiteral("frmOutra"), MenuCommands::Show::Focus));
            WindowCalls::giveFocus(m_form);
        } else if (trigger == QLatin1String("company")) {
            m_form->cmbCad()->setBoundValue(2);
        } else if (trigger == QLatin1String("todas")) {
            m_form->Check2()->click();
        } else if (trigger == QLatin1String("situation")) {
            m_form->cmbSit()->setCurrentIndex(0);
        } else if (trigger == QLatin1String("sort")) {
            m_form->cmbOrdem()->setCurrentIndex(0);
        } else if (trigger == QLatin1String("enter")) {
            // Here the key must go to the wrong box itself, so the focus leaves Command1 first.
            bad->setFocus();
            QTest::keyClick(bad, Qt::Key_Return);
            if (startInvalid)
                focus = QStringLiteral("mebInicio");  // where the Enter was typed
        }
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, titled ? MsgIcon::Information : MsgIcon::None, titled ? Attention : QString(), text);
        QCOMPARE(fills.size(), 0);
        QCOMPARE(numbers(), before);
        // An empty column stands for Command1, which had the focus before the trigger. On the
        // Enter rows the name is filled in by now: mebInicio from the branch above, mebFim from
        // the data.
        const QString expectedFocus = focus.isEmpty() ? QStringLiteral("Command1") : focus;
        if (trigger != QLatin1String("enter") || !focus.isEmpty())
            QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), expectedFocus);
    }

    // The activation's "Data inválida!" comes once per activation: not again while the window is not left.
    void activationMessageOnce()
    {
        addToday();
        QVERIFY(openWindow());
        m_form->mebFim()->setText(QString());
        MessageBoxes::answer(MsgResult::Ok);
        // Two activations are signalled without the window being left between them; the single
        // reply queued matches the single message expected.
        m_form->Form_Activate();
        m_form->Form_Activate();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        // Left for another window and come back to: a new activation, a new message.
        QVERIFY(MenuCommands::openWindow(QStringLiteral("frmOutra"), MenuCommands::Show::Focus));
        MessageBoxes::answer(MsgResult::Ok);
        WindowCalls::giveFocus(m_form);
        QCOMPARE(MessageBoxes::shown().size(), 2);
        expectBox(1, MsgIcon::None, QString(), QStringLiteral("Data inválida!"));
    }

    // Each refresh trigger with valid dates fills again, by the lists as they stand.
    void refreshTriggers()
    {
        addToday();
        QVERIFY(openWindow());
        m_form->mebInicio()->setText(QStringLiteral("01/12/2026"));
        m_form->mebFim()->setText(QStringLiteral("31/12/2026"));
        // Key_Enter is the key of the numeric pad; invalidDate() covers Key_Return, so both keys
        // are seen to refresh.
        QTest::keyClick(m_form->mebFim(), Qt::Key_Enter);
        QCOMPARE(numbers().size(), 8);
        m_form->cmbSit()->setCurrentIndex(0);
        // Index 0 keeps the open entries, four of the month's eight. None of them has a payment
        // date, and they come out by number.
        QCOMPARE(numbers(), (QStringList{"00001", "00003", "00010", "00011"}));
        m_form->cmbOrdem()->setCurrentIndex(3);
        // By company, 00011 of ALFA moves ahead of 00010, which belongs to company 2.
        QCOMPARE(numbers(), (QStringList{"00001", "00003", "00011", "00010"}));
        QCOMPARE(m_form->TextMatrix(0, 4), QStringLiteral("Empresa*"));
        m_form->cmbCad()->setBoundValue(2);
        // The company filter is added to the situation and order already chosen, so of the four
        // open entries just company 2's is left.
        QCOMPARE(numbers(), (QStringList{"00010"}));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // Deleting: the question, No, Yes, the total line, a certificate already gone.
    void deleteEntry()
    {
        addToday();
        QVERIFY(openWindow());
        // The row is looked up by number and not written as a constant, since the position depends
        // on the sort order.
        m_form->setRow(rowOf(QStringLiteral("00012")));

        MessageBoxes::answer(MsgResult::No);
        m_form->toolbarButton(2)->trigger();
        expectBox(0, MsgIcon::None, QStringLiteral("Confirmação de exclusão..."),
                  QStringLiteral("Deseja excluir o lançamento 00012 ?"), MsgButtons::YesNo);
        QVERIFY(asoExists(12));
        QCOMPARE(numbers(), (QStringList{"00011", "00012"}));

        // Yes removes the whole certificate; the refresh keeps the last fill's period whatever the boxes say.
        m_form->setRow(rowOf(QStringLiteral("00012")));
        // With the start box empty, a refresh that read the boxes would stop with a date message.
        // The count of two below, the two questions, shows that it did not.
        m_form->mebInicio()->setText(QString());
        MessageBoxes::answer(MsgResult::Yes);
        m_form->Excluir_Lancamento();
        QCOMPARE(MessageBoxes::shown().size(), 2);
        QVERIFY(!asoExists(12));
        QCOMPARE(numbers(), (QStringList{"00011"}));

        // The total line has no entry number.
        MessageBoxes::answer(MsgResult::Ok);
        // The last row is the total, so the refusal comes before any question: box 2 follows
        // directly on questions 0 and 1.
        m_form->setRow(m_form->Rows() - 1);
        m_form->Excluir_Lancamento();
        expectBox(2, MsgIcon::Information, Attention, QStringLiteral("Voce precisa selecionar uma linha para excluir!"));

        // Deleted elsewhere since the fill: the recordset's error, and the grid refreshed without it.
        Database::run(QStringLiteral("DELETE FROM ASO WHERE id = 11"));
        m_form->setRow(1);
        // Two replies are queued, Yes for the question, which is box 3, and Ok for the error that
        // follows it, which is box 4.
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->Excluir_Lancamento();
        QCOMPARE(MessageBoxes::shown().size(), 5);
        // The expected text is built from the same error object the recordset uses, so its number
        // and wording are not repeated here.
        const AppError gone = RecordsetError::rowNotLocated();
        expectBox(4, MsgIcon::Critical, QString(),
                  QStringLiteral("Código do Erro: %1\nDescrição: %2\nSe o erro persistir contate o desenvolvedor do software...")
                      .arg(gone.number())
                      .arg(gone.description()));
        QCOMPARE(m_form->Rows(), 4);
        // An entry outside today's period is still stored, so the failed deletion took nothing
        // else with it.
        QVERIFY(asoExists(1));
    }

    // Entries that cannot be read are said once, whatever refreshes the opening and an activation run, and are
    // not shown as an empty period with a zero total; "Atualizar..." asks again, and says again.
    void unreadEntries()
    {
        addToday();
        // Renaming a table the fill reads makes the fill fail while the rest of the window can
        // still open.
        Database::run(QStringLiteral("ALTER TABLE ASO_Tipos RENAME TO ASO_Tipos_Fora"));
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(openWindow());
        // The opening, this activation and the change of situation are three occasions to read the
        // entries, and one message has to serve them all.
        m_form->Form_Activate();
        m_form->cmbSit()->setCurrentIndex(CashBook::EmAberto);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Critical);
        // The comparison ignores case because PostgreSQL folds unquoted table names to lower case
        // in its errors, while SQLite repeats them as written.
        QVERIFY2(MessageBoxes::last().text.contains(QStringLiteral("aso_tipos"), Qt::CaseInsensitive),
                 qPrintable(MessageBoxes::last().text));
        // The header and a single row, with no total line. That row carries the unread text in its
        // own column and leaves the others empty.
        QCOMPARE(m_form->Rows(), 2);
        for (int c = 1; c < CashBook::Columns; ++c)
            QCOMPARE(m_form->TextMatrix(1, c), c == CashBookModel::UnreadColumn ? CashBookModel::UnreadText : QString());

        MessageBoxes::answer(MsgResult::Ok);
        qobject_cast<QPushButton *>(m_form->Command1())->click();
        QCOMPARE(MessageBoxes::shown().size(), 2);
        QCOMPARE(m_form->TextMatrix(1, CashBookModel::UnreadColumn), CashBookModel::UnreadText);

        Database::run(QStringLiteral("ALTER TABLE ASO_Tipos_Fora RENAME TO ASO_Tipos"));
        qobject_cast<QPushButton *>(m_form->Command1())->click();
        QCOMPARE(MessageBoxes::shown().size(), 2);
        // The situation chosen while the read was failing still holds, so just the open entry
        // comes back, and the total is its 80,00 without the 20,00 of the paid one.
        QCOMPARE(numbers(), (QStringList{"00011"}));
        QCOMPARE(m_form->TextMatrix(m_form->Rows() - 1, 6), QStringLiteral("**TOTAL**"));
        QCOMPARE(m_form->TextMatrix(m_form->Rows() - 1, 7), QStringLiteral("80,00"));
    }

    // F3 right after a fill settles row 1, from whichever control has the focus, with no question.
    void settleOpenEntryFromADateBox()
    {
        addToday();
        QVERIFY(openWindow());
        QVERIFY(focusWindow());
        QCOMPARE(m_form->TextMatrix(1, 1), QStringLiteral("00011"));
        m_form->mebInicio()->setFocus();
        // The key is sent to a text box to show that F3 reaches the window's command from there
        // and leaves the typed date alone.
        QTest::keyClick(m_form->mebInicio(), Qt::Key_F3);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(paymentOf(11), dec(17));
        // The row is searched again because the settled entry may have moved: paid on 17/12, it no
        // longer sorts as an open one ahead of 00012.
        QCOMPARE(m_form->TextMatrix(rowOf(QStringLiteral("00011")), 3), QStringLiteral("17/12/2026"));
        QCOMPARE(m_form->mebInicio()->text(), QStringLiteral("17/12/2026"));
    }

    // A paid entry asks before its payment date is replaced.
    void settlePaidEntry_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps the date") << false;
        QTest::newRow("Yes replaces it") << true;
    }

    void settlePaidEntry()
    {
        QFETCH(bool, yes);
        addToday();
        QVERIFY(openWindow());
        m_form->setRow(rowOf(QStringLiteral("00012")));
        MessageBoxes::answer(yes ? MsgResult::Yes : MsgResult::No);
        m_form->toolbarButton(3)->trigger();
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação"),
                  QStringLiteral("O lançamento 00012 já foi quitado em 16/12/2026.\nDeseja trocar a data de pagamento para hoje?"),
                  MsgButtons::YesNo);
        // Today is 17/12, so Yes replaces 16/12 with the 17th, and No leaves the stored date. The
        // next line checks that the neighbouring open entry was not settled instead.
        QCOMPARE(paymentOf(12), yes ? dec(17) : dec(16));
        QCOMPARE(paymentOf(11), QDate());
    }

    // "Baixa" while another workstation holds the certificates' table: one lock notice, nothing settled, and
    // the grid, read again all the same, says that it could not be read instead of a second notice.
    void settleUnderATableLock()
    {
        if (Database::engine() != Engine::PostgreSQL)
            QSKIP("SQLite's own busy wait is the file's");
        addToday();
        QVERIFY(openWindow());
        m_form->setRow(1);
        QCOMPARE(m_form->TextMatrix(1, 1), QStringLiteral("00011"));
        OtherWorkstation other;
        other.exec(QStringLiteral("BEGIN"));
        // ACCESS EXCLUSIVE conflicts with every other lock in PostgreSQL, even that of a plain
        // SELECT, so both the settlement and the refresh after it are held off.
        other.exec(QStringLiteral("LOCK TABLE ASO IN ACCESS EXCLUSIVE MODE"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->toolbarButton(3)->trigger();
        // The lock is released before the checks, because paymentOf() reads the same table and
        // would be held off too.
        other.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("O registro está em uso por outra estação. Tente novamente em instantes."));
        QCOMPARE(paymentOf(11), QDate());
        QCOMPARE(m_form->TextMatrix(1, CashBookModel::UnreadColumn), CashBookModel::UnreadText);
        // The table free again, "Atualizar..." reads the entries.
        qobject_cast<QPushButton *>(m_form->Command1())->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(m_form->TextMatrix(1, 1), QStringLiteral("00011"));
    }

    // The total line settles nothing and refreshes.
    void settleTotalLine()
    {
        addToday();
        QVERIFY(openWindow());
        // The spy starts after the opening, so the one reset counted belongs to the command.
        QSignalSpy fills(m_form->gridModel(), &QAbstractItemModel::modelReset);
        m_form->setRow(m_form->Rows() - 1);
        m_form->Baixa_Lancamento();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(fills.size(), 1);
        QCOMPARE(paymentOf(11), QDate());
        QCOMPARE(paymentOf(12), dec(16));
    }

    // "Todas Empresas" clears and locks the company list, and unticked unlocks it still empty; one refresh each.
    void allCompanies()
    {
        addToday();
        QVERIFY(openWindow());
        m_form->cmbCad()->setBoundValue(1);
        QCOMPARE(numbers(), (QStringList{"00011"}));
        QSignalSpy fills(m_form->gridModel(), &QAbstractItemModel::modelReset);
        // One click both ticks the box and empties the company list. Either change could refresh
        // by itself, and the count of one shows that they do not add up.
        m_form->Check2()->click();
        QCOMPARE(fills.size(), 1);
        QCOMPARE(m_form->cmbCad()->currentIndex(), -1);
        QVERIFY(!m_form->cmbCad()->isEnabled());
        QCOMPARE(numbers(), (QStringList{"00011", "00012"}));
        m_form->Check2()->click();
        QCOMPARE(fills.size(), 2);
        QVERIFY(m_form->cmbCad()->isEnabled());
        QCOMPARE(m_form->cmbCad()->currentIndex(), -1);
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // Dragged smaller, it keeps 12,300 by 7,000 twips; the grid keeps its margins of 550 and 2,500.
    void leastSize()
    {
        QVERIFY(openWindow());
        QMdiSubWindow *frame = frameOf(m_form);
        QVERIFY(frame);
        // Far below the minimum in both directions, so width and height are each held back.
        frame->resize(200, 150);
        settle();
        const int dpiX = m_form->logicalDpiX();
        const int dpiY = m_form->logicalDpiY();
        // A twip is 1/1440 of an inch, so the pixel size depends on the screen: at 96 dpi 12,300
        // twips are 820 pixels. The logical dpi is read from the window for that reason.
        QCOMPARE(m_form->width(), twipsToPixels(12300, dpiX));
        QCOMPARE(m_form->height(), twipsToPixels(7000, dpiY));
        // Enlarged again to show that the grid follows the window's size and does not stay at the
        // size it had at the minimum.
        frame->resize(frame->width() + 100, frame->height() + 60);
        settle();
        QCOMPARE(m_form->grid_receita()->width(), m_form->width() - twipsToPixels(550, dpiX));
        QCOMPARE(m_form->grid_receita()->height(), m_form->height() - twipsToPixels(2500, dpiY));
        const QRect grid = m_form->grid_receita()->geometry();
        QVERIFY(grid.right() < m_form->width());
        QVERIFY(grid.bottom() < m_form->height());
    }

    // Navigation is off while the cash book is active, back when another window is, and after it closes.
    void navigation()
    {
        QVERIFY(openWindow());
        QVERIFY(!navigationOn());
        QWidget *other = MenuCommands::openWindow(QStringLiteral("frmOutra"), MenuCommands::Show::Focus);
        QVERIFY(other);
        QVERIFY(navigationOn());
        WindowCalls::giveFocus(m_form);
        QVERIFY(!navigationOn());
        frameOf(m_form)->close();
        // Closing only posts the deletion of the window; settle() carries it out, and m_form is
        // null after that.
        settle();
        QVERIFY(!m_form);
        QVERIFY(navigationOn());
    }

    // The double click hands the entry number, as shown, to the certificate window; until that window is in
    // the program the notice says so and nothing is left for another window to take.
    void doubleClickHandOff()
    {
        addToday();
        QVERIFY(openWindow());
        QTableView *grid = m_form->grid_receita();
        // Model rows do not count the header, so grid row r is model row r - 1. Column 5 is away
        // from the entry number on purpose: the hand-off must not depend on the cell that was hit.
        const QModelIndex cell = m_form->gridModel()->index(rowOf(QStringLiteral("00012")) - 1, 5);
        QVERIFY(cell.isValid());

        MessageBoxes::answer(MsgResult::Ok);
        // A real double click starts with a press and release, so a single click goes first and
        // selects the row.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        expectBox(0, MsgIcon::Information, Attention, Notice);
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
        // The click fell on column 5, yet the current cell is in column 1, the one with the entry
        // number.
        QCOMPARE(grid->currentIndex().column(), 1);

        // Replaces the empty factory from init(), so the same gesture now finds a window to open.
        WindowRegistry::registerWindow(QStringLiteral("frmASO"), []() -> QWidget * { return new AsoStandIn; });
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        settle();
        QCOMPARE(AsoStandIn::seen, (QStringList{"00012"}));
        QWidget *aso = m_main->childWindow(QStringLiteral("frmASO"));
        QVERIFY(aso);
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), frameOf(aso));

        // "Nova (F1)" shows it with nothing handed over.
        WindowCalls::giveFocus(m_form);
        QTest::keyClick(m_form->grid_receita(), Qt::Key_F1);
        settle();
        // The second activation found an empty hand-off, so the number from the double click was
        // not given twice.
        QCOMPARE(AsoStandIn::seen, (QStringList{"00012", ""}));
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), frameOf(aso));
        QCOMPARE(MessageBoxes::shown().size(), 1);
    }
};

// The class carries Q_OBJECT inside a .cpp file, so its generated moc code has to be included
// here, after the class is complete.
TALVORA_TEST_MAIN(TestFrmCaixa)
#include "tst_frmcaixa.moc"
