/*
 * Drives the doctor window through its own buttons and boxes, then compares what it shows, which
 * message boxes appeared and what Cadastro_Medicos holds. Before each test, init clears the seams
 * and the search hand-off, creates a database and opens a session; the test then inserts its
 * doctors and calls openForm, so the rows are there when the window reads them. Answers to message
 * boxes are queued before the click or opening that raises the box. Functions ending in _data feed
 * the test of the same name, and initTestCase_data repeats the tests for the database engines.
 */
#include "common/searchhandoff.h"
#include "common/windowregistry.h"
#include "foundation/databasecreation.h"
#include "foundation/operatorpassword.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "platform/units.h"
#include "registries/clinic/doctorwindows.h"
#include "registries/clinic/frmmedicos.h"
#include "shell/mdiprincipal.h"
#include "support/faults.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>

using namespace talvora;
using namespace talvora::test;

namespace {

// These texts are compared whole with what the form shows, so a change of wording in the form has
// to be made here too.
const QString Atencao = QStringLiteral("Atenção!");
const QString MsgNome = QStringLiteral("Você deve preencher o campo nome do médico!");
const QString MsgUf = QStringLiteral("A UF do CRM deve ser a sigla de um dos 27 estados (ex: SP, RJ).");
const QString MsgCrm = QStringLiteral("O CRM deve conter o número do registro (de 1 a 10 dígitos, ex: 123456).");
const QString MsgGuard = QStringLiteral("Não é possível excluir este médico pois já existem ASOs ou Exames cadastrados para ele!");

// Derives the other columns from the code, so a test can predict them: code 4 gives CRM4,
// 000.000.000-04 and no coordinator, code 9 gives CRM9, 000.000.000-09 and a coordinator (9 % 2 =
// 1). Only one-digit codes keep the CPF at its usual length.
void insertDoctor(int code, const QString &nome)
{
    Database::run(QStringLiteral("INSERT INTO Cadastro_Medicos (CodMedico, nome, CRM, cpf_medico, UF_CRM, coordenador) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {code, nome, QStringLiteral("CRM%1").arg(code), QStringLiteral("000.000.000-0%1").arg(code),
                   QStringLiteral("SP"), code % 2});
}

// Sorted by code, so a comparison with a fixed list also proves that no row was added or lost.
QList<int> storedCodes()
{
    return TestDb::integers(QStringLiteral("SELECT CodMedico FROM Cadastro_Medicos ORDER BY CodMedico"));
}

// Gives an empty list for a code without a row, which lets a refused insert be checked like a
// refused edit. Null text columns come back as empty text here; a test that must tell the two
// apart reads with Database::readValue instead.
QVariantList storedDoctor(int code)
{
    QSqlQuery q = Database::run(
        QStringLiteral("SELECT nome, CRM, cpf_medico, UF_CRM, coordenador FROM Cadastro_Medicos WHERE CodMedico = ?"), {code});
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toInt()};
}

} // namespace

class TestFrmMedicos : public QObject
{
    Q_OBJECT

    MDIPrincipal *main = nullptr;
    // Turns null by itself when the window is destroyed, which searchPickWaitsWhileAdding uses to
    // prove that closing really removed it.
    QPointer<frmMedicos> form;

    // Opens the window by name through the main window, as a child of its MDI area. The cast
    // leaves form null if no window, or one of another type, comes back.
    frmMedicos *openForm()
    {
        form = qobject_cast<frmMedicos *>(main->showChild(QStringLiteral("frmMedicos")));
        return form;
    }

    QMdiSubWindow *sub() const { return qobject_cast<QMdiSubWindow *>(form->parentWidget()); }

    // The active window is cleared first because activating a sub-window that is already active
    // changes nothing, and the form would see no new activation.
    void activateAgain()
    {
        main->mdiArea()->setActiveSubWindow(nullptr);
        main->mdiArea()->setActiveSubWindow(sub());
    }

    // QApplication::focusWidget() is null while the application has no active window, so tests
    // that compare the focus call this before their clicks. A failed QVERIFY leaves only this
    // helper, not the test that called it.
    void focusWindow()
    {
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
    }

    // Box texts in index order: code, name, CRM, CPF, UF. The tests use the same indices on
    // txtFields.
    QStringList texts() const
    {
        QStringList t;
        for (QLineEdit *edit : form->txtFields)
            t << edit->text();
        return t;
    }

    // Checks the state outside an edit: both buttons back to their first captions, and boxes,
    // labels and check box disabled. While editing, cmdUpdate reads "&Salvar" and cmdAdd cancels.
    void expectBrowsing()
    {
        QCOMPARE(form->cmdAdd()->text(), QStringLiteral("&Novo"));
        QCOMPARE(form->cmdUpdate()->text(), QStringLiteral("&Editar"));
        for (int i = 0; i < 5; ++i) {
            QVERIFY(!form->txtFields[i]->isEnabled());
            QVERIFY(!form->lblLabels[i]->isEnabled());
        }
        QVERIFY(!form->chkCoordenador->isEnabled());
    }

private slots:
    // Global data: Qt runs all test functions once for each row added here. The current row is
    // read with QFETCH_GLOBAL where a test has to differ by engine.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        OperatorPassword::setHashIterations(1000);
        // Runs before the first openForm, which asks for the window by its name alone.
        registerDoctorAndRiskWindows();
    }

    // The order matters: the starting data goes into the new database, and the session is opened
    // on that data. The static search hand-off is cleared too, or a pick left by one test would
    // decide which doctor the next one opens on.
    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        QVERIFY(openSession(main));
    }

    // Qt calls this after a failed test as well, so the session is closed either way.
    void cleanup()
    {
        closeSession();
    }

    void emptyTableGivesCodeOne()
    {
        QVERIFY(openForm());
        QCOMPARE(form->objectName(), QStringLiteral("frmMedicos"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Cadastro Médicos"));
        QCOMPARE(form->fraMedico->title(), QStringLiteral("Dados do Médico"));
        QCOMPARE(form->fraDocumentos->title(), QStringLiteral("Documentos"));
        QCOMPARE(form->chkCoordenador->text(), QStringLiteral("Médico Coordenador?"));
        QCOMPARE(texts(), (QStringList{"", "", "", "", ""}));
        expectBrowsing();
        // Needed for the focus check below; without an active window the focus widget would be
        // null.
        focusWindow();
        form->cmdAdd()->click();
        // With no rows to count from, the first code offered is 1, and the cursor goes to the name
        // box rather than to the code.
        QCOMPARE(form->txtFields[0]->text(), QStringLiteral("1"));
        QCOMPARE(QApplication::focusWidget(), form->txtFields[1]);
    }

    void opensOnTheLowestCodeAndPlacesItselfAtEveryActivation()
    {
        // Inserted out of order, so opening on 4 shows that the window sorts by code and does not
        // follow the order of insertion.
        insertDoctor(9, QStringLiteral("Dr. Nove"));
        insertDoctor(4, QStringLiteral("Dra. Quatro"));
        openForm();
        QCOMPARE(texts(), (QStringList{"4", "Dra. Quatro", "CRM4", "000.000.000-04", "SP"}));
        QVERIFY(!form->chkCoordenador->isChecked());
        // Moving the recordset is enough: the boxes and the check box follow it without another
        // call.
        form->recordset()->moveNext();
        QCOMPARE(texts(), (QStringList{"9", "Dr. Nove", "CRM9", "000.000.000-09", "SP"}));
        QVERIFY(form->chkCoordenador->isChecked());

        const QSize screen = main->screen()->geometry().size();
        const QSize area = main->mdiArea()->viewport()->size();
        const QSize size = sub()->size();
        // Centred on the screen, then shifted 1000 twips left and 1100 up, and kept inside the MDI
        // area. With a 1920 px screen, a 600 px window and 96 dpi, x is 660 less about 67, so
        // about 593; in an area 1000 px wide it is held at 400. The inner qMax gives 0 when the
        // window is larger than the area.
        const QPoint expected(
            qBound(0, (screen.width() - size.width()) / 2 - twipsToPixels(1000, form->logicalDpiX()), qMax(0, area.width() - size.width())),
            qBound(0, (screen.height() - size.height()) / 2 - twipsToPixels(1100, form->logicalDpiY()), qMax(0, area.height() - size.height())));
        QCOMPARE(sub()->pos(), expected);
        // Moved to the corner first, so that the next comparison shows a new placement and not the
        // position left from opening.
        sub()->move(0, 0);
        activateAgain();
        QCOMPARE(sub()->pos(), expected);
    }

    // adding chooses between a new doctor (code 3) and an edit of doctor 1. storedUf is compared
    // only in rows with an empty message, as a refused save must leave the table as it was.
    void save_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("uf");
        QTest::addColumn<bool>("coordenador");
        QTest::addColumn<QString>("message");  // empty: saved
        QTest::addColumn<QString>("storedUf");
        QTest::newRow("UF in small letters") << true << "Dra. Ana" << "sp" << true << "" << "SP";
        QTest::newRow("empty UF") << true << "Dra. Ana" << "" << false << "" << "";
        // Blanks alone count as no UF and are stored as empty text, but a single letter among
        // blanks is a wrong UF and is refused.
        QTest::newRow("UF of blanks") << true << "Dra. Ana" << "  " << false << "" << "";
        QTest::newRow("one letter among blanks") << true << "Dra. Ana" << " s" << false << MsgUf << "";
        QTest::newRow("two characters that are no state") << false << "Dr. Um" << "1x" << false << MsgUf << "";
        QTest::newRow("two letters that are no state") << true << "Dra. Ana" << "XX" << false << MsgUf << "";
        QTest::newRow("the Federal District") << true << "Dra. Ana" << "df" << false << "" << "DF";
        QTest::newRow("empty name") << true << "" << "RJ" << false << MsgNome << "";
        // Unlike the UF, the name is not trimmed before the check: three blanks are accepted and
        // stored as three blanks.
        QTest::newRow("name of blanks passes") << true << "   " << "RJ" << false << "" << "RJ";
        QTest::newRow("edit without a name") << false << "" << "RJ" << false << MsgNome << "";
    }
    void save()
    {
        QFETCH(bool, adding);
        QFETCH(QString, nome);
        QFETCH(QString, uf);
        QFETCH(bool, coordenador);
        QFETCH(QString, message);
        QFETCH(QString, storedUf);
        insertDoctor(1, QStringLiteral("Dr. Um"));
        insertDoctor(2, QStringLiteral("Dr. Dois"));
        openForm();
        focusWindow();
        // Doctors 1 and 2 exist, so a new one gets 3, while an edit works on doctor 1, where the
        // window opens.
        const int code = adding ? 3 : 1;
        if (adding)
            form->cmdAdd()->click();
        else
            form->cmdUpdate()->click();
        QCOMPARE(form->txtFields[0]->text(), QString::number(code));
        form->txtFields[1]->setText(nome);
        form->txtFields[2]->setText(QStringLiteral("123456"));
        form->txtFields[3]->setText(QStringLiteral("123.456.789-09"));
        form->txtFields[4]->setText(uf);
        form->chkCoordenador->setChecked(coordenador);
        // Read before the save. For a new doctor this is an empty list, so the same comparison
        // later proves that no row 3 was written.
        const QVariantList before = storedDoctor(code);

        // Queued ahead, because the box opens and is answered inside the click.
        if (!message.isEmpty())
            MessageBoxes::answer(MsgResult::Ok);
        form->cmdUpdate()->click();
        if (!message.isEmpty()) {
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(0, MsgIcon::Information, Atencao, message);
            // The cursor goes to the box at fault: 4 is the UF, 1 the name. These are the only two
            // messages that save_data uses.
            QCOMPARE(QApplication::focusWidget(), form->txtFields[message == MsgUf ? 4 : 1]);
            QCOMPARE(form->cmdUpdate()->text(), QStringLiteral("&Salvar"));
            QCOMPARE(storedDoctor(code), before);
            QCOMPARE(storedCodes(), (QList<int>{1, 2}));
            return;
        }
        QVERIFY(MessageBoxes::shown().isEmpty());
        expectBrowsing();
        // The name is compared exactly as typed, while the UF is compared with its stored form,
        // for example "sp" with "SP".
        QCOMPARE(storedDoctor(code), (QVariantList{nome, QStringLiteral("123456"), QStringLiteral("123.456.789-09"), storedUf,
                                                   coordenador ? 1 : 0}));
        QCOMPARE(form->txtFields[0]->text(), QString::number(code));
    }

    // Digits are looked for anywhere in the text and the letters around them do not count: "CRM
    // 12345" has five and passes, "CRM-SP" has none and is refused.
    void councilNumber_data()
    {
        QTest::addColumn<QString>("crm");
        QTest::addColumn<bool>("refused");
        QTest::newRow("digits") << "123456" << false;
        QTest::newRow("digits after the council's name") << "CRM 12345" << false;
        QTest::newRow("ten digits") << "1234567890" << false;
        QTest::newRow("one digit") << "CRM-SP 1" << false;
        QTest::newRow("no digit") << "CRM-SP" << true;
        QTest::newRow("letters and blanks") << "  CRM  " << true;
    }
    // The events carry the CRM as its digits: a CRM without one is refused with nothing written.
    void councilNumber()
    {
        QFETCH(QString, crm);
        QFETCH(bool, refused);
        insertDoctor(1, QStringLiteral("Dr. Um"));
        openForm();
        focusWindow();
        form->cmdUpdate()->click();
        form->txtFields[2]->setText(crm);
        const QVariantList before = storedDoctor(1);
        if (refused)
            MessageBoxes::answer(MsgResult::Ok);
        form->cmdUpdate()->click();
        if (refused) {
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(0, MsgIcon::Information, Atencao, MsgCrm);
            QCOMPARE(QApplication::focusWidget(), form->txtFields[2]);
            QCOMPARE(storedDoctor(1), before);
            return;
        }
        QVERIFY(MessageBoxes::shown().isEmpty());
        // The CRM is stored as typed; "CRM 12345" is not cut down to its digits.
        QCOMPARE(storedDoctor(1).value(1).toString(), crm);
    }

    // Nome, Código, CRM, "Médico Coordenador?", CPF, UF.
    void keysFollowTheTabOrder()
    {
        insertDoctor(1, QStringLiteral("Dr. Um"));
        openForm();
        focusWindow();
        form->cmdUpdate()->click();
        // In box indices the order is 1, 0, 2, the check box, 3, 4, so the code box comes second
        // although its index is 0. Down, Return and Tab step forward and Up steps back.
        QCOMPARE(QApplication::focusWidget(), form->txtFields[1]);
        QTest::keyClick(form->txtFields[1], Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), form->txtFields[0]);
        QTest::keyClick(form->txtFields[0], Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form->txtFields[2]);
        QTest::keyClick(form->txtFields[2], Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), form->chkCoordenador);
        QTest::keyClick(form->chkCoordenador, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->txtFields[3]);
        QTest::keyClick(form->txtFields[3], Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), form->txtFields[4]);
        QTest::keyClick(form->txtFields[4], Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), form->txtFields[3]);
        // Up from the CPF has to reach the check box, although it is not one of the numbered text
        // boxes.
        QTest::keyClick(form->txtFields[3], Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), form->chkCoordenador);
    }

    // A doctor whom any one of the documents names stays, whatever the other tables hold.
    void deleteGuard_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("named");  // the doctor the document names
        QTest::addColumn<bool>("refused");
        QTest::newRow("certificate") << "ASO" << "codigo_medico" << 1 << true;
        QTest::newRow("referral") << "Encaminhamento" << "codigo_medico" << 1 << true;
        QTest::newRow("clinical certificate") << "Atestado_Clinico_Ocupacional" << "codigo_medico" << 1 << true;
        // This table names the column medico_codigo where the others use codigo_medico, which is
        // why the column is part of the data.
        QTest::newRow("audiometry") << "Atestado_Audiometria" << "medico_codigo" << 1 << true;
        QTest::newRow("visual acuity") << "Atestado_Acuidade_Visual" << "codigo_medico" << 1 << true;
        QTest::newRow("another doctor's certificate") << "ASO" << "codigo_medico" << 2 << false;
        // An empty table name means that no document is inserted; the column and the 0 beside it
        // are then unused.
        QTest::newRow("no document") << "" << "" << 0 << false;
    }
    void deleteGuard()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, named);
        QFETCH(bool, refused);
        insertDoctor(1, QStringLiteral("Dr. Um"));
        insertDoctor(2, QStringLiteral("Dr. Dois"));
        // Table and column names cannot be bound as SQL parameters, so they are put into the text;
        // the doctor's code is bound.
        if (!table.isEmpty())
            Database::run(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column), {named});
        openForm();
        // A refusal shows one box. A deletion shows two, the question and the success message, so
        // two answers are queued in that order.
        if (refused) {
            MessageBoxes::answer(MsgResult::Ok);
        } else {
            MessageBoxes::answer(MsgResult::Yes);
            MessageBoxes::answer(MsgResult::Ok);
        }
        form->cmdDelete()->click();
        if (refused) {
            QCOMPARE(MessageBoxes::shown().size(), 1);  // no confirmation asked
            expectBox(0, MsgIcon::Exclamation, Atencao, MsgGuard);
            QCOMPARE(storedCodes(), (QList<int>{1, 2}));
            QCOMPARE(form->txtFields[1]->text(), QStringLiteral("Dr. Um"));
            return;
        }
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."),
                  QStringLiteral("Deseja apagar o registro selecionado?"), MsgButtons::YesNo);
        expectBox(1, MsgIcon::Information, Atencao, QStringLiteral("Registro excluído com sucesso!"));
        QCOMPARE(storedCodes(), (QList<int>{2}));
        // After the deletion the window moves on to the doctor that is left instead of showing
        // empty boxes.
        QCOMPARE(form->txtFields[1]->text(), QStringLiteral("Dr. Dois"));
    }

    void searchPickWaitsWhileAdding()
    {
        insertDoctor(1, QStringLiteral("Dr. Um"));
        insertDoctor(2, QStringLiteral("Dr. Dois"));
        openForm();
        form->cmdAdd()->click();
        form->txtFields[1]->setText(QStringLiteral("Dra. Nova"));
        // Stands for a code picked in a search window. An activation would normally take it, but
        // here a new doctor is being typed and must not be replaced on the screen.
        SearchHandoff::RetornoPesquisa1 = QStringLiteral("2");
        activateAgain();
        QCOMPARE(form->txtFields[1]->text(), QStringLiteral("Dra. Nova"));
        // The pick is still there, so it was put off and not thrown away.
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QStringLiteral("2"));

        // Closing while adding drops the new doctor without asking; the pick waits for the next window.
        form->cmdQuit()->click();
        // Qt runs a deferred deletion only from an event loop, which the test does not have here;
        // sending these events by hand destroys the closed window at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(MessageBoxes::shown().isEmpty());
        QCOMPARE(storedCodes(), (QList<int>{1, 2}));

        openForm();
        // Without the pick the window would open on code 1, the lowest. It opens on 2 instead and
        // clears the pick, so it is used once.
        QCOMPARE(texts().mid(0, 2), (QStringList{"2", "Dr. Dois"}));
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
    }

    // Two workstations show the same doctor; the other one saves first. This window writes only what its
    // operator changed, found by the values it read: another column's change stays, a change to the same
    // column is refused with the data-error message and the typed values stay to be saved or cancelled.
    void twoWorkstationsEditOneDoctor_data()
    {
        QTest::addColumn<QString>("otherColumn");
        QTest::addColumn<QString>("otherValue");
        QTest::addColumn<int>("field");  // the box this operator changes; -1: none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("other column merges") << "nome" << "Dr. Um Silva" << 2 << "CRM-9" << false;
        QTest::newRow("same column refused") << "nome" << "Dr. Um Silva" << 1 << "DR. UM SOUZA" << true;
        // The other workstation changes the CRM and this operator changes nothing. Writing all
        // boxes back would put the old CRM1 over CRM-77.
        QTest::newRow("saved unchanged writes nothing") << "CRM" << "CRM-77" << -1 << "" << false;
        // The UF is Null when read and its box is empty. If that empty text counted as a change,
        // this save would clash with the RJ written meanwhile or overwrite it.
        QTest::newRow("an empty box over Null stays Null") << "UF_CRM" << "RJ" << 2 << "CRM-9" << false;
    }
    void twoWorkstationsEditOneDoctor()
    {
        QFETCH(QString, otherColumn);
        QFETCH(QString, otherValue);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        insertDoctor(1, QStringLiteral("Dr. Um"));
        // Makes the UF Null in all four cases; the expected values below start from that.
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET UF_CRM = NULL WHERE CodMedico = 1"));
        openForm();
        focusWindow();
        form->cmdUpdate()->click();
        const QStringList shown = texts();

        // The other save falls between this window's read at Editar and its own save, which is the
        // moment the test is about.
        OtherWorkstation other;
        other.exec(QStringLiteral("UPDATE Cadastro_Medicos SET %1 = ? WHERE CodMedico = 1").arg(otherColumn), {otherValue});
        if (field >= 0)
            form->txtFields[field]->setText(typed);
        if (refused)
            MessageBoxes::answer(MsgResult::Ok);
        form->cmdUpdate()->click();

        QSqlQuery q = Database::run(QStringLiteral("SELECT nome, CRM, UF_CRM FROM Cadastro_Medicos WHERE CodMedico = 1"));
        QVERIFY(q.next());
        // readValue is used because the expected UF may be Null, which storedDoctor would show as
        // empty text.
        const QVariantList stored{Database::readValue(q, 0), Database::readValue(q, 1), Database::readValue(q, 2)};
        // Ends the SELECT before the form writes again; on SQLite an unfinished one keeps its read
        // transaction open.
        q.finish();
        // The row as insertDoctor made it, with the UF set to Null. The other workstation's value
        // goes in first, then this operator's: the first case ends as Dr. Um Silva, CRM-9, Null.
        QVariantList expected{QStringLiteral("Dr. Um"), QStringLiteral("CRM1"), QVariant()};
        const int otherIndex = QStringList{"nome", "CRM", "UF_CRM"}.indexOf(otherColumn);
        expected[otherIndex] = otherValue;
        if (refused) {
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(0, MsgIcon::Critical, QString(),
                      QStringLiteral("Código do Erro: -2147217864\nDescrição: O registro foi alterado ou excluído por "
                                     "outra estação depois de ser lido. Os dados digitados foram mantidos; cancele para "
                                     "ver o registro atual.\nSe o erro persistir contate o desenvolvedor do software..."));
            QCOMPARE(form->cmdUpdate()->text(), QStringLiteral("&Salvar"));
            QCOMPARE(form->txtFields[field]->text(), typed);
            QCOMPARE(stored, expected);
            // Cancelar drops the edit and shows the doctor as stored now, for the next edit to start from.
            form->cmdAdd()->click();
            expectBrowsing();
            QCOMPARE(texts().at(1), otherValue);
            return;
        }
        QVERIFY(MessageBoxes::shown().isEmpty());
        expectBrowsing();
        // Box 2 is the CRM, which is at position 1 in the three columns read above. The other
        // saved case typed nothing.
        if (field == 2)
            expected[1] = typed;
        QCOMPARE(stored, expected);

        // The next edit starts from the row as stored, the other workstation's change included, and a save
        // of another change does not write the older values back.
        form->cmdUpdate()->click();
        // The code and CPF keep the texts shown at first. Name, CRM and UF come from the stored
        // row and go to boxes 1, 2 and 4; a Null UF shows as empty text.
        QStringList now = shown;
        now[1] = stored.at(0).toString();
        now[2] = stored.at(1).toString();
        now[4] = stored.at(2).toString();
        QCOMPARE(texts(), now);
        form->txtFields[3]->setText(QStringLiteral("111.222.333-44"));
        form->cmdUpdate()->click();
        QVERIFY(MessageBoxes::shown().isEmpty());
        // Leaves out the coordinator flag. A UF that is still Null reads as empty text here, which
        // matches the empty box.
        QCOMPARE(storedDoctor(1).mid(0, 4), (QVariantList{now[1], now[2], QStringLiteral("111.222.333-44"), now[4]}));
    }

    // A table that cannot be read to its end is reported and not shown in part, and Novo offers no code
    // over it. On SQLite a damaged page; on PostgreSQL a row the server fails to give.
    void unreadableTableIsReported()
    {
        QFETCH_GLOBAL(QString, engine);
        Database::run(QStringLiteral("BEGIN"));
        // Each name is padded with 60 characters, so the table holds over 200 KB and spans many
        // pages; damage to one of them leaves other rows readable. One transaction around the loop
        // avoids a commit per row.
        for (int i = 1; i <= 3000; ++i)
            Database::run(QStringLiteral("INSERT INTO Cadastro_Medicos (CodMedico, nome, CRM) VALUES (?, ?, ?)"),
                          {i, QStringLiteral("Dr. %1 ").arg(i) + QString(60, QLatin1Char('x')), QStringLiteral("CRM%1").arg(i)});
        Database::run(QStringLiteral("COMMIT"));
        if (engine == QLatin1String("sqlite")) {
            damageTablePage(QStringLiteral("Cadastro_Medicos"));
        } else {
            // The view takes over the table's name, so the form's own query runs into the failing
            // row unchanged.
            Database::run(QStringLiteral("ALTER TABLE Cadastro_Medicos RENAME TO Medicos_Guardados"));
            // Row 1530, about halfway, divides by zero, since 1 / (1530 - 1530) is an error in
            // PostgreSQL; the other rows take the ELSE branch and read normally.
            Database::run(QStringLiteral("CREATE VIEW Cadastro_Medicos AS SELECT CodMedico, CASE WHEN CodMedico = 1530 "
                                         "THEN nome || (1 / (CodMedico - 1530)) ELSE nome END AS nome, CRM, cpf_medico, "
                                         "UF_CRM, coordenador FROM Medicos_Guardados"));
            // Rows in key order straight from the index, as a large table gives them: the failure comes in
            // the middle of the rows, not before the first.
            Database::run(QStringLiteral("SET enable_sort TO off"));
        }
        // Queued before opening, as the error box appears while the window loads its rows.
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(openForm());
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Critical);
        QVERIFY2(MessageBoxes::last().text.startsWith(QStringLiteral("Código do Erro: ")), qPrintable(MessageBoxes::last().text));
        // A code of 0 would mean that the read failure was reported without its error.
        QVERIFY(!MessageBoxes::last().text.startsWith(QStringLiteral("Código do Erro: 0\n")));
        // The rows read before the failure are dropped as well, so the count is 0 and not some
        // part of 3000.
        QCOMPARE(form->recordset()->recordCount(), 0);
        QCOMPARE(texts().at(1), QString());

        // A set that could not be read takes no new row: Novo is refused, not offered over a code in use.
        MessageBoxes::answer(MsgResult::Ok);
        form->cmdAdd()->click();
        // The list of shown boxes grows through the test, so 2 means one box for opening and one
        // for Novo.
        QCOMPARE(MessageBoxes::shown().size(), 2);
        QVERIFY2(MessageBoxes::last().text.startsWith(QStringLiteral("Código do Erro: 3251\n")), qPrintable(MessageBoxes::last().text));
        expectBrowsing();
        // SET lasts for the whole PostgreSQL session, so the planner's default is put back.
        if (engine == QLatin1String("postgresql"))
            Database::run(QStringLiteral("RESET enable_sort"));
    }

    // Another workstation took the offered code: the doctor is saved under the next free code with what was
    // typed, and the operator, who saw the old code, is told.
    void duplicateKeyThenNextFreeCode()
    {
        insertDoctor(1, QStringLiteral("Dr. Um"));
        insertDoctor(2, QStringLiteral("Dr. Dois"));
        openForm();
        focusWindow();
        form->cmdAdd()->click();
        // The code is worked out when Novo is clicked, one above the highest stored, but no row is
        // written yet, so another workstation can still take it.
        QCOMPARE(form->txtFields[0]->text(), QStringLiteral("3"));
        OtherWorkstation other;
        other.exec(QStringLiteral("INSERT INTO Cadastro_Medicos (CodMedico, nome) VALUES (3, 'DR. OUTRA ESTAÇÃO')"));
        form->txtFields[1]->setText(QStringLiteral("DRA. TRÊS"));
        MessageBoxes::answer(MsgResult::Ok);
        form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("O código 3 foi usado por outra estação; o registro foi salvo com o código 4."));
        expectBrowsing();
        QCOMPARE(form->txtFields[0]->text(), QStringLiteral("4"));
        QCOMPARE(storedCodes(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(storedDoctor(4).value(0).toString(), QStringLiteral("DRA. TRÊS"));
        // The other workstation's row keeps its name: the clash led to a new code and not to an
        // overwrite.
        QCOMPARE(storedDoctor(3).value(0).toString(), QStringLiteral("DR. OUTRA ESTAÇÃO"));
    }
};

// A class with Q_OBJECT defined in a .cpp file needs its moc output included after the class, so
// the include below has to stay last.
TALVORA_TEST_MAIN(TestFrmMedicos)
#include "tst_frmmedicos.moc"
