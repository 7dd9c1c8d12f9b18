/*
 * Drives the operator register through its buttons and boxes and checks the screen, the queued
 * message boxes and the Operador table together. Every test starts with operator 1, the
 * administrator, and operator 2, MARIA, in a new database with a session already open. The window
 * follows a shared record set, so a test moves that set to choose the operator and then clicks.
 * The same two buttons start and end an edit, which is why expectBrowsing is used to confirm that
 * the window has left edit mode. Passwords are stored as hashes and so are verified with
 * passwordIs instead of being compared as text.
 */
#include "common/searchhandoff.h"
#include "common/session.h"
#include "common/windowregistry.h"
#include "foundation/databasecreation.h"
#include "foundation/frmlog.h"
#include "foundation/frmoperador.h"
#include "foundation/gravalog.h"
#include "foundation/operatorpassword.h"
#include "foundation/operatorwindows.h"
#include "foundation/principal.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/units.h"
#include "shell/frmpesquisa.h"
#include "shell/mdiprincipal.h"
#include "shell/toolbarpadrao.h"
#include "support/faults.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QComboBox>
#include <QSqlQuery>
#include <optional>

using namespace talvora;
using namespace talvora::test;

namespace {

// Given to the starting database and checked again after saves that must leave the administrator's
// password alone.
const QString AdminPassword = QStringLiteral("s3nh@");
const QString Atencao = QStringLiteral("Atenção!");
// These texts are compared with the boxes character by character, so they must match what the
// window shows exactly.
const QString MsgLimitar = QStringLiteral("Você não pode limitar o acesso do administrador do sistema!");
const QString MsgNome = QStringLiteral("Você deve preencher o campo nome do operador!");
const QString MsgSenha = QStringLiteral("Para sua maior seguramça você deverá informar uma senha...");
const QString MsgConfere = QStringLiteral("Senha não confere com a confirmação, digite novamente!");

// Writes straight to the table, past the checks of the window. The password is hashed first, as
// passwordIs expects, and the limited flag goes into InAtivo as 1 or 0.
void insertOperator(int code, const QString &nome, const QString &senha, bool limitado = false)
{
    Database::run(QStringLiteral("INSERT INTO Operador (CodOperador, nome, Senha, InAtivo) VALUES (?, ?, ?, ?)"),
                  {code, nome, OperatorPassword::hash(senha), limitado ? 1 : 0});
}

// senha holds the stored hash, not the password that was typed.
struct StoredOperator
{
    QString nome;
    QString senha;
    bool limitado = false;
};

// Gives nullopt when the code does not exist, which lets saveRules ask for operator 3 before it
// has been created.
std::optional<StoredOperator> storedOperator(int code)
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT nome, Senha, InAtivo FROM Operador WHERE CodOperador = ?"), {code});
    if (!q.next())
        return std::nullopt;
    return StoredOperator{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0};
}

// Sorted by code, so the result can be compared directly with a literal list.
QList<int> storedCodes()
{
    return TestDb::integers(QStringLiteral("SELECT CodOperador FROM Operador ORDER BY CodOperador"));
}

// Checks the typed text against the stored hash. It is also false when the operator does not
// exist, so a true result proves both the row and the password.
bool passwordIs(int code, const QString &typed)
{
    const auto op = storedOperator(code);
    return op && OperatorPassword::check(typed, op->senha) == OperatorPassword::Check::Correct;
}

// The logs are files in the program folder, so a new database does not remove them. Left in place,
// entries of an earlier test would appear in the exact list that sessionLog expects.
void removeLogs()
{
    QDir folder(ProgramFolder::path());
    for (const QString &name : folder.entryList({QStringLiteral("*.log")}, QDir::Files))
        QFile::remove(folder.filePath(name));
}

} // namespace

class TestFrmOperador : public QObject
{
    Q_OBJECT

    MDIPrincipal *main = nullptr;
    // Becomes null when the window is destroyed; closesWithoutAsking relies on this.
    QPointer<frmOperador> form;

    // Expects the session that init has opened. It returns null if the window does not open as a
    // frmOperador.
    frmOperador *openForm()
    {
        form = qobject_cast<frmOperador *>(main->showChild(QStringLiteral("frmOperador")));
        return form;
    }

    // The frame that holds the form in the MDI area. It reads the form's parent, so the form must
    // be open.
    QMdiSubWindow *sub() const { return qobject_cast<QMdiSubWindow *>(form->parentWidget()); }

    // Keyboard focus goes to the active window only, so tests that type keys or check which box
    // has the cursor call this first.
    void focusWindow()
    {
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
    }

    // The order is that of txtFields: code, name, password, confirmation.
    QStringList texts() const
    {
        QStringList t;
        for (QLineEdit *edit : form->txtFields)
            t << edit->text();
        return t;
    }

    // Browsing shows in the captions: "&Novo" and "&Editar" here, "&Cancelar" and "&Salvar" during
    // an add or edit. The boxes and their labels are disabled, while deleting and the log button
    // are available.
    void expectBrowsing()
    {
        QCOMPARE(form->cmdAdd()->text(), QStringLiteral("&Novo"));
        QCOMPARE(form->cmdUpdate()->text(), QStringLiteral("&Editar"));
        QVERIFY(form->cmdDelete()->isEnabled());
        for (int i = 0; i < 4; ++i) {
            QVERIFY(!form->txtFields[i]->isEnabled());
            QVERIFY(!form->lblLabels[i]->isEnabled());
        }
        QVERIFY(!form->ChkDesativado->isEnabled());
        QVERIFY(form->Command2->isEnabled());
    }

private slots:
    // Global data of Qt Test: each test function is repeated for every engine.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        // Must be set before init runs, because the operators' passwords are hashed there.
        OperatorPassword::setHashIterations(1000);
        registerOperatorWindows();
    }

    // Clears what lives outside the database first: seams, search hand-off and log files. MARIA
    // can be inserted only after createStartingDatabase has made the table, and the session opens
    // last, on the finished data.
    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        removeLogs();
        TALVORA_FRESH_DATABASE();
        createStartingDatabase(AdminPassword);
        insertOperator(2, QStringLiteral("MARIA"), QStringLiteral("abc"));
        QVERIFY(openSession(main));
    }

    void cleanup()
    {
        closeSession();
    }

    // The search over the register lists the operators but never their stored passwords.
    void searchNeverShowsThePassword()
    {
        QVERIFY(openForm());
        // Calls the toolbar's handler directly with the button name, with the register as the open
        // child window.
        main->toolbarPadrao()->ToolbarPadrao_ButtonClick(QStringLiteral("Procurar"));
        auto *search = qobject_cast<frmPesquisa *>(main->childWindow(QStringLiteral("frmPesquisa")));
        QVERIFY(search);
        // Keeps the event loop running until the field list is filled, instead of expecting it to
        // be ready at once.
        QTRY_VERIFY(search->cmbCampos->count() > 0);
        QAbstractItemModel *grid = search->DataGridPesquisa->model();
        // Guards the loop below: if the field were missing from the list, no check inside would
        // run and the test would pass without proving anything.
        bool senhaListed = false;
        for (int f = 0; f < search->cmbCampos->count(); ++f) {
            if (search->cmbCampos->itemText(f).compare(QStringLiteral("Senha"), Qt::CaseInsensitive) != 0)
                continue;
            senhaListed = true;
            // The position in the field list is used as the grid column too, so both must keep the
            // same order.
            QVERIFY(search->DataGridPesquisa->isColumnHidden(f));
            const auto *items = qobject_cast<QStandardItemModel *>(search->cmbCampos->model());
            // A disabled item cannot be picked, so the field stays in the list but cannot be
            // searched by.
            QVERIFY(items && !items->item(f)->isEnabled());
        }
        QVERIFY(senhaListed);
        // A hidden column still has its data in the model. Reading every cell, hidden ones
        // included, shows that the hashes are not merely out of sight.
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                QVERIFY(!grid->index(r, c).data().toString().startsWith(QStringLiteral("$pbkdf2")));
    }

    void opensOnTheAdministrator()
    {
        QVERIFY(openForm());
        QCOMPARE(form->objectName(), QStringLiteral("frmOperador"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Cadastro de usuários do sistema..."));
        // The stored password is never turned back into the boxes.
        QCOMPARE(texts(), (QStringList{"1", "ADMINISTRADOR", "", ""}));
        QVERIFY(!form->ChkDesativado->isChecked());
        expectBrowsing();
        QCOMPARE(form->Command2->text(), QStringLiteral("Visualizar Arquivo de Log."));
        QCOMPARE(form->ChkDesativado->toolTip(), QStringLiteral("Desabilita acesso relatório financeiro e cadastro de usuários..."));

        // Every activation places the window 1100 twips above the centre and 1000 twips to its left.
        const QSize screen = main->screen()->geometry().size();
        const QSize area = main->mdiArea()->viewport()->size();
        const QSize size = sub()->size();
        // Centres on the screen, subtracts the offset, then keeps the result within the free space
        // of the MDI area. At 96 dpi 1000 twips are about 67 pixels: with a screen 1280 wide, a
        // window 600 wide and an area 800 wide, (1280 - 600) / 2 - 67 = 273 is cut to 800 - 600 =
        // 200. The inner qMax stops the upper limit from going below 0 when the window is larger
        // than the area.
        const QPoint expected(
            qBound(0, (screen.width() - size.width()) / 2 - twipsToPixels(1000, form->logicalDpiX()), qMax(0, area.width() - size.width())),
            qBound(0, (screen.height() - size.height()) / 2 - twipsToPixels(1100, form->logicalDpiY()), qMax(0, area.height() - size.height())));
        // Moves the window away, so that the final position can only come from the activation.
        sub()->move(0, 0);
        // Asking for a window that is already open returns that same window instead of a second
        // one.
        QCOMPARE(main->showChild(QStringLiteral("frmOperador")), form.data());
        // Activating the sub-window that is already active does nothing in Qt, so it is
        // deactivated first.
        main->mdiArea()->setActiveSubWindow(nullptr);
        main->mdiArea()->setActiveSubWindow(sub());
        QCOMPARE(sub()->pos(), expected);

        // A move of the shared set shows the row it lands on, the password boxes always empty.
        form->recordset()->moveLast();
        QCOMPARE(texts(), (QStringList{"2", "MARIA", "", ""}));

        // The boxes take passwords of up to 64 characters.
        focusWindow();
        // The boxes are disabled while browsing and would ignore the keys, so an edit is started
        // first.
        form->cmdUpdate()->click();
        // Eight letters repeated 8 times make the 64 characters allowed; the extra "ij" must be
        // dropped.
        const QString longest = QStringLiteral("abcdefgh").repeated(8);
        QTest::keyClicks(form->txtFields[2], longest + QStringLiteral("ij"));
        QCOMPARE(form->txtFields[2]->text(), longest);
        QCOMPARE(form->txtFields[2]->echoMode(), QLineEdit::Password);
        QCOMPARE(form->txtFields[3]->echoMode(), QLineEdit::Password);
        QCOMPARE(form->txtFields[3]->maxLength(), 64);
        QCOMPARE(form->txtFields[1]->maxLength(), 40);
        QVERIFY(form->txtFields[0]->isReadOnly());
    }

    // The code of a new operator is the highest + 1, also when the highest was freed by a deletion.
    void newCodes_data()
    {
        // Codes added beside the operators 1 and 2 that are there from the start.
        QTest::addColumn<QList<int>>("extra");
        QTest::addColumn<int>("deleted");  // deleted through the window first; 0 none
        QTest::addColumn<bool>("emptyTable");
        QTest::addColumn<int>("code");
        QTest::newRow("after the highest") << QList<int>{7} << 0 << false << 8;
        // Deleting 2 leaves 1 as the highest code, so the next one is 1 + 1 = 2.
        QTest::newRow("the freed highest code again") << QList<int>{} << 2 << false << 2;
        // With 1, 2 and 5 stored, deleting 2 leaves the highest at 5, so the new code is 6 and 2
        // is not reused.
        QTest::newRow("a freed code in the middle stays free") << QList<int>{5} << 2 << false << 6;
        QTest::newRow("empty table") << QList<int>{} << 0 << true << 1;
    }
    // Adds an operator by keyboard from start to finish, after an optional deletion through the
    // window, and checks the proposed code, the stored row and the screen after the save.
    void newCodes()
    {
        QFETCH(QList<int>, extra);
        QFETCH(int, deleted);
        QFETCH(bool, emptyTable);
        QFETCH(int, code);
        for (const int c : extra)
            insertOperator(c, QStringLiteral("OPERADOR %1").arg(c), QStringLiteral("x"));
        if (emptyTable)
            Database::run(QStringLiteral("DELETE FROM Operador"));
        openForm();
        focusWindow();
        if (deleted) {
            // The delete button acts on the current row, so the set is moved there first.
            QVERIFY(form->recordset()->findKey(deleted));
            // Answers are used in the order they are queued: Yes for the question, then Ok for the
            // notice.
            MessageBoxes::answer(MsgResult::Yes);
            MessageBoxes::answer(MsgResult::Ok);
            form->cmdDelete()->click();
            expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."),
                      QStringLiteral("Deseja apagar o registro selecionado?"), MsgButtons::YesNo);
            expectBox(1, MsgIcon::Information, Atencao, QStringLiteral("Registro excluído com sucesso!"));
            QVERIFY(!storedCodes().contains(deleted));
        }

        form->cmdAdd()->click();
        QCOMPARE(form->txtFields[0]->text(), QString::number(code));
        QCOMPARE(texts().mid(1), (QStringList{"", "", ""}));
        // The cursor starts in the name, because the code box is read-only.
        QCOMPARE(QApplication::focusWidget(), form->txtFields[1]);
        QTest::keyClicks(form->txtFields[1], QStringLiteral("JOANA"));
        QTest::keyClicks(form->txtFields[2], QStringLiteral("pw1"));
        QTest::keyClicks(form->txtFields[3], QStringLiteral("pw1"));
        const bool limitado = code != 1;  // the administrator is refused the flag (saveRules)
        form->ChkDesativado->setChecked(limitado);
        form->cmdUpdate()->click();
        expectBrowsing();
        const auto op = storedOperator(code);
        QVERIFY(op);
        QCOMPARE(op->nome, QStringLiteral("JOANA"));
        QCOMPARE(op->limitado, limitado);
        // The prefix shows that a hash was stored and not the typed text; passwordIs then shows
        // that it is the hash of that text.
        QVERIFY(op->senha.startsWith(QLatin1String("$pbkdf2-sha256$")));
        QVERIFY(passwordIs(code, QStringLiteral("pw1")));
        // The window stays on the operator just saved.
        QCOMPARE(form->txtFields[0]->text(), QString::number(code));
        QCOMPARE(form->txtFields[2]->text(), QString());  // the typed password does not stay on screen
    }

    // The checks of a save, in their order, for a new operator (3) and for edits of operator 1 and 2.
    void saveRules_data()
    {
        QTest::addColumn<int>("code");  // 3: a new operator
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("confirmacao");
        QTest::addColumn<bool>("limitado");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("focus");  // the box that gets the cursor after a refusal; -1 saved
        QTest::addColumn<QString>("password");  // the password the operator has afterwards

        // The one check that warns without stopping: the flag is cleared and the same click goes
        // on to save.
        QTest::newRow("administrator limited: refused, cleared, saved in one click")
            << 1 << "ADMINISTRADOR" << "" << "" << true << QStringList{MsgLimitar} << -1 << AdminPassword;
        QTest::newRow("limited operator") << 2 << "MARIA" << "" << "" << true << QStringList{} << -1 << "abc";
        // One click gives two messages here. The refused flag comes first and does not stop the
        // checks, then the missing name stops the save.
        QTest::newRow("administrator limited and no name") << 1 << "" << "" << "" << true
                                                           << QStringList{MsgLimitar, MsgNome} << 1 << AdminPassword;
        // The empty password means that operator 3 does not exist afterwards, so there is no
        // password to verify.
        QTest::newRow("empty name") << 3 << "" << "abc" << "abc" << false << QStringList{MsgNome} << 1 << "";
        // Only a truly empty name is refused. For passwords the rule is stricter: blanks count as
        // no password, as a later row shows.
        QTest::newRow("name of blanks accepted") << 3 << "   " << "abc" << "abc" << false << QStringList{} << -1 << "abc";
        QTest::newRow("new operator without a password") << 3 << "JOANA" << "" << "" << false << QStringList{MsgSenha} << 2 << "";
        QTest::newRow("password of blanks") << 3 << "JOANA" << "   " << "   " << false << QStringList{MsgSenha} << 2 << "";
        // The two boxes are compared with regard to case: "abc" and "ABC" do not match.
        QTest::newRow("confirmation differs in case") << 3 << "JOANA" << "abc" << "ABC" << false << QStringList{MsgConfere}
                                                      << 2 << "";
        QTest::newRow("confirmation missing") << 3 << "JOANA" << "abc" << "" << false << QStringList{MsgConfere} << 2 << "";
        // In an edit, two empty boxes mean that the password is not being changed. For a new
        // operator the same input is refused.
        QTest::newRow("edit with both boxes empty keeps the password")
            << 2 << "MARIA SILVA" << "" << "" << false << QStringList{} << -1 << "abc";
        QTest::newRow("edit with a new password") << 2 << "MARIA" << "nova1" << "nova1" << false << QStringList{} << -1 << "nova1";
        QTest::newRow("edit with blanks for a password") << 2 << "MARIA" << "  " << "  " << false << QStringList{MsgSenha}
                                                         << 2 << "abc";
        // Text in either box counts as a wish to change the password. With the password itself
        // empty, the missing password is reported before the comparison is made.
        QTest::newRow("edit with the confirmation alone") << 2 << "MARIA" << "" << "abc" << false << QStringList{MsgSenha}
                                                          << 2 << "abc";
        QTest::newRow("edit with a wrong confirmation") << 2 << "MARIA" << "nova1" << "nova2" << false
                                                        << QStringList{MsgConfere} << 2 << "abc";
    }
    // Fills the window for one data row, saves with a single click and follows one of two paths:
    // focus >= 0 expects a refusal that changed nothing, -1 expects a stored operator.
    void saveRules()
    {
        QFETCH(int, code);
        QFETCH(QString, nome);
        QFETCH(QString, senha);
        QFETCH(QString, confirmacao);
        QFETCH(bool, limitado);
        QFETCH(QStringList, messages);
        QFETCH(int, focus);
        QFETCH(QString, password);
        openForm();
        focusWindow();
        // With 1 and 2 stored, 3 is the code that a new operator is given.
        if (code == 3) {
            form->cmdAdd()->click();
        } else {
            QVERIFY(form->recordset()->findKey(code));
            form->cmdUpdate()->click();
            QCOMPARE(form->txtFields[2]->text(), QString());
            QCOMPARE(form->txtFields[3]->text(), QString());
        }
        QCOMPARE(form->txtFields[0]->text(), QString::number(code));
        form->txtFields[1]->setText(nome);
        form->txtFields[2]->setText(senha);
        form->txtFields[3]->setText(confirmacao);
        form->ChkDesativado->setChecked(limitado);
        // Taken before the click for comparison after a refusal. It is empty for operator 3, who
        // does not exist yet.
        const auto before = storedOperator(code);

        // One answer is queued for each expected message, and the count after the click shows a
        // missing or an extra box.
        for (int i = 0; i < messages.size(); ++i)
            MessageBoxes::answer(MsgResult::Ok);
        form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), messages.size());
        for (int i = 0; i < messages.size(); ++i)
            expectBox(i, MsgIcon::Information, Atencao, messages.at(i));
        // This holds after a refusal too: when the name is missing as well, the flag has already
        // been cleared.
        if (limitado && code == 1)
            QVERIFY(!form->ChkDesativado->isChecked());

        if (focus >= 0) {
            // Nothing written; the window keeps its mode and what was typed.
            QCOMPARE(form->cmdUpdate()->text(), QStringLiteral("&Salvar"));
            QCOMPARE(form->cmdAdd()->text(), QStringLiteral("&Cancelar"));
            QCOMPARE(QApplication::focusWidget(), form->txtFields[focus]);
            QCOMPARE(texts(), (QStringList{QString::number(code), nome, senha, confirmacao}));
            // A refused new operator must not leave a row behind.
            QCOMPARE(storedCodes(), (QList<int>{1, 2}));
            // Only edits have an earlier row to compare. The hash is compared as text, so even
            // storing the same password again would be noticed.
            if (before) {
                const auto after = storedOperator(code);
                QCOMPARE(after->nome, before->nome);
                QCOMPARE(after->senha, before->senha);
            }
            if (!password.isEmpty())
                QVERIFY(passwordIs(code, password));
            return;
        }
        expectBrowsing();
        const auto after = storedOperator(code);
        QVERIFY(after);
        QCOMPARE(after->nome, nome);
        // For the administrator the flag is stored as off although the box was checked before the
        // click.
        QCOMPARE(after->limitado, limitado && code != 1);
        QVERIFY(passwordIs(code, password));
        // After a change of password the old one must stop working, besides the new one being
        // accepted.
        if (code == 2 && password != QLatin1String("abc"))
            QVERIFY(!passwordIs(code, QStringLiteral("abc")));
    }

    // Tries the delete button on operator 1, then on operator 2 while that operator is the one
    // logged in.
    void administratorIsNeverDeleted()
    {
        openForm();
        // A single Ok is enough, because the refusal is a notice and no question is asked.
        MessageBoxes::answer(MsgResult::Ok);
        form->cmdDelete()->click();
        // Refused before any confirmation is asked.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, Atencao, QStringLiteral("Você não pode excluir o administrador do sistema!"));
        QCOMPARE(storedCodes(), (QList<int>{1, 2}));
        expectBrowsing();

        // Any other operator goes, the one logged in included; the last row deleted shows the new last row.
        Session::instance().start(2, QStringLiteral("MARIA"), false, 1, QStringLiteral("Clínica"));
        form->recordset()->moveLast();
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        form->cmdDelete()->click();
        QCOMPARE(storedCodes(), (QList<int>{1}));
        QCOMPARE(texts(), (QStringList{"1", "ADMINISTRADOR", "", ""}));
        // The session object is shared by the whole program, so the operator started by hand here
        // is taken out again before cleanup.
        Session::instance().clear();
    }

    // Another workstation saved the code this window shows first: the operator is saved under the next free
    // code with what was typed, and told so.
    void codeTakenByAnotherWorkstation()
    {
        openForm();
        form->cmdAdd()->click();
        // The code shown is a proposal, the highest + 1, and is not reserved; another station can
        // still take it before the save.
        QCOMPARE(form->txtFields[0]->text(), QStringLiteral("3"));
        form->txtFields[1]->setText(QStringLiteral("JOANA"));
        form->txtFields[2]->setText(QStringLiteral("pw1"));
        form->txtFields[3]->setText(QStringLiteral("pw1"));
        {
            // The block ends the other workstation before this window saves.
            OtherWorkstation other;
            // "zzz" is not a hash, which does not matter here: only the name of operator 3 is read
            // back.
            other.exec(QStringLiteral("INSERT INTO Operador (CodOperador, nome, Senha, InAtivo) VALUES (3, ?, ?, 0)"),
                       {QStringLiteral("OUTRA ESTAÇÃO"), QStringLiteral("zzz")});
        }
        MessageBoxes::answer(MsgResult::Ok);
        // Code 3 is taken by now, so the save moves on to 4 and tells the user in one box.
        form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("O código 3 foi usado por outra estação; o registro foi salvo com o código 4."));
        expectBrowsing();
        QCOMPARE(form->txtFields[0]->text(), QStringLiteral("4"));
        // The other station's row must be intact, which shows that the save did not overwrite it.
        QCOMPARE(storedOperator(3)->nome, QStringLiteral("OUTRA ESTAÇÃO"));
        QCOMPARE(storedOperator(4)->nome, QStringLiteral("JOANA"));
        QVERIFY(passwordIs(4, QStringLiteral("pw1")));
    }

    void closesWithoutAsking_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("adding") << true;
        QTest::newRow("editing") << false;
    }
    // Quits in the middle of an add or an edit. The typed values are dropped without a question,
    // and no box may appear.
    void closesWithoutAsking()
    {
        QFETCH(bool, adding);
        openForm();
        (adding ? form->cmdAdd() : form->cmdUpdate())->click();
        form->txtFields[1]->setText(QStringLiteral("DIGITADO"));
        form->txtFields[2]->setText(QStringLiteral("pw1"));
        form->txtFields[3]->setText(QStringLiteral("pw1"));
        form->cmdQuit()->click();
        // Delivers the pending deletion, without which the form pointer could still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(MessageBoxes::shown().isEmpty());
        // Covers the add, where a new code would appear; the name check after it covers the edit
        // of operator 1.
        QCOMPARE(storedCodes(), (QList<int>{1, 2}));
        QCOMPARE(storedOperator(1)->nome, QStringLiteral("ADMINISTRADOR"));
    }

    // The log viewer opens as a child window for the operator on screen; the register stays open.
    void sessionLog_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("logged");
        QTest::newRow("operator with sessions") << 2 << true;
        QTest::newRow("operator who never logged in") << 1 << false;
    }
    // Writes the log entries first, then opens the viewer from the register and closes it again.
    void sessionLog()
    {
        QFETCH(int, code);
        QFETCH(bool, logged);
        if (logged) {
            Principal::GravaLog(Principal::LogSessionStart, qint16(code));
            Principal::GravaLog(Principal::LogSessionEnd, qint16(code));
        }
        // Another operator's log is not listed.
        Principal::GravaLog(Principal::LogSessionStart, 7);
        openForm();
        QVERIFY(form->recordset()->findKey(code));
        // An answer is queued only where a notice is expected.
        if (!logged)
            MessageBoxes::answer(MsgResult::Ok);
        form->Command2->click();

        auto *viewer = qobject_cast<frmLog *>(main->childWindow(QStringLiteral("frmLog")));
        QVERIFY(viewer);
        QCOMPARE(main->childWindow(QStringLiteral("frmOperador")), form.data());
        // The viewer carries the name of the selected operator as its title, which shows that it
        // follows the row on screen.
        QCOMPARE(viewer->windowTitle(), code == 1 ? QStringLiteral("ADMINISTRADOR") : QStringLiteral("MARIA"));
        QStringList rows;
        for (int i = 0; i < viewer->ListLog->count(); ++i)
            rows << viewer->ListLog->item(i)->text();
        // The list begins with an empty line, followed by the entries in the order they were
        // written: start, then end.
        if (logged) {
            QCOMPARE(MessageBoxes::shown().size(), 0);
            // The test clock is fixed.
            QCOMPARE(rows, (QStringList{QString(), QStringLiteral("17/12/2026 às 10:30:00- Sessão iniciada"),
                                        QStringLiteral("17/12/2026 às 10:30:00- Finalizada Sessão")}));
        } else {
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(0, MsgIcon::Information, Atencao, QStringLiteral("Não existe arquivo de Log para o operador selecionado!"));
            QVERIFY(rows.isEmpty());
        }

        // "&Ok" closes the viewer with its frame: no empty frame is left behind.
        const int open = main->openSubWindows().size();
        // Fetched before the click, because the viewer cannot be asked for its parent once it is
        // gone.
        QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow *>(viewer->parentWidget());
        QCOMPARE(viewer->Command1->text(), QStringLiteral("&Ok"));
        QTest::mouseClick(viewer->Command1, Qt::LeftButton);
        // Waits while the event loop runs, as the frame is not necessarily destroyed within the
        // click itself.
        QTRY_VERIFY(!frame);
        QVERIFY(!main->childWindow(QStringLiteral("frmLog")));
        QCOMPARE(main->openSubWindows().size(), open - 1);
        QCOMPARE(main->childWindow(QStringLiteral("frmOperador")), form.data());
    }

    // A pick in the search window arrives as text in a shared variable. The register reads it when
    // it is activated, moves to that code and empties the variable.
    void searchPickShowsTheOperator()
    {
        openForm();
        SearchHandoff::RetornoPesquisa1 = QStringLiteral("2");
        // Leaves and enters the window again, since the pick is taken up on activation.
        main->mdiArea()->setActiveSubWindow(nullptr);
        main->mdiArea()->setActiveSubWindow(sub());
        QCOMPARE(texts(), (QStringList{"2", "MARIA", "", ""}));
        // Must be empty afterwards, or the next activation would jump back to the same operator.
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
    }
};

TALVORA_TEST_MAIN(TestFrmOperador)
#include "tst_frmoperador.moc"
