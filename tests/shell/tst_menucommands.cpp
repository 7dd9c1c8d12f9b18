/*
 * Drives the main window's menu bar and checks what each command opens, refuses or asks the
 * desktop to start. A test brings the window up through openSession, finds an action by object
 * name and triggers it, then reads the outcome from the window's children, MessageBoxes, Desktop
 * or Run. Stubs registered in WindowRegistry under a window's class name take the place of other
 * subsystems' windows, so the test for windows without a builder must come before those that
 * register stubs. Modal windows block the trigger, so their handler is set with whenModal
 * beforehand. State shared by the whole process is reset around each test by init() and cleanup().
 */
#include "common/session.h"
#include "common/windowregistry.h"
#include "foundation/frmsenha.h"
#include "foundation/frmtermossoftware.h"
#include "foundation/operatorpassword.h"
#include "platform/database.h"
#include "platform/installationsettings.h"
#include "platform/programfolder.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "support/loginfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace talvora;
using namespace talvora::test;
using MenuCommands::Show;

namespace {

// Stands in for a window of another subsystem under that window's class name.
class StubWindow : public QWidget
{
public:
    StubWindow()
    {
        // A bare QWidget takes no keyboard focus by default. This child gives the focus somewhere
        // to land, and entries() waits until the focus widget lies inside the opened window.
        auto *field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field"));
        resize(240, 160);
    }
};

// A modal window of another subsystem: records whether the command was still waiting while it was open.
class StubDialog : public QDialog
{
public:
    // entries() ends this window with accept(), which needs a QDialog. The stub does not make
    // itself modal: that is left to the command, and entries() checks it with isModal().
    StubDialog() { resize(240, 160); }
};

// A record window in the middle of an edit that refuses to close: the access right must close it anyway,
// its open edit cancelled first.
class EditingRegister : public QWidget
{
public:
    EditingRegister()
    {
        // The caption is the editing state: the window starts on "&Cancelar", as if a record were
        // open, and one click brings it to "&Novo".
        cmdAdd = new QPushButton(QStringLiteral("&Cancelar"), this);
        cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
        connect(cmdAdd, &QPushButton::clicked, this, [this]() {
            ++cancelled;
            cmdAdd->setText(QStringLiteral("&Novo"));
        });
    }
    QPushButton *cmdAdd;
    // Static, so that a test can still read the count after the window has been deleted. It
    // carries over between data rows, so the test that uses it sets it to 0 first.
    inline static int cancelled = 0;

protected:
    // Ignoring the event makes QWidget::close() return false and leaves the window where it is.
    // Whoever removes this window cannot rely on a polite close.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// Each call of the registered function makes a new stub, so a doubled window would show up as a
// second object. The stubs set no object name of their own, though the tests look them up by class
// name: the name has to be given by the code that opens them.
void registerStub(const QString &className, bool modal = false)
{
    if (modal)
        WindowRegistry::registerWindow(className, []() -> QWidget * { return new StubDialog; });
    else
        WindowRegistry::registerWindow(className, []() -> QWidget * { return new StubWindow; });
}

// Gives null when the session could not be opened, so callers put QVERIFY(main) before any use.
// The check has to be in the test itself, because QVERIFY leaves just the function it stands in.
MDIPrincipal *shownMainWindow()
{
    MDIPrincipal *main = nullptr;
    return openSession(main) ? main : nullptr;
}

// findChild searches through all levels, so one call reaches both top-level actions and those
// inside the menus. An unknown name gives null, and most callers trigger the result directly: the
// name must exist.
QAction *menuAction(MDIPrincipal *main, const QString &name)
{
    return main->menuBar()->findChild<QAction *>(name);
}

// Counts by the object name of the inner widget, not of the QMdiSubWindow around it. Each
// subwindow must therefore hold a widget.
int openCount(MDIPrincipal *main, const QString &className)
{
    int n = 0;
    for (QMdiSubWindow *sub : main->openSubWindows())
        if (sub->widget()->objectName() == className)
            ++n;
    return n;
}

void expectBox(const QString &text, const QString &title, MsgIcon icon = MsgIcon::Information)
{
    // Comes first because last() needs a box to read. It asks for exactly one box since the last
    // reset, so a test that expects several notices has to reset between them. A failed comparison
    // returns from this helper alone; the calling test is marked as failed but goes on.
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::last().text, text);
    QCOMPARE(MessageBoxes::last().title, title);
    QCOMPARE(MessageBoxes::last().icon, icon);
    QCOMPARE(MessageBoxes::last().buttons, MsgButtons::Ok);
}

const QString LimitedRefusal = QStringLiteral("Você não tem acesso a este menu. Procurar o administrador do sistema.");

// Call it after TALVORA_FRESH_DATABASE(). MARIA is the plain operator and JOSE, with the last
// argument true, the limited one; the login rows type the same lower-case passwords that are
// stored here.
void startingDatabase()
{
    createStartingDatabase();
    LoginFixture::setSettings(QDateTime(QDate(2026, 1, 2), QTime(9, 0)), 1);
    LoginFixture::addOperator(2, QStringLiteral("MARIA"), QStringLiteral("maria"));
    LoginFixture::addOperator(3, QStringLiteral("JOSE"), QStringLiteral("jose"), true);
}

// "Trocar de Usuário..." with the login typed into the modal window when it opens.
void changeOperator(MDIPrincipal *main, const QString &user, const QString &password)
{
    // Set before the trigger at the end, since trigger() does not return while the login is open.
    // The handler runs inside that call.
    whenModal([=](QWidget *modal) {
        auto *login = qobject_cast<FrmSenha *>(modal);
        QVERIFY(login);
        login->txtSenha[0]->setText(user);
        login->txtSenha[1]->setText(password);
        login->ComboEmpresas->setCurrentIndex(0);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
        // A refused login stays open and would hold trigger() for ever. Rejecting it lets the test
        // go on to its own checks, which then fail on the operator's name.
        if (login->isVisible())
            login->done(QDialog::Rejected);
    });
    menuAction(main, QStringLiteral("mnUtil_1"))->trigger();
}

} // namespace

// QtTest runs the slots in the order of their declaration, and windowNotYetBuiltGivesTheNotice()
// depends on that. A new test that registers a stub belongs below it.
class TestMenuCommands : public QObject
{
    Q_OBJECT

    QByteArray m_path;

private slots:
    // Rows added in this slot are QtTest's global data: the test functions are repeated for each
    // of them, on top of their own rows. With two global rows, the eight rows of
    // limitedOperatorRefused() make sixteen runs.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        // Set once, before any test stores an operator or logs one in, so that passwords are
        // hashed and checked under the same count.
        OperatorPassword::setHashIterations(1000);
        // calculator() replaces PATH for the whole process. This copy is what init() and cleanup()
        // put back.
        m_path = qgetenv("PATH");
    }

    void init()
    {
        // These objects live as long as the process, so boxes, end requests, the login's state and
        // the session would otherwise pass from one test to the next.
        resetSeams();
        Run::resetEndRequests();
        FrmSenha::resetRun();
        Session::instance().clear();
        // Tests that need a database call TALVORA_FRESH_DATABASE() in their own body, after this
        // line has dropped the connection of the test before.
        Database::setConnectionString(QString());
        qputenv("PATH", m_path);
    }

    void cleanup()
    {
        WindowRegistry::discardMainWindow();
        Session::instance().clear();
        qputenv("PATH", m_path);
        // supportNoticeThenThePage() writes the support address to this file, and
        // supportWithoutAnAddress() expects none. QtTest calls cleanup() after a failed test too,
        // so the address does not leak in that case either.
        QFile::remove(InstallationSettings::filePath());
    }

    void menuBarInOrder()
    {
        MDIPrincipal *main = shownMainWindow();
        QVERIFY(main);
        QStringList shown;
        QStringList all;
        for (QAction *action : main->menuBar()->actions()) {
            all << action->text();
            if (action->isVisible())
                shown << action->text();
        }
        // Both lists come from the same pass over the bar. "&Início" stands in the first and not
        // in the second: the action exists but is hidden.
        QCOMPARE(all, QStringList({"&Início", "&Cadastros", "Exames", "&Relatórios", "&Utilitários", "&Janela", "&Ajuda?",
                                   "&Sair..."}));
        QCOMPARE(shown, QStringList({"&Cadastros", "Exames", "&Relatórios", "&Utilitários", "&Janela", "&Ajuda?", "&Sair..."}));

        // What each menu shows, separators included.
        const auto visibleEntries = [main](const char *menuName) {
            QStringList list;
            const auto *menu = main->menuBar()->findChild<QMenu *>(QString::fromLatin1(menuName));
            // Hidden entries are left out, which is why "Prestadoras" and "Exames Complementares"
            // are missing from the mnSistema list below although their actions exist. A visible
            // separator becomes "-", so its position is compared as well.
            for (QAction *action : menu->actions())
                if (action->isVisible())
                    list << (action->isSeparator() ? QStringLiteral("-") : action->text());
            return list;
        };
        QCOMPARE(visibleEntries("mnSistema"), QStringList({"Usuários", "Clínica", "-", "Médicos", "Empresas", "Funcionários",
                                                          "Riscos Ocupacionais"}));
        QCOMPARE(visibleEntries("mnMovimento_2"),
                 QStringList({"Atestado de Saúde Ocupacional (S-2220)", "Faturamento", "Custo dos Exames", "Acuidade Visual",
                              "Audiometria", "Encaminhamento Externo", "Gerenciador de XML e-Social",
                              "Exame Toxicologico (S-2221)", "Acidente de Trabalho - CAT (S-2210)"}));
        QCOMPARE(visibleEntries("mnRelatorios"), QStringList({"Exames Realizados"}));
        QCOMPARE(visibleEntries("mnUtilitarios"),
                 QStringList({"Trocar de Usuário...", "Trocar de Empresa...", "-", "Calculadora...", "Calendário...", "-",
                              "Realizar Backup...", "Restaurar Backup...", "-", "Configuração"}));
        QCOMPARE(visibleEntries("mnAjuda"), QStringList({"Suporte Técnico...", "Manual do Sistema...",
                                                        "Termos de Uso do Software...", "-", "Sobre..."}));
        // Just the first five entries are compared, so whatever follows them in this menu, such as
        // entries for open windows, does not matter here.
        QCOMPARE(visibleEntries("mnJanela").mid(0, 5), QStringList({"Lado a lado &verticalmente", "Lado a lado &horizontalmente",
                                                                   "&Cascata", "-", "Fechar todas"}));
    }

    // Runs before any test registers a stand-in: the windows that no subsystem has built yet.
    void windowNotYetBuiltGivesTheNotice()
    {
        MDIPrincipal *main = shownMainWindow();
        QVERIFY(main);
        QStringList unbuilt;
        // Takes the entries that name a window, are offered in the bar and have no builder
        // registered. A stub registered earlier would drop its entry from this list without a
        // word.
        for (const MenuCommands::Entry &e : MenuCommands::entries())
            if (!e.window.isEmpty() && e.offered && !WindowRegistry::isRegistered(e.window))
                unbuilt << e.name;
        // With nothing in the list the loop below would pass without checking anything; the skip
        // makes that visible in the results.
        if (unbuilt.isEmpty())
            QSKIP("every window of the menu bar is in the program");
        for (const QString &name : std::as_const(unbuilt)) {
            const int before = int(main->openSubWindows().size());
            // expectBox() wants exactly one box, so the boxes of the previous entry must go first.
            // The answer is queued before the trigger because the notice comes up within it.
            MessageBoxes::reset();
            MessageBoxes::answer(MsgResult::Ok);
            menuAction(main, name)->trigger();
            expectBox(QStringLiteral("Esta função ainda não está disponível!"), QStringLiteral("Atenção!"));
            QCOMPARE(int(main->openSubWindows().size()), before);
        }
    }

    void entries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("caption");
        // "available" is compared with MenuCommands::isAvailable(), "offered" with the visibility
        // of the action. They differ for mnInicio, which is available but hidden.
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("how");  // "focus", "nofocus", "modal"; "" for a command that shows no window

        // Captions carry accents and are read as UTF-8; the names are plain ASCII. The row is
        // called after the action, so a failure names the entry at once.
        const auto row = [](const char *name, const char *menu, const char *caption, bool available, bool offered,
                            const char *window, const char *how) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(menu) << QString::fromUtf8(caption)
                                << available << offered << QString::fromLatin1(window) << QString::fromLatin1(how);
        };
        row("mnInicio", "", "&Início", true, false, "frmAcessoRapido", "focus");
        row("mnCadastros_1", "mnSistema", "Usuários", true, true, "frmOperador", "focus");
        row("mnCadastros_2", "mnSistema", "Clínica", true, true, "frmEmpresas", "focus");
        row("mnCadastros_4", "mnSistema", "Médicos", true, true, "frmMedicos", "focus");
        row("mnCadastros_5", "mnSistema", "Empresas", true, true, "frmClientes", "focus");
        row("mnCadastros_6", "mnSistema", "Funcionários", true, true, "frmFuncionarios_Pesquisar", "focus");
        row("mnCadastros_7", "mnSistema", "Prestadoras", true, false, "frmPrestadoras", "focus");
        row("mnCadastros_8", "mnSistema", "Exames Complementares", true, false, "frmEXAMES", "focus");
        row("mnCadastros_9", "mnSistema", "Riscos Ocupacionais", true, true, "frmRiscosOcupacionais", "focus");
        // Neither available nor offered, yet entries() still runs it through MenuCommands::run()
        // and expects its window. It shares frmCaixa with mnRelExames below, just as the two
        // backup entries share frmBackup.
        row("mnFinanceiro_13", "mnMovimento_2", "Exames Realizados", false, false, "frmCaixa", "focus");
        row("mnFinanceiro_15", "mnMovimento_2", "Atestado de Saúde Ocupacional (S-2220)", true, true, "frmASO", "focus");
        row("mnFinanceiro_16", "mnMovimento_2", "Ficha Clínica Ocupacional", false, false, "frmFCO", "focus");
        row("mnFinanceiro_17", "mnMovimento_2", "Ficha Acuidade Visual", false, false, "", "");
        row("mnFinanceiro_18", "mnMovimento_2", "Faturamento", true, true, "frmFaturamento", "focus");
        row("mnFinanceiro_19", "mnMovimento_2", "Caixa", false, false, "", "");
        row("mnFinanceiro_20", "mnMovimento_2", "Custo dos Exames", true, true, "frmCustoExames", "modal");
        row("mnFinanceiro_21", "mnMovimento_2", "Acuidade Visual", true, true, "frmAcuidadeVisual", "nofocus");
        row("mnFinanceiro_22", "mnMovimento_2", "Audiometria", true, true, "frmAudiometria", "nofocus");
        row("mnFinanceiro_23", "mnMovimento_2", "Encaminhamento Externo", true, true, "frmEncaminhamento", "focus");
        row("mnFinanceiro_24", "mnMovimento_2", "Gerenciador de XML e-Social", true, true, "frmGerenciadorXML", "focus");
        row("mnFinanceiro_25", "mnMovimento_2", "Exame Toxicologico (S-2221)", true, true, "frmExameToxicologico", "focus");
        row("mnFinanceiro_26", "mnMovimento_2", "Acidente de Trabalho - CAT (S-2210)", true, true, "frmAcidenteTrabalho", "focus");
        row("mnRelExames", "mnRelatorios", "Exames Realizados", true, true, "frmCaixa", "focus");
        row("recibo", "mnRelatorios", "Criar Recibo", true, false, "frm_Recibo", "focus");
        row("mnUtil_1", "mnUtilitarios", "Trocar de Usuário...", true, true, "", "");
        row("mnUtil_2", "mnUtilitarios", "Trocar de Empresa...", true, true, "", "");
        row("mnUtil_4", "mnUtilitarios", "Agenda...", false, false, "", "");
        row("mnUtil_5", "mnUtilitarios", "Calculadora...", true, true, "", "");
        row("mnUtil_6", "mnUtilitarios", "Calendário...", true, true, "frmCalendario", "focus");
        row("mnUtil_8", "mnUtilitarios", "Realizar Backup...", true, true, "frmBackup", "focus");
        row("mnUtil_9", "mnUtilitarios", "Restaurar Backup...", true, true, "frmBackup", "focus");
        row("mnUtil_11", "mnUtilitarios", "Configuração", true, true, "frmConfig", "focus");
        row("mnSuporte", "mnAjuda", "Suporte Técnico...", true, true, "", "");
        row("mnTopicosAjuda", "mnAjuda", "Manual do Sistema...", true, true, "", "");
        row("mnTermosSoftware", "mnAjuda", "Termos de Uso do Software...", true, true, "", "");
        row("mnDicas", "mnAjuda", "Dicas...", false, false, "", "");
        row("mnSobre", "mnAjuda", "Sobre...", true, true, "", "");
        row("mnSair", "", "&Sair...", true, true, "", "");
    }
    void entries()
    {
        QFETCH(QString, name);
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        QFETCH(bool, available);
        QFETCH(bool, offered);
        QFETCH(QString, window);
        QFETCH(QString, how);

        MDIPrincipal *main = shownMainWindow();
        QVERIFY(main);
        QAction *action = menuAction(main, name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        // The parent's object name tells which menu holds the action, for example mnSistema for
        // mnCadastros_1.
        QCOMPARE(action->parent()->objectName(), menu.isEmpty() ? QStringLiteral("") : menu);
        QCOMPARE(action->isVisible(), offered);
        if (offered)
            QVERIFY(action->isEnabled());
        QCOMPARE(MenuCommands::isAvailable(name), available);

        const MenuCommands::Entry *entry = MenuCommands::entry(name);
        QVERIFY(entry);
        QCOMPARE(entry->window, window);
        // Commands that show no window have nothing more to check here. Several have tests of
        // their own, such as calculator() for mnUtil_5 and quitEndsTheRun() for mnSair.
        if (window.isEmpty())
            return;
        QCOMPARE(entry->show, how == QLatin1String("modal") ? Show::Modal : how == QLatin1String("nofocus") ? Show::NoFocus : Show::Focus);

        registerStub(window, how == QLatin1String("modal"));
        // A failed QVERIFY in here leaves the lambda, not the test. The checks after each call, on
        // sawIt or on the opened window, are what stop the test.
        const auto choose = [&]() {
            // An entry that the menu bar does not offer does not run from it; its other paths run it.
            if (offered)
                action->trigger();
            else
                QVERIFY(MenuCommands::run(name));
        };

        if (how == QLatin1String("modal")) {
            bool returned = false;
            bool sawIt = false;
            // Must be in place before choose(), which does not return until the dialog is closed;
            // the accept() at the end of the handler closes it.
            whenModal([&](QWidget *modal) {
                sawIt = true;
                QCOMPARE(modal->objectName(), window);
                QVERIFY(modal->isModal());
                QCOMPARE(modal->parentWidget(), main);
                // "returned" is set on the line after choose(). Finding it still false shows that
                // the handler runs inside the command, so the command waits for the dialog instead
                // of just showing it.
                QVERIFY(!returned);  // the command is still waiting
                qobject_cast<QDialog *>(modal)->accept();
            });
            choose();
            returned = true;
            // Without this check a command that opened nothing would pass, since none of the
            // handler's comparisons would have run.
            QVERIFY(sawIt);
            QVERIFY(!main->childWindow(window));
            QVERIFY(MessageBoxes::shown().isEmpty());
            return;
        }

        choose();
        QWidget *opened = main->childWindow(window);
        QVERIFY(opened);
        QCOMPARE(main->mdiArea()->activeSubWindow()->widget(), opened);
        // Focus arrives through the event loop, so this is retried instead of read once. It is
        // asked of the "nofocus" rows too.
        QTRY_VERIFY(opened->isAncestorOf(QApplication::focusWidget()));

        // Chosen again, the open window comes to the front; it is not doubled.
        main->addChild(new StubWindow);
        // The stub added just before is a second child that can take the front. Choosing the
        // command again must bring the first window back, which the checks below could not show if
        // it were the only one.
        choose();
        QCOMPARE(openCount(main, window), 1);
        QCOMPARE(main->childWindow(window), opened);
        QCOMPARE(main->mdiArea()->activeSubWindow()->widget(), opened);
        QVERIFY(MessageBoxes::shown().isEmpty());
    }

    void notOfferedEntriesDoNotRunFromTheMenuBar()
    {
        MDIPrincipal *main = shownMainWindow();
        QVERIFY(main);
        const int before = int(main->openSubWindows().size());
        for (const MenuCommands::Entry &e : MenuCommands::entries()) {
            if (e.kind != MenuCommands::Kind::Command || e.offered)
                continue;
            // Registered so that a command that did run would open a window and change the count
            // compared after the loop.
            if (!e.window.isEmpty())
                registerStub(e.window);
            menuAction(main, e.name)->trigger();  // a box here would fail the test
        }
        QCOMPARE(int(main->openSubWindows().size()), before);
        // "Sobre..." is offered and does nothing.
        menuAction(main, QStringLiteral("mnSobre"))->trigger();
        QCOMPARE(int(main->openSubWindows().size()), before);
        QVERIFY(MessageBoxes::shown().isEmpty());
    }

    void limitedOperatorRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<bool>("limitedFlag");
        QTest::addColumn<bool>("refused");
        QTest::newRow("Usuários, limited") << "mnCadastros_1" << "JOSE" << true << true;
        QTest::newRow("Exames Realizados, limited") << "mnRelExames" << "JOSE" << true << true;
        // The flag is false in this row, so the ending of the name must be enough for the refusal.
        // The rows for "Médicos" and "Audiometria" show the other side: a limited operator is
        // refused by entry, not everywhere.
        QTest::newRow("Usuários, name ending in (Limitado)") << "mnCadastros_1" << "ANA(Limitado)" << false << true;
        QTest::newRow("Exames Realizados, name ending in (Limitado)") << "mnRelExames" << "ANA(Limitado)" << false << true;
        QTest::newRow("Usuários, plain operator") << "mnCadastros_1" << "MARIA" << false << false;
        QTest::newRow("Exames Realizados, plain operator") << "mnRelExames" << "MARIA" << false << false;
        QTest::newRow("Médicos, limited") << "mnCadastros_4" << "JOSE" << true << false;
        QTest::newRow("Audiometria, limited") << "mnFinanceiro_22" << "JOSE" << true << false;
    }
    void limitedOperatorRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, operatorName);
        QFETCH(bool, limitedFlag);
        QFETCH(bool, refused);
        MDIPrincipal *main = shownMainWindow();
        QVERIFY(main);
        const QString window = MenuCommands::entry(name)->window;
        registerStub(window);
        // Started after the main window is up, so the outcome has to follow the session in force
        // when the command is triggered, not the one under which the menu bar was built.
        Session::instance().start(5, operatorName, limitedFlag, 1, QStringLiteral("CLINICA CENTRAL"));

        // An answer is queued just for the rows that expect a box; the others check that none was
        // shown.
        if (refused)
            MessageBoxes::answer(MsgResult::Ok);
        menuAction(main, name)->trigger();
        if (refused) {
            expectBox(LimitedRefusal, QStringLiteral("Atenação!"));
            QVERIFY(!main->childWindow(window));
        } else {
            QVERIFY(MessageBoxes::shown().isEmpty());
            QVERIFY(main->childWindow(window));
        }
    }

    void limitedLoginOverTheSessionClosesRefusedWindows_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("closes");
        QTest::newRow("limited operator") << "JOSE" << "jose" << true;
        QTest::newRow("plain operator") << "MARIA" << "maria" << false;
    }
    void limitedLoginOverTheSessionClosesRefusedWindows()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, closes);
        // The login in changeOperator() checks real operators, so the database must be made and
        // filled before the window is opened.
        TALVORA_FRESH_DATABASE();
        startingDatabase();
        MDIPrincipal *main = shownMainWindow();
        QVERIFY(main);
        // The administrator is not limited, so all three windows below can be opened from the
        // menu.
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLINICA"));

        // The administrator left the operator register in the middle of an edit and the cash book open.
        EditingRegister::cancelled = 0;
        // Earlier tests may have registered a StubWindow under this name. The cancelled count
        // checked below holds only if this later registration takes its place.
        WindowRegistry::registerWindow(QStringLiteral("frmOperador"), []() -> QWidget * { return new EditingRegister; });
        registerStub(QStringLiteral("frmCaixa"));
        registerStub(QStringLiteral("frmMedicos"));
        menuAction(main, QStringLiteral("mnCadastros_1"))->trigger();
        menuAction(main, QStringLiteral("mnRelExames"))->trigger();
        menuAction(main, QStringLiteral("mnCadastros_4"))->trigger();
        // QPointer turns null when its widget is deleted, so the test can tell a window that is
        // gone from one that has merely left the main window.
        QPointer<QWidget> operators = main->childWindow(QStringLiteral("frmOperador"));
        QPointer<QWidget> cashBook = main->childWindow(QStringLiteral("frmCaixa"));
        QVERIFY(operators && cashBook);

        changeOperator(main, user, password);
        QCOMPARE(Session::instance().operatorName(), user);
        // Holds for both rows: a limited login closes the windows that operator is refused, and
        // the doctors' window is not one of them.
        QVERIFY(main->childWindow(QStringLiteral("frmMedicos")));
        if (closes) {
            // The windows must be out of the main window as soon as the login returns. Their
            // deletion may come later through the event loop, hence the retry on the two pointers
            // further down.
            QVERIFY(!main->childWindow(QStringLiteral("frmOperador")));
            QVERIFY(!main->childWindow(QStringLiteral("frmCaixa")));
            // Exactly one click on the button: the open edit was cancelled, and not a second time,
            // although the window ignores its close event.
            QCOMPARE(EditingRegister::cancelled, 1);
            QTRY_VERIFY(!operators && !cashBook);
        } else {
            QVERIFY(main->childWindow(QStringLiteral("frmOperador")));
            QVERIFY(main->childWindow(QStringLiteral("frmCaixa")));
            QCOMPARE(EditingRegister::cancelled, 0);
        }
    }

    void changingOperatorOrCompanyShowsTheLogin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Trocar de Usuário...") << "mnUtil_1";
        QTest::newRow("Trocar de Empresa...") << "mnUtil_2";
    }
    void changingOperatorOrCompanyShowsTheLogin()
    {
        QFETCH(QString, name);
        TALVORA_FRESH_DATABASE();
        startingDatabase();
        MDIPrincipal *main = shownMainWindow();
        QVERIFY(main);
        Session::instance().start(2, QStringLiteral("MARIA"), false, 1, QStringLiteral("CLINICA"));
        auto *child = new StubWindow;
        main->addChild(child);
        bool sawLogin = false;
        // Both entries must show the same login window. The handler leaves by its cancel button,
        // which also lets trigger() return.
        whenModal([&](QWidget *modal) {
            sawLogin = qobject_cast<FrmSenha *>(modal) != nullptr;
            QVERIFY(modal->isModal());
            QTest::mouseClick(qobject_cast<FrmSenha *>(modal)->CmdCancel, Qt::LeftButton);
        });
        menuAction(main, name)->trigger();
        QVERIFY(sawLogin);
        // Cancelled: the session and the open windows are as they were.
        QCOMPARE(Session::instance().operatorName(), QStringLiteral("MARIA"));
        QVERIFY(child->isVisible());
        QCOMPARE(Run::endRequests(), 0);
    }

    void calculator_data()
    {
        QTest::addColumn<QStringList>("programs");  // put on the PATH
        QTest::addColumn<QString>("started");       // "" for none
        QTest::newRow("one calculator") << QStringList{"galculator"} << "galculator";
        // xcalc is written to the folder first, yet kcalc is expected: the choice follows the
        // program's own list, not the order in this row.
        QTest::newRow("the first of the list wins") << QStringList{"xcalc", "kcalc"} << "kcalc";
        QTest::newRow("a file that is not a program") << QStringList{"!gnome-calculator"} << "";
        QTest::newRow("no calculator") << QStringList{} << "";
    }
    void calculator()
    {
        QFETCH(QStringList, programs);
        QFETCH(QString, started);
        QTemporaryDir bin;
        for (QString program : std::as_const(programs)) {
            // A leading "!" marks a file written without the right to execute. "!gnome-calculator"
            // gives executable = false and, with the mark removed, a file called gnome-calculator
            // that must not be taken for a program.
            const bool executable = !program.startsWith(QLatin1Char('!'));
            program.remove(QLatin1Char('!'));
            QFile file(bin.filePath(program));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
            file.close();
            if (executable)
                file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        }
        // Replaces PATH instead of adding to it, so a calculator installed on the machine running
        // the tests cannot be found.
        qputenv("PATH", bin.path().toLocal8Bit());
        MDIPrincipal *main = shownMainWindow();
        QVERIFY(main);
        if (started.isEmpty())
            MessageBoxes::answer(MsgResult::Ok);
        menuAction(main, QStringLiteral("mnUtil_5"))->trigger();
        if (started.isEmpty()) {
            expectBox(QStringLiteral("Arquivo da calculadora nao encontrado!"), QStringLiteral("Procura por arquivo..."));
            QVERIFY(Desktop::calls().isEmpty());
        } else {
            QVERIFY(MessageBoxes::shown().isEmpty());
            QCOMPARE(Desktop::calls().size(), 1);
            QCOMPARE(Desktop::calls().first().kind, DesktopCall::StartProgram);
            // The full path is expected, not the bare name, which shows that the file came from
            // the folder made above.
            QCOMPARE(Desktop::calls().first().target, bin.filePath(started));
            QVERIFY(Desktop::calls().first().arguments.isEmpty());
        }
    }

    void quickGuide_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("in the program folder") << true;
        QTest::newRow("missing") << false;
    }
    void quickGuide()
    {
        QFETCH(bool, present);
        const QString path = ProgramFolder::file(QStringLiteral("GuiaRapido.pdf"));
        // A run that failed before its last line may have left the guide behind, and the "missing"
        // row would then find it.
        QFile::remove(path);
        if (present) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4\n");
        }
        MDIPrincipal *main = shownMainWindow();
        QVERIFY(main);
        menuAction(main, QStringLiteral("mnTopicosAjuda"))->trigger();
        QVERIFY(MessageBoxes::shown().isEmpty());  // a missing guide says nothing
        if (present) {
            QCOMPARE(Desktop::calls().size(), 1);
            QCOMPARE(Desktop::calls().first().kind, DesktopCall::OpenDocument);
            // Both sides are made canonical so that two spellings of the same path compare equal.
            // canonicalFilePath() is empty for a file that does not exist, so the guide may be
            // removed only after this line.
            QCOMPARE(QFileInfo(Desktop::calls().first().target).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
        } else {
            QVERIFY(Desktop::calls().isEmpty());
        }
        QFile::remove(path);
    }

    void supportNoticeThenThePage()
    {
        // Must be written before the command is triggered. cleanup() deletes the whole settings
        // file afterwards.
        InstallationSettings::setValue(QStringLiteral("Suporte/PaginaContato"), QStringLiteral("https://talvora.example/fale-conosco"));
        MDIPrincipal *main = shownMainWindow();
        QVERIFY(main);
        // The operator's name from the session goes into the greeting, so this gives the "Sr(a).
        // MARIA" expected below.
        Session::instance().start(2, QStringLiteral("MARIA"), false, 1, QStringLiteral("CLINICA"));
        MessageBoxes::answer(MsgResult::Ok);
        menuAction(main, QStringLiteral("mnSuporte"))->trigger();
        expectBox(QStringLiteral("Sr(a). MARIA\nVocê será direcionado(a) para a página de suporte do desenvolvedor.\n"
                                 "Verifique se a sua conexão com a Internet esta ativa e clique em 'OK' para continuar..."),
                  QStringLiteral("Atenção!"));
        QCOMPARE(Desktop::calls().size(), 1);
        QCOMPARE(Desktop::calls().first().target, QStringLiteral("https://talvora.example/fale-conosco"));
    }

    // Without the page's address the entry promises no redirection: it says the address is not set.
    void supportWithoutAnAddress()
    {
        MDIPrincipal *main = shownMainWindow();
        QVERIFY(main);
        Session::instance().start(2, QStringLiteral("MARIA"), false, 1, QStringLiteral("CLINICA"));
        MessageBoxes::answer(MsgResult::Ok);
        menuAction(main, QStringLiteral("mnSuporte"))->trigger();
        expectBox(QStringLiteral("O endereço de suporte não foi configurado nesta instalação.\n"
                                 "O administrador pode informá-lo em Data/talvora.ini."),
                  QStringLiteral("Atenção!"));
        // The notice is all that happens: without an address nothing is handed to the desktop,
        // even after OK.
        QVERIFY(Desktop::calls().isEmpty());
    }

    void termsOpenForReadingOnly()
    {
        TALVORA_FRESH_DATABASE();
        startingDatabase();
        MDIPrincipal *main = shownMainWindow();
        QVERIFY(main);
        bool sawTerms = false;
        whenModal([&](QWidget *modal) {
            auto *terms = qobject_cast<frmTermosSoftware *>(modal);
            QVERIFY(terms);
            sawTerms = true;
            // The viewing flag, the modal state and the disabled accept button are checked
            // separately, as the flag alone would not show that the terms cannot be accepted from
            // here.
            QVERIFY(terms->SomenteVisualizar);
            QVERIFY(terms->isModal());
            QVERIFY(!terms->cmdAceitar->isEnabled());
            // Leaving through this button ends the modal window and lets trigger() return. The
            // check after it shows that leaving does not count as refusing the terms and ending
            // the run.
            QTest::mouseClick(terms->cmdSair, Qt::LeftButton);
        });
        menuAction(main, QStringLiteral("mnTermosSoftware"))->trigger();
        QVERIFY(sawTerms);
        QCOMPARE(Run::endRequests(), 0);  // reading the terms never ends the run
    }

    void quitEndsTheRun()
    {
        MDIPrincipal *main = shownMainWindow();
        QVERIFY(main);
        menuAction(main, QStringLiteral("mnSair"))->trigger();
        // The request is counted instead of ending the test process, so the tests can go on.
        // init() sets the count back, which makes 1 the number for this trigger alone.
        QCOMPARE(Run::endRequests(), 1);
    }
};

// The .moc include that follows is needed because the class with Q_OBJECT is defined in this
// source and not in a header.
TALVORA_TEST_MAIN(TestMenuCommands)
#include "tst_menucommands.moc"
