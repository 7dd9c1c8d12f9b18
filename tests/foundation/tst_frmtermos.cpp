/*
 * Drives the terms-of-use dialog in its two modes, acceptance and view-only, and checks what it
 * shows, stores and asks of the program. Each test starts from a database newly built by init(),
 * clears the recorded messages and end requests, then works the widgets with simulated clicks and
 * keys. The result is read back from three places: the settings table, the message boxes recorded
 * by the seams, and the counter of requests to end the run. Tests of the modal result hand their
 * clicks to whenModal() before exec(); the others use show() and go on while the window is open.
 */
#include "common/windowregistry.h"
#include "foundation/frmtermossoftware.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "support/loginfixture.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

using namespace talvora;
using namespace talvora::test;

namespace {

// Reads the column with plain SQL, so a stored date is confirmed without going through the form's
// own dataAceite(). An empty table gives an invalid QVariant.
QVariant storedAcceptance()
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT data_aceite_termos FROM Utilitarios"));
    return q.next() ? Database::readValue(q, 0) : QVariant();
}

// Returns -1 if the query yields no row, which keeps that case apart from a genuine count of 0.
int settingsRows()
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT COUNT(*) FROM Utilitarios"));
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestFrmTermos : public QObject
{
    Q_OBJECT

private slots:
    // Qt runs every test function once for each row of this global table, so the data rows further
    // down are multiplied by the engines.
    void initTestCase_data() { TestDb::addEngines(); }

    // Runs before every data row. The tests drop the table, empty it or store an acceptance, so
    // none may inherit the database or the counters of the one before.
    void init()
    {
        resetSeams();
        Run::resetEndRequests();
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
    }

    void acceptanceModeStartsUnticked()
    {
        frmTermosSoftware terms;
        terms.show();
        QCOMPARE(terms.windowTitle(), QStringLiteral("Termos de Uso do Software"));
        QCOMPARE(terms.lblIntro->text(), QStringLiteral("Leia atentamente o contrato abaixo antes de continuar:"));
        QVERIFY(terms.rtfContrato->isReadOnly());
        QVERIFY(terms.rtfContrato->toPlainText().contains(QStringLiteral("Termos de Uso")));
        QVERIFY(!terms.chkAceite->isChecked());
        QVERIFY(!terms.cmdAceitar->isEnabled());
        QCOMPARE(terms.cmdSair->text(), QStringLiteral("&Sair do Sistema"));
        QCOMPARE(terms.lblDataAceite->text(), QString());

        // Ticking enables the button, unticking disables it again.
        QTest::mouseClick(terms.chkAceite, Qt::LeftButton);
        QVERIFY(terms.cmdAceitar->isEnabled());
        QTest::mouseClick(terms.chkAceite, Qt::LeftButton);
        QVERIFY(!terms.cmdAceitar->isEnabled());
    }

    void accepting_data()
    {
        QTest::addColumn<bool>("settingsRow");
        QTest::newRow("settings row") << true;
        QTest::newRow("empty settings table") << false;  // the acceptance makes the row
    }
    void accepting()
    {
        QFETCH(bool, settingsRow);
        // Without a row an UPDATE would change nothing, so this case proves that accepting also
        // works when the row has to be created. Both cases must end with exactly one row.
        if (!settingsRow)
            Database::run(QStringLiteral("DELETE FROM Utilitarios"));
        QVERIFY(!frmTermosSoftware::dataAceite().isValid());
        frmTermosSoftware terms;
        // Must be registered before exec(), which does not return until the dialog closes. Inside,
        // the tick comes first because a disabled button ignores mouse clicks.
        whenModal([&terms](QWidget *modal) {
            QCOMPARE(modal, &terms);
            QTest::mouseClick(terms.chkAceite, Qt::LeftButton);
            QTest::mouseClick(terms.cmdAceitar, Qt::LeftButton);
        });
        QCOMPARE(terms.exec(), int(QDialog::Accepted));
        // The test sets no time itself, so this instant has to come from the state that init()
        // leaves behind.
        QCOMPARE(storedAcceptance().toDateTime(), QDateTime(QDate(2026, 12, 17), QTime(10, 30, 0)));
        QCOMPARE(frmTermosSoftware::dataAceite(), QDateTime(QDate(2026, 12, 17), QTime(10, 30, 0)));
        QCOMPARE(settingsRows(), 1);
        QVERIFY(MessageBoxes::shown().isEmpty());
        QCOMPARE(Run::endRequests(), 0);
    }

    void closeBoxAndEscRefusedInAcceptanceMode()
    {
        frmTermosSoftware terms;
        terms.show();
        QVERIFY(QTest::qWaitForWindowExposed(&terms));
        // The reply is given ahead of close(), because the message box is raised inside that call.
        // The second attempt gets a reply of its own.
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!terms.close());
        QVERIFY(terms.isVisible());
        QCOMPARE(MessageBoxes::last().text, QStringLiteral("Você precisa aceitar os termos ou sair do sistema para continuar."));
        QCOMPARE(MessageBoxes::last().title, QStringLiteral("Atenção!"));
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Information);
        MessageBoxes::answer(MsgResult::Ok);
        // QDialog sends Escape straight to reject() without a close event, so a refusal placed
        // only in the close event would let this key through.
        QTest::keyClick(&terms, Qt::Key_Escape);
        QVERIFY(terms.isVisible());
        // One message for each refused attempt.
        QCOMPARE(MessageBoxes::shown().size(), 2);
        QCOMPARE(Run::endRequests(), 0);
    }

    void leavingEndsTheRun()
    {
        frmTermosSoftware terms;
        // Leaving is a proper way out of acceptance mode: the dialog ends as rejected, asks once
        // for the end of the run and stores no date.
        whenModal([&terms](QWidget *) { QTest::mouseClick(terms.cmdSair, Qt::LeftButton); });
        QCOMPARE(terms.exec(), int(QDialog::Rejected));
        QCOMPARE(Run::endRequests(), 1);
        QVERIFY(!frmTermosSoftware::dataAceite().isValid());
    }

    void aFailureToStoreIsShownAndTheWindowStays()
    {
        frmTermosSoftware terms;
        terms.show();
        // Dropped only after the window is open, so that building and showing the form succeed and
        // the storing step is the one that fails.
        Database::run(QStringLiteral("DROP TABLE Utilitarios"));
        QTest::mouseClick(terms.chkAceite, Qt::LeftButton);
        MessageBoxes::answer(MsgResult::Ok);
        QTest::mouseClick(terms.cmdAceitar, Qt::LeftButton);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        // Only the fixed parts of the text are compared; the error code and description between
        // them are left open.
        QVERIFY(MessageBoxes::last().text.startsWith(QStringLiteral("Código do Erro: ")));
        QVERIFY(MessageBoxes::last().text.contains(QStringLiteral("\nDescrição: ")));
        QVERIFY(MessageBoxes::last().text.endsWith(QStringLiteral("\nSe o erro persistir contate o desenvolvedor do software...")));
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Critical);
        QCOMPARE(MessageBoxes::last().title, QString());
        QVERIFY(terms.isVisible());
        QCOMPARE(Run::endRequests(), 0);
    }

    void viewOnly_data()
    {
        QTest::addColumn<QVariant>("aceite");
        QTest::addColumn<QString>("label");
        // The label puts the day first and leaves out the seconds: 5 March 2026 14:07:33 becomes
        // 05/03/2026 14:07. Without a stored date it stays empty.
        QTest::newRow("accepted") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 33))) << "Aceito em: 05/03/2026 14:07";
        QTest::newRow("no date stored") << QVariant() << "";
    }
    void viewOnly()
    {
        QFETCH(QVariant, aceite);
        QFETCH(QString, label);
        LoginFixture::setSettings(aceite);
        frmTermosSoftware terms;
        // Set after construction and before show(), so the form cannot settle its mode in the
        // constructor.
        terms.SomenteVisualizar = true;
        terms.show();
        QCOMPARE(terms.windowTitle(), QStringLiteral("Termos de Uso do Software (já aceito)"));
        QCOMPARE(terms.lblDataAceite->text(), label);
        QVERIFY(terms.chkAceite->isChecked());
        QVERIFY(!terms.chkAceite->isEnabled());
        QVERIFY(!terms.cmdAceitar->isEnabled());
        QCOMPARE(terms.cmdSair->text(), QStringLiteral("&Fechar"));
        // Disabling a check box blocks only the user; setChecked() still works from code, which is
        // why the form has to restore the tick itself.
        terms.chkAceite->setChecked(false);  // ticked again at once
        QVERIFY(terms.chkAceite->isChecked());

        // The close box closes it; so does "&Fechar"; neither ends the run.
        QVERIFY(terms.close());
        // The dialog lives on the stack and close() merely hid it, so the same object can be shown
        // again for the second way out.
        terms.show();
        QTest::mouseClick(terms.cmdSair, Qt::LeftButton);
        QVERIFY(!terms.isVisible());
        QCOMPARE(Run::endRequests(), 0);
        QVERIFY(MessageBoxes::shown().isEmpty());
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file.
TALVORA_TEST_MAIN(TestFrmTermos)
#include "tst_frmtermos.moc"
