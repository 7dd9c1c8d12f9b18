/*
 * Drives the login window through its own widgets with simulated clicks and keys, then checks what
 * a login leaves behind: panel texts of the main window, the session, the log of each operator,
 * the stored password and the requests to end the run. Before a test, the state shared by the
 * whole process is reset and a new database gets the same four operators and two companies, so
 * expected codes and list positions hold throughout. Answers to message boxes and handlers for
 * modal windows must be set up before the click or call that opens them, because that call does
 * not return until the window is closed.
 */
#include "common/session.h"
#include "common/windowregistry.h"
#include "foundation/dlgadministrador.h"
#include "foundation/frmoperador.h"
#include "foundation/frmsenha.h"
#include "foundation/frmtermossoftware.h"
#include "foundation/modencript.h"
#include "foundation/operatorpassword.h"
#include "platform/database.h"
#include "platform/installationsettings.h"
#include "platform/passwordhash.h"
#include "platform/programfolder.h"
#include "platform/units.h"
#include "shell/mdiprincipal.h"
#include "support/loginfixture.h"
#include "support/faults.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>

using namespace talvora;
using namespace talvora::test;

namespace {

// The expected lines carry a constant date and time, so they match only while the program's clock
// is held at that moment. The accents are written as UTF-8 bytes and the quotes and the CR LF
// belong to the line, since logs are compared byte by byte. A hex escape takes in each hex digit
// that follows it; here the next letters, s and o, are not hex digits and end it.
const QByteArray StartLine = "\"17/12/2026 \xC3\xA0s 10:30:00- Sess\xC3\xA3o iniciada\"\r\n";
const QByteArray EndLine = "\"17/12/2026 \xC3\xA0s 10:30:00- Finalizada Sess\xC3\xA3o\"\r\n";

// The file name is the operator code padded with zeros to five digits: code 2 gives 00002.log. A
// log that does not exist reads as empty, so a test that expects a line fails on the comparison.
QByteArray logOf(int code)
{
    QFile f(ProgramFolder::path() + QStringLiteral("%1.log").arg(code, 5, 10, QLatin1Char('0')));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Logs are appended to and the tests compare whole files, so a log left by an earlier test with
// the same operator code would spoil the result.
void removeLogs()
{
    QDir folder(ProgramFolder::path());
    for (const QString &name : folder.entryList({QStringLiteral("*.log")}, QDir::Files))
        QFile::remove(folder.filePath(name));
}

// Looks the main window up without building it. The result is null while there is none, and
// several tests rely on that to show that the login came first.
MDIPrincipal *mainWindow()
{
    return dynamic_cast<MDIPrincipal *>(WindowRegistry::existingMainWindow());
}

// Fills the window and clicks OK; company -1 leaves the company list untouched.
void typeLogin(FrmSenha *login, const QString &user, const QString &password, int company = 0)
{
    // The company is a position in the list, not a company code: 1 picks the second entry, whose
    // code is 2. setText replaces what an earlier attempt left in the boxes, so the function can
    // be called repeatedly on one window.
    login->txtSenha[0]->setText(user);
    login->txtSenha[1]->setText(password);
    if (company >= 0)
        login->ComboEmpresas->setCurrentIndex(company);
    QTest::mouseClick(login->cmdOK, Qt::LeftButton);
}

// A login over the running session, typed into the modal window when it opens.
bool loginOverSession(const QString &user, const QString &password, int company = 0)
{
    // The handler is registered first because showOverSession() blocks until its window closes. It
    // copies its captures, and a failed QVERIFY inside it leaves only the handler, not the test
    // that called it. A refused login keeps the window open, so it is then cancelled; otherwise
    // the modal loop would go on waiting.
    whenModal([=](QWidget *modal) {
        auto *login = qobject_cast<FrmSenha *>(modal);
        QVERIFY(login);
        typeLogin(login, user, password, company);
        if (login->isVisible())
            QTest::mouseClick(login->CmdCancel, Qt::LeftButton);
    });
    return FrmSenha::showOverSession();
}

// A null variant that still has a type, to be bound as SQL NULL where a date and time belongs.
QVariant nullDateTime()
{
    return QVariant(QMetaType::fromType<QDateTime>());
}

} // namespace

// QtTest runs each private slot as a test, with init() and cleanup() around every data row. The
// pointer to the login window is a QPointer because the window deletes itself on closing: it then
// turns null, which lets a test wait for the release and lets cleanup() delete a window that is
// still there.
class TestFrmSenha : public QObject
{
    Q_OBJECT

    QPointer<FrmSenha> login;

    FrmSenha *openFirstLogin()
    {
        login = FrmSenha::showFirstLogin();
        return login;
    }

private slots:
    // Adds global data, so the whole set of tests runs once for each database engine. A test that
    // must tell the engines apart reads the name with QFETCH_GLOBAL.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        // A low iteration count keeps password hashing cheap, as most tests here log in at least
        // once. It is set before any test stores or checks a password.
        OperatorPassword::setHashIterations(1000);
        // A plain widget is registered under the wizard's name, so the tests can see whether a
        // login opens it without depending on what it contains.
        WindowRegistry::registerWindow(QStringLiteral("frmCadastro_Inicial"), []() -> QWidget * {
            auto *wizard = new QWidget;
            wizard->setWindowTitle(QStringLiteral("Configuração inicial"));
            return wizard;
        });
    }

    void init()
    {
        // These resets cover state that outlives a single window: seams, log files, end requests,
        // the count of wrong passwords, the upgrade hook and the main window. Without them a wrong
        // password in one test would count towards the limit of three in the next. An empty
        // upgrade hook means that the real upgrade runs.
        resetSeams();
        removeLogs();
        Run::resetEndRequests();
        FrmSenha::resetRun();
        FrmSenha::setUpgrade({});
        WindowRegistry::discardMainWindow();
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        // With these settings a login goes straight through, showing neither the terms nor the
        // wizard. The tests of those two gates take the setting back with an UPDATE of their own.
        LoginFixture::setSettings(QDateTime(QDate(2026, 1, 2), QTime(9, 0)), 1);
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET Nome_Fantasia = ? WHERE Emp_Codigo = 1"),
                      {QStringLiteral("CLINICA CENTRAL")});
        // Passwords are the names in small letters. The operators cover the two ways of being
        // limited: JOSE by the flag in the last argument, ANA by the ending of the name itself.
        LoginFixture::addOperator(2, QStringLiteral("MARIA"), QStringLiteral("maria"));
        LoginFixture::addOperator(3, QStringLiteral("JOSE"), QStringLiteral("jose"), true);
        LoginFixture::addOperator(4, QStringLiteral("ANA(Limitado)"), QStringLiteral("ana"));
        LoginFixture::addCompany(2, QStringLiteral("CLINICA NORTE"));
    }

    void cleanup()
    {
        // Deleting a null pointer does nothing, so this also holds when the login has already
        // released itself. The settings file is removed because a test that writes a value there
        // would otherwise pass it on to the next one.
        delete login.data();
        WindowRegistry::discardMainWindow();
        QFile::remove(InstallationSettings::filePath());
    }

    void loadsListsAndPlacesItself()
    {
        // The lists are filled by the constructor, so they can be checked before the window is
        // shown. The title is still the first one here; it changes to the name with the program
        // version by the time the main window exists.
        FrmSenha window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Talvora Login:"));
        QStringList names;
        for (int i = 0; i < window.ListUsers1->count(); ++i)
            names << window.ListUsers1->item(i)->text();
        QCOMPARE(names, QStringList({"ADMINISTRADOR", "MARIA", "JOSE", "ANA(Limitado)"}));
        QCOMPARE(window.ComboEmpresas->count(), 2);
        QCOMPARE(window.ComboEmpresas->itemText(0), QStringLiteral("CLINICA CENTRAL"));
        QCOMPARE(window.ComboEmpresas->itemData(0).toInt(), 1);
        QCOMPARE(window.ComboEmpresas->currentIndex(), -1);
        QCOMPARE(window.txtSenha[1]->echoMode(), QLineEdit::Password);
        QCOMPARE(window.cmdOK->text(), QStringLiteral("&OK"));
        QCOMPARE(window.CmdCancel->text(), QStringLiteral("&Cancelar"));

        // The main window is built once the login has been drawn, hidden, and the login stands near the lower
        // right corner of its area.
        QVERIFY(!mainWindow());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(mainWindow());
        QVERIFY(!mainWindow()->isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("Talvora ASO ") + Run::programVersion());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize own = window.frameGeometry().size();
        const int dpi = window.logicalDpiX();
        // QRect::right() is the last column inside the rectangle, hence the + 1. A twip is 1/1440
        // inch, so at 96 dpi 400 twips are about 27 pixels and 700 about 47. In an area 1920 wide
        // starting at 0, a window 500 wide stands at about 1920 - 500 - 27 = 1393. qMax keeps the
        // left and top edges inside the area when the window is too large for it.
        QCOMPARE(window.pos(), QPoint(qMax(area.x(), area.right() + 1 - own.width() - twipsToPixels(400, dpi)),
                                      qMax(area.y(), area.bottom() + 1 - own.height() - twipsToPixels(700, dpi))));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), window.txtSenha[0]);

        // A name clicked in the list goes to the name box, and the password box takes the focus.
        QListWidgetItem *maria = window.ListUsers1->item(1);
        // Item views take mouse events on their viewport, so the click is sent there, at the
        // centre of the row as it is laid out.
        QTest::mouseClick(window.ListUsers1->viewport(), Qt::LeftButton, {}, window.ListUsers1->visualItemRect(maria).center());
        QCOMPARE(window.txtSenha[0]->text(), QStringLiteral("MARIA"));
        QCOMPARE(QApplication::focusWidget(), window.txtSenha[1]);

        // The company list moves to its first company when it gets the focus with none chosen.
        window.ComboEmpresas->setFocus();
        QCOMPARE(window.ComboEmpresas->currentIndex(), 0);
    }

    void upgradeRunsBeforeTheListsFill()
    {
        // The upgrade of this test leaves a row of its own in each list: seeing it there shows the order.
        FrmSenha::setUpgrade([]() {
            LoginFixture::addOperator(9, QStringLiteral("DEPOIS DA ATUALIZACAO"), QStringLiteral("x"));
            LoginFixture::addCompany(7, QStringLiteral("EMPRESA DA ATUALIZACAO"));
        });
        FrmSenha window;
        // Four operators from init() and the one added by the upgrade. Its code, 9, is the
        // highest, which puts it last in the list.
        QCOMPARE(window.ListUsers1->count(), 5);
        QCOMPARE(window.ListUsers1->item(4)->text(), QStringLiteral("DEPOIS DA ATUALIZACAO"));
        QCOMPARE(window.ComboEmpresas->count(), 3);

        // The real upgrade: a database left one step behind is current once the window has loaded.
        FrmSenha::setUpgrade({});
        // The two version numbers go together: the row is set one below the version expected after
        // loading. Constructing the window is enough to run the upgrade, so it is destroyed again
        // at once.
        Database::run(QStringLiteral("UPDATE Utilitarios SET VersaoDB = 169"));
        {
            FrmSenha upgraded;
        }
        QSqlQuery version = Database::run(QStringLiteral("SELECT VersaoDB FROM Utilitarios"));
        QVERIFY(version.next());
        QCOMPARE(version.value(0).toInt(), 170);

        // A failing upgrade is skipped without a word and the window still loads.
        FrmSenha::setUpgrade([]() { Database::run(QStringLiteral("ALTER TABLE Nada ADD COLUMN x INTEGER")); });
        // The hook alters a table that does not exist, so its statement fails. The count is still
        // five because the operator added by the first hook stays in the database.
        FrmSenha second;
        QCOMPARE(second.ListUsers1->count(), 5);
        QVERIFY(MessageBoxes::shown().isEmpty());
    }

    // An operator table that cannot be read to its end: the list is not offered in part, and a name past the
    // failure is reported as a data error, not as an operator who does not exist. On SQLite a damaged page;
    // on PostgreSQL a row the server fails to give.
    void unreadableOperatorTable()
    {
        QFETCH_GLOBAL(QString, engine);
        // The thirty extra letters make the rows long, so that 3000 of them spread over many pages
        // and damage to one page leaves readable rows around it. One transaction around the
        // inserts avoids a commit for each row.
        const auto name = [](int code) { return QStringLiteral("OPERADOR %1 ").arg(code) + QString(30, QLatin1Char('X')); };
        Database::run(QStringLiteral("BEGIN"));
        for (int code = 10; code < 3010; ++code)
            Database::run(QStringLiteral("INSERT INTO Operador (CodOperador, nome, Senha, InAtivo) VALUES (?, ?, ?, 0)"),
                          {code, name(code), QStringLiteral("x")});
        Database::run(QStringLiteral("COMMIT"));
        if (engine == QLatin1String("sqlite")) {
            damageTablePage(QStringLiteral("Operador"));
        } else {
            Database::run(QStringLiteral("ALTER TABLE Operador RENAME TO Operador_Guardado"));
            // The view takes the table's old name, so the program reads it unaware. Only for code
            // 1530, about the middle of 10 to 3009, does the CASE reach the division, 1 / (1530 -
            // 1530), which makes the server raise an error; the other rows take the ELSE branch.
            Database::run(QStringLiteral("CREATE VIEW Operador AS SELECT CodOperador, CASE WHEN CodOperador = 1530 THEN "
                                         "nome || (1 / (CodOperador - 1530)) ELSE nome END AS nome, Senha, InAtivo "
                                         "FROM Operador_Guardado"));
            // Rows in key order straight from the index: the failure comes in the middle of the rows.
            Database::run(QStringLiteral("SET enable_sort TO off"));
        }
        FrmSenha window;
        // Rows read before the failure are dropped too: an empty list, not a partial one. The
        // companies come from another table and still load.
        QCOMPARE(window.ListUsers1->count(), 0);
        QCOMPARE(window.ComboEmpresas->count(), 2);
        QVERIFY(MessageBoxes::shown().isEmpty());

        MessageBoxes::answer(MsgResult::Ok);
        // 3009 is the last code inserted, so a search that reads in key order meets the failure
        // before it gets to this name.
        typeLogin(&window, name(3009), QStringLiteral("x"));
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Critical);
        // Just the start of the text is compared, since the rest depends on the error and so on
        // the engine.
        QVERIFY2(MessageBoxes::last().text.startsWith(QStringLiteral("Código do Erro: ")), qPrintable(MessageBoxes::last().text));
        // SET lasts for the whole server session, so the planner option is put back for whatever
        // uses the connection next.
        if (engine == QLatin1String("postgresql"))
            Database::run(QStringLiteral("RESET enable_sort"));
    }

    // The company column is a list position, so 1 stands for the company with code 2. The limited
    // rows show that JOSE gets the ending added in the panel while ANA, whose name already has it,
    // does not get it twice.
    void correctLogin_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("company");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("panel2");
        QTest::addColumn<bool>("limited");
        QTest::newRow("plain operator") << "MARIA" << "maria" << 1 << 2 << "MARIA" << false;
        QTest::newRow("blanks and letter case") << "  maria " << " maria " << 0 << 2 << "MARIA" << false;
        QTest::newRow("limited operator") << "JOSE" << "jose" << 0 << 3 << "JOSE(Limitado)" << true;
        QTest::newRow("name ending in (Limitado)") << "ANA(Limitado)" << "ana" << 0 << 4 << "ANA(Limitado)" << true;
    }
    void correctLogin()
    {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(int, company);
        QFETCH(int, code);
        QFETCH(QString, panel2);
        QFETCH(bool, limited);
        FrmSenha *window = openFirstLogin();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        typeLogin(window, typed, password, company);

        QVERIFY(MessageBoxes::shown().isEmpty());
        MDIPrincipal *main = mainWindow();
        // Panel 2 shows the operator, 4 the company name, 5 the company code and 9 the operator
        // code.
        QCOMPARE(main->panelText(2), panel2);
        QCOMPARE(main->panelText(4), company == 0 ? QStringLiteral("CLINICA CENTRAL") : QStringLiteral("CLINICA NORTE"));
        QCOMPARE(main->panelText(5), company == 0 ? QStringLiteral("1") : QStringLiteral("2"));
        QCOMPARE(main->panelText(9), QString::number(code));
        QCOMPARE(Session::instance().isLimited(), limited);
        QCOMPARE(int(FrmSenha::OperadorLogado()), code);
        // A start is written after an empty line that separates sessions. There is no end line
        // yet, as the session is still running.
        QCOMPARE(logOf(code), QByteArray("\r\n") + StartLine);

        QTRY_VERIFY(!login);  // closed and released
        QVERIFY(main->isVisible());
        QCOMPARE(main->selectedGroup(), 0);
        QVERIFY(main->childWindow(QStringLiteral("frmSuporte")));
        QVERIFY(!main->childWindow(QStringLiteral("frmCadastro_Inicial")));
        QCOMPARE(Run::endRequests(), 0);
    }

    // Follows one main window through two changes of session and a cancelled one. The log files
    // show the order: the previous session is closed in the file of its own operator before the
    // new one starts.
    void aLoginOverTheSessionEndsThePreviousOne()
    {
        FrmSenha *window = openFirstLogin();
        typeLogin(window, QStringLiteral("MARIA"), QStringLiteral("maria"), 0);
        MDIPrincipal *main = mainWindow();
        auto *child = new QWidget;
        main->addChild(child);

        QVERIFY(loginOverSession(QStringLiteral("ADMINISTRADOR"), QStringLiteral("adm123"), 1));
        // Operator 2 gets the end line although operator 1 is the one logging in; operator 1's
        // file holds just a start.
        QCOMPARE(logOf(2), QByteArray("\r\n") + StartLine + EndLine);
        QCOMPARE(logOf(1), QByteArray("\r\n") + StartLine);
        QCOMPARE(main->panelText(2), QStringLiteral("ADMINISTRADOR"));
        QCOMPARE(main->panelText(4), QStringLiteral("CLINICA NORTE"));
        QVERIFY(child->isVisible());  // the open windows stay open

        // The same operator again, for another company: end, separator and a new start in one file.
        QVERIFY(loginOverSession(QStringLiteral("ADMINISTRADOR"), QStringLiteral("adm123"), 0));
        QCOMPARE(logOf(1), QByteArray("\r\n") + StartLine + EndLine + QByteArray("\r\n") + StartLine);
        QCOMPARE(main->panelText(4), QStringLiteral("CLINICA CENTRAL"));
        // The three are the widget added by this test, the home page and the support panel.
        QCOMPARE(main->openSubWindows().size(), 3);  // the home page and the support panel brought to the front, not doubled

        // A cancelled login over the session changes nothing and does not end the run.
        whenModal([](QWidget *modal) { QTest::mouseClick(qobject_cast<FrmSenha *>(modal)->CmdCancel, Qt::LeftButton); });
        QVERIFY(!FrmSenha::showOverSession());
        QCOMPARE(main->panelText(2), QStringLiteral("ADMINISTRADOR"));
        QCOMPARE(int(FrmSenha::OperadorLogado()), 1);
        QCOMPARE(Run::endRequests(), 0);
    }

    // The attempts column shows that only a wrong password for an existing operator counts. Empty
    // and wrong passwords have messages that differ just in a capital letter and the exclamation
    // marks, so the texts must be kept exact. The last row makes sure that a longer password is
    // not cut down to the stored one before comparing.
    void refusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("attempts");
        QTest::newRow("no name") << "   " << "maria" << 0 << "Você deve digitar o nome do usuário!" << "txtSenha_0" << 0;
        QTest::newRow("empty password") << "MARIA" << "" << 0 << "Senha inválida!" << "txtSenha_1" << 0;
        QTest::newRow("blank password") << "MARIA" << "   " << 0 << "Senha inválida!" << "txtSenha_1" << 0;
        QTest::newRow("no company") << "MARIA" << "maria" << -1 << "Selecione a Empresa que deseja abrir!" << "ComboEmpresas" << 0;
        QTest::newRow("unknown name") << "PEDRO" << "maria" << 0 << "Usuário não encontrado!!!" << "txtSenha_0" << 0;
        QTest::newRow("wrong password") << "MARIA" << "mario" << 0 << "Senha Inválida!!!" << "txtSenha_1" << 1;
        QTest::newRow("the password and more") << "MARIA" << "maria12" << 0 << "Senha Inválida!!!" << "txtSenha_1" << 1;
    }
    void refusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, company);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(int, attempts);
        FrmSenha *window = openFirstLogin();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // typeLogin() does not touch the list for a negative company, so the empty choice is made
        // here.
        if (company < 0)
            window->ComboEmpresas->setCurrentIndex(-1);
        MessageBoxes::answer(MsgResult::Ok);
        typeLogin(window, user, password, company);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().text, message);
        QCOMPARE(MessageBoxes::last().title, QStringLiteral("Atenção!"));
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Information);
        if (focus == QLatin1String("ComboEmpresas")) {
            // The list drops down, its popup holding the focus.
            QVERIFY(window->ComboEmpresas->view()->isVisible());
            QVERIFY(QApplication::focusWidget() == window->ComboEmpresas
                    || QApplication::focusWidget() == window->ComboEmpresas->view());
        } else {
            // The boxes of the txtSenha array are told apart by object names made of the array
            // name and the index, such as txtSenha_1.
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        }
        QCOMPARE(int(FrmSenha::TentativasLogin()), attempts);
        QVERIFY(window->isVisible());
        // An empty operator text means that no session was started by the refused attempt.
        QCOMPARE(Session::instance().operatorPanelText(), QString());
        // The dropped-down list is a popup window of its own and is closed before the test ends.
        if (company < 0)
            window->ComboEmpresas->hidePopup();
    }

    // The count belongs to the run, not to a window: two wrong passwords in the first login and
    // one in a later login make three. The correct login between them is needed to show that
    // success does not set it back to zero.
    void thirdWrongPasswordOfTheRunEndsIt()
    {
        FrmSenha *window = openFirstLogin();
        for (int i = 0; i < 2; ++i) {
            MessageBoxes::answer(MsgResult::Ok);
            typeLogin(window, QStringLiteral("MARIA"), QStringLiteral("errada"));
        }
        // Empty passwords in between do not count.
        for (int i = 0; i < 3; ++i) {
            MessageBoxes::answer(MsgResult::Ok);
            typeLogin(window, QStringLiteral("MARIA"), QString());
        }
        QCOMPARE(int(FrmSenha::TentativasLogin()), 2);
        // A correct login does not reset the count...
        typeLogin(window, QStringLiteral("MARIA"), QStringLiteral("maria"));
        QCOMPARE(int(FrmSenha::TentativasLogin()), 2);
        QCOMPARE(Run::endRequests(), 0);

        // ...so the first wrong password of a later login is the third of the run.
        MessageBoxes::answer(MsgResult::Ok);
        // Two answers are queued because the third wrong password shows two boxes in a row: the
        // usual refusal and then the notice that the attempts are used up.
        MessageBoxes::answer(MsgResult::Ok);
        whenModal([](QWidget *modal) {
            auto *over = qobject_cast<FrmSenha *>(modal);
            typeLogin(over, QStringLiteral("ADMINISTRADOR"), QStringLiteral("errada"));
            QCOMPARE(Run::endRequests(), 1);
            over->done(QDialog::Rejected);  // the real end leaves exec(); here the test leaves it
        });
        FrmSenha::showOverSession();
        // The list holds every box since init(), so the two of interest are read from its end.
        const QList<MessageBoxCall> boxes = MessageBoxes::shown();
        QCOMPARE(boxes.last().text, QStringLiteral("Número de tentativas esgotado, Sistema paralizado!\nProcure o gerente do sistema..."));
        QCOMPARE(boxes.last().icon, MsgIcon::None);
        QCOMPARE(boxes.last().title, QString());
        QCOMPARE(boxes.last().buttons, MsgButtons::Ok);
        QCOMPARE(boxes.at(boxes.size() - 2).text, QStringLiteral("Senha Inválida!!!"));
        QCOMPARE(int(FrmSenha::TentativasLogin()), 3);
        QCOMPARE(Session::instance().operatorName(), QStringLiteral("MARIA"));  // no session started
    }

    void closingBeforeAnyLoginEndsTheRun_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("esc") << "esc";
        QTest::newRow("close box") << "close";
    }
    // Cancel, Esc and the close box must all lead to exactly one request to end the run, because
    // no session exists to go back to. The window is released a little later through the event
    // loop, hence the wait.
    void closingBeforeAnyLoginEndsTheRun()
    {
        QFETCH(QString, how);
        FrmSenha *window = openFirstLogin();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (how == QLatin1String("cancel"))
            QTest::mouseClick(window->CmdCancel, Qt::LeftButton);
        else if (how == QLatin1String("esc"))
            QTest::keyClick(window->txtSenha[1], Qt::Key_Escape);
        else
            window->close();
        QCOMPARE(Run::endRequests(), 1);
        QTRY_VERIFY(!login);
    }

    void enterInATextBoxActsAsOK()
    {
        FrmSenha *window = openFirstLogin();
        window->txtSenha[0]->setText(QStringLiteral("MARIA"));
        window->txtSenha[1]->setText(QStringLiteral("maria"));
        window->ComboEmpresas->setCurrentIndex(0);
        // The key goes to the password box, not to the button, so the session can only come from
        // the window treating Enter as OK.
        QTest::keyClick(window->txtSenha[1], Qt::Key_Return);
        QCOMPARE(Session::instance().operatorName(), QStringLiteral("MARIA"));
    }

    // A null acceptance date makes the login ask for the terms. The handler runs inside the click
    // on OK, while the local counter is still alive, so capturing it by reference holds. The
    // second login must leave the counter at 1, which shows that the acceptance was stored.
    void termsGate()
    {
        Database::run(QStringLiteral("UPDATE Utilitarios SET data_aceite_termos = ?"), {nullDateTime()});
        FrmSenha *window = openFirstLogin();
        int shown = 0;
        whenModal([&shown](QWidget *modal) {
            auto *terms = qobject_cast<frmTermosSoftware *>(modal);
            QVERIFY(terms);
            QVERIFY(!terms->SomenteVisualizar);
            ++shown;
            QTest::mouseClick(terms->chkAceite, Qt::LeftButton);
            QTest::mouseClick(terms->cmdAceitar, Qt::LeftButton);
        });
        typeLogin(window, QStringLiteral("MARIA"), QStringLiteral("maria"));
        QCOMPARE(shown, 1);
        QVERIFY(frmTermosSoftware::dataAceite().isValid());
        QVERIFY(mainWindow()->isVisible());

        // Accepted once: the next login goes straight on.
        QVERIFY(loginOverSession(QStringLiteral("ADMINISTRADOR"), QStringLiteral("adm123")));
        QCOMPARE(shown, 1);
        QCOMPARE(Run::endRequests(), 0);
    }

    void refusingTheTermsEndsTheRunAfterTheStartWasLogged()
    {
        Database::run(QStringLiteral("UPDATE Utilitarios SET data_aceite_termos = ?"), {nullDateTime()});
        FrmSenha *window = openFirstLogin();
        whenModal([](QWidget *modal) {
            auto *terms = qobject_cast<frmTermosSoftware *>(modal);
            QVERIFY(terms);
            QTest::mouseClick(terms->cmdSair, Qt::LeftButton);
        });
        typeLogin(window, QStringLiteral("MARIA"), QStringLiteral("maria"));
        // Any number of requests will do here; what matters is that the run was told to end. The
        // log then has a start without an end, because the start is written before the terms are
        // asked.
        QVERIFY(Run::endRequests() > 0);
        QCOMPARE(logOf(2), QByteArray("\r\n") + StartLine);
        // The hidden main window is built once the login is drawn; on a loaded machine the run may end first.
        QVERIFY(!mainWindow() || !mainWindow()->isVisible());
    }

    // Null and 0 both mean that the first setup is not finished, and the wizard opens for either.
    void firstRunGate_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("wizard");
        QTest::newRow("null") << QVariant(QMetaType::fromType<int>()) << true;
        QTest::newRow("zero") << QVariant(0) << true;
        QTest::newRow("done") << QVariant(1) << false;
    }
    void firstRunGate()
    {
        QFETCH(QVariant, setting);
        QFETCH(bool, wizard);
        Database::run(QStringLiteral("UPDATE Utilitarios SET config_inicial_concluida = ?"), {setting});
        typeLogin(openFirstLogin(), QStringLiteral("MARIA"), QStringLiteral("maria"));
        QCOMPARE(mainWindow()->childWindow(QStringLiteral("frmCadastro_Inicial")) != nullptr, wizard);
        // Every correct login asks again.
        if (wizard) {
            // The main window wraps its child in a frame, so the parent is what gets closed. The
            // child disappears later through the event loop, and the wait makes sure that the next
            // login opens a new one instead of finding the old.
            mainWindow()->childWindow(QStringLiteral("frmCadastro_Inicial"))->parentWidget()->close();
            QTRY_VERIFY(!mainWindow()->childWindow(QStringLiteral("frmCadastro_Inicial")));
            QVERIFY(loginOverSession(QStringLiteral("MARIA"), QStringLiteral("maria")));
            QVERIFY(mainWindow()->childWindow(QStringLiteral("frmCadastro_Inicial")));
        }
    }

    // The setting works the opposite way to what one may expect: 1 hides the toolbar and 0 shows
    // it. In the null row the toolbar starts hidden and must stay so; if null were read as 0, it
    // would be shown and the row would fail.
    void settingsAtLoad_data()
    {
        QTest::addColumn<QVariant>("ferramentas");
        QTest::addColumn<bool>("before");  // the toolbar's state before the login window loads
        QTest::addColumn<bool>("visible");
        QTest::newRow("hide") << QVariant(1) << true << false;
        QTest::newRow("show") << QVariant(0) << false << true;
        QTest::newRow("null leaves it") << QVariant(QMetaType::fromType<int>()) << false << false;
    }
    void settingsAtLoad()
    {
        QFETCH(QVariant, ferramentas);
        QFETCH(bool, before);
        QFETCH(bool, visible);
        QImage logo(60, 40, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        const QString logoPath = ProgramFolder::file(QStringLiteral("logo.jpg"));
        QVERIFY(logo.save(logoPath, "JPG"));
        Database::run(QStringLiteral("UPDATE Utilitarios SET ferramentas = ?, logomarca = ?"), {ferramentas, logoPath});

        // Unlike the lookup in this file's mainWindow(), this call builds the main window when
        // there is none, so the toolbar has a known state before the login loads.
        WindowRegistry::mainWindow()->setToolbarVisible(before);
        FrmSenha window;
        auto *toolbar = mainWindow()->findChild<QToolBar *>(QStringLiteral("ToolbarPadrao"));
        // isHidden() tells whether the toolbar itself was hidden. isVisible() would be false in
        // every row, because the main window around it has not been shown.
        QCOMPARE(!toolbar->isHidden(), visible);
        QVERIFY(!window.Image1->pixmap().isNull());
    }

    // The first login of a run comes before the main window: the setting reaches the window built after
    // the login is drawn, and the one built at once when the login is accepted before that.
    void settingsReachTheMainWindowBuiltLater_data()
    {
        QTest::addColumn<QVariant>("ferramentas");
        QTest::addColumn<bool>("acceptedAtOnce");
        QTest::addColumn<bool>("visible");
        QTest::newRow("hide, built after drawing") << QVariant(1) << false << false;
        QTest::newRow("show, built after drawing") << QVariant(0) << false << true;
        QTest::newRow("hide, accepted before drawing") << QVariant(1) << true << false;
        QTest::newRow("show, accepted before drawing") << QVariant(0) << true << true;
    }
    void settingsReachTheMainWindowBuiltLater()
    {
        QFETCH(QVariant, ferramentas);
        QFETCH(bool, acceptedAtOnce);
        QFETCH(bool, visible);
        Database::run(QStringLiteral("UPDATE Utilitarios SET ferramentas = ?"), {ferramentas});

        // Built directly instead of through showFirstLogin(), so that it stays undrawn until the
        // test shows it. Deletion on closing has to be switched on by hand for the same reason.
        login = new FrmSenha;
        login->setAttribute(Qt::WA_DeleteOnClose);
        QVERIFY(!mainWindow());
        if (acceptedAtOnce) {
            // OK is clicked on a window that was never shown, so accepting the login has to build
            // the main window itself.
            typeLogin(login, QStringLiteral("MARIA"), QStringLiteral("maria"));
            QVERIFY(mainWindow());
            QVERIFY(mainWindow()->isVisible());
        } else {
            login->show();
            QVERIFY(QTest::qWaitForWindowExposed(login));
            QTRY_VERIFY(mainWindow());
            QVERIFY(!mainWindow()->isVisible());
        }
        auto *toolbar = mainWindow()->findChild<QToolBar *>(QStringLiteral("ToolbarPadrao"));
        QVERIFY(toolbar);
        QCOMPARE(!toolbar->isHidden(), visible);
    }

    void olderPasswordFormIsReplacedByAHash_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("five characters") << "velha";
        QTest::newRow("six characters, the most it kept") << "velha6";
    }
    void olderPasswordFormIsReplacedByAHash()
    {
        QFETCH(QString, password);
        // The key setting is stored before the password is encoded in the older form. The check
        // for an empty result makes sure there is really an old value to replace.
        InstallationSettings::setValue(QString::fromLatin1(modEncript::ChaveSetting), QStringLiteral("K"));
        const QString old = modEncript::EncriptaSenha(password);
        QVERIFY(!old.isEmpty());
        Database::run(QStringLiteral("UPDATE Operador SET Senha = ? WHERE CodOperador = 2"), {old});
        typeLogin(openFirstLogin(), QStringLiteral("MARIA"), password);
        QCOMPARE(Session::instance().operatorCode(), 2);
        QVERIFY(MessageBoxes::shown().isEmpty());
        QSqlQuery q = Database::run(QStringLiteral("SELECT Senha FROM Operador WHERE CodOperador = 2"));
        QVERIFY(q.next());
        const QString stored = q.value(0).toString();
        QVERIFY(PasswordHash::isHash(stored));
        QCOMPARE(OperatorPassword::check(password, stored), OperatorPassword::Check::Correct);
        // The added letter shows that the new hash covers the whole password: under the old limit
        // of six characters, velha6x would have been the same as velha6.
        QCOMPARE(OperatorPassword::check(password + QStringLiteral("x"), stored), OperatorPassword::Check::Wrong);
    }

    // A password of 64 characters, typed into the box that sets it, logs in; one that differs only in its
    // last character is refused and counts.
    void longPasswordsLogIn_data()
    {
        QTest::addColumn<QString>("setBy");
        QTest::newRow("administrator's dialog") << "DlgAdministrador";
        QTest::newRow("operator register") << "frmOperador";
    }
    void longPasswordsLogIn()
    {
        QFETCH(QString, setBy);
        // Five times 12 characters plus 4 makes 64.
        const QString longest = QStringLiteral("clinica2024-").repeated(5) + QStringLiteral("ABCD");
        QString user;
        if (setBy == QLatin1String("DlgAdministrador")) {
            // A new database: its administrator comes from the dialog, as at the first start.
            QFETCH_GLOBAL(QString, engine);
            // The database made by init() already has an administrator, so this row starts over
            // with an empty one. The settings and the administrator must then be written again,
            // while MARIA and the others are absent.
            TestDb::useFreshDatabase(engine);
            whenModal([&](QWidget *dialog) {
                // Two extra characters are typed into the first box and none into the second. The
                // passwords agree only if the box stops at 64 characters, which is what the
                // comparison below confirms.
                QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("txtSenha")), longest + QStringLiteral("XY"));
                QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("txtConfirmarSenha")), longest);
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            });
            const std::optional<Administrator> admin = DlgAdministrador::pergunta();
            QVERIFY(admin.has_value());
            QCOMPARE(admin->senha, longest);
            createStartingDatabase(admin->senha);
            LoginFixture::setSettings(QDateTime(QDate(2026, 1, 2), QTime(9, 0)), 1);
            user = admin->nome;
        } else {
            frmOperador form;
            form.show();
            form.cmdAdd()->click();
            QTest::keyClicks(form.txtFields[1], QStringLiteral("LUCIA"));
            // The same trial as in the dialog: the surplus XY must be dropped for the entry to
            // match its confirmation and be saved without a message.
            QTest::keyClicks(form.txtFields[2], longest + QStringLiteral("XY"));
            QTest::keyClicks(form.txtFields[3], longest);
            form.cmdUpdate()->click();
            QVERIFY(MessageBoxes::shown().isEmpty());
            QCOMPARE(form.cmdAdd()->text(), QStringLiteral("&Novo"));
            user = QStringLiteral("LUCIA");
        }

        QString otherEnd = longest;
        // Changes the ending from ABCD to ABCE, so the first 63 characters agree and a check that
        // ignored the 64th would let it in.
        otherEnd[otherEnd.size() - 1] = QLatin1Char('E');
        FrmSenha *window = openFirstLogin();
        MessageBoxes::answer(MsgResult::Ok);
        typeLogin(window, user, otherEnd);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().text, QStringLiteral("Senha Inválida!!!"));
        QCOMPARE(int(FrmSenha::TentativasLogin()), 1);
        QCOMPARE(Session::instance().operatorPanelText(), QString());

        // keyClicks adds to what is in the box, so the refused password is cleared first. The
        // right one is typed key by key to prove that the login box itself takes all 64
        // characters.
        window->txtSenha[1]->clear();
        QTest::keyClicks(window->txtSenha[1], longest);
        QCOMPARE(window->txtSenha[1]->text(), longest);
        window->txtSenha[0]->setText(user);
        window->ComboEmpresas->setCurrentIndex(0);
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        // Still the one box from the refused attempt: the correct login showed none.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(Session::instance().operatorName(), user);
        QCOMPARE(Run::endRequests(), 0);
    }
};

// The test class is declared in a source file, not a header, so the code that moc generates for it
// has to be included after it.
TALVORA_TEST_MAIN(TestFrmSenha)
#include "tst_frmsenha.moc"
