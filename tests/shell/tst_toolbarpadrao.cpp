/*
 * Clicks the main window's toolbar actions and checks what each click does to the current row, the
 * search window, the child windows and the message boxes. init() resets the shared state and
 * starts a session, openMain() then fills m_main, and openForm() adds a record window that m_form
 * watches. Tests that use the record window call createPeople() first, so that its table exists
 * when the window reads it. click() triggers an action and lets pending events and deletions run,
 * so the checks after it see the finished state.
 */
#include "common/formulariocadastro.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "common/windowregistry.h"
#include "foundation/frmsenha.h"
#include "foundation/principal.h"
#include "platform/database.h"
#include "platform/installationsettings.h"
#include "platform/sqldialect.h"
#include "shell/frmpesquisa.h"
#include "shell/mdiprincipal.h"
#include "shell/toolbarpadrao.h"
#include "support/loginfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QAction>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

using namespace talvora;
using namespace talvora::test;

namespace {

// A small register over Pessoa_Teste, declared the way the program's register windows are.
class frmTeste : public FormularioCadastro
{
public:
    // Index 0 shows Codigo, the key; index 1 shows Nome, the field the tests type into and
    // compare. Both belong to body() through Qt's parent link.
    QLineEdit *txtFields[2];

    frmTeste()
    {
        setObjectName(QStringLiteral("frmTeste"));
        // searchCaption() expects this title at the end of the search window's caption.
        setWindowTitle(QStringLiteral("Cadastro de Teste"));
        auto *grid = new QGridLayout(body());
        for (int i = 0; i < 2; ++i) {
            txtFields[i] = new QLineEdit(body());
            grid->addWidget(txtFields[i], i, 0);
        }
        // The order by Codigo ties positions to names: position 0 holds Codigo 1 and "P1",
        // position 2 holds Codigo 3 and "P3". navigation() depends on it.
        setRecordSource({QStringLiteral("SELECT Codigo, Nome FROM Pessoa_Teste ORDER BY Codigo"), {},
                         QStringLiteral("Pessoa_Teste"), {QStringLiteral("Codigo")}});
        setKeyField(txtFields[0], nullptr, QStringLiteral("Codigo"), 5);
        addField(txtFields[1], nullptr, QStringLiteral("Nome"));
    }
};

// Fills the table with codes 1 to `rows` and names "P1", "P2" and so on. With 0 the table exists
// but stays empty, which nothingToActOn() needs.
void createPeople(int rows)
{
    // The tests can run on more than one engine, so the text column's type name comes from the
    // dialect of the current one.
    const SqlDialect d(Database::engine());
    Database::run(QStringLiteral("CREATE TABLE Pessoa_Teste (Codigo INTEGER PRIMARY KEY, Nome %1)").arg(d.typeName(ColumnType::Text, 40)));
    for (int i = 1; i <= rows; ++i)
        Database::run(QStringLiteral("INSERT INTO Pessoa_Teste (Codigo, Nome) VALUES (?, ?)"), {i, QStringLiteral("P%1").arg(i)});
}

// Runs the work that a click or a new window leaves in the event queue. It goes round three times
// because handling one event can post another.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        // processEvents() alone does not carry out a deleteLater() called outside a running loop,
        // so the deferred deletes are sent explicitly. Without this a closed window would still
        // exist when the test looks at it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// commandButtons() uses this both as the expected text and to tell which title the message box
// must have.
const QString LimitedRefusal = QStringLiteral("Você não tem acesso a este menu. Procurar o administrador do sistema.");

} // namespace

class TestToolbarPadrao : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // Becomes null by itself when the window is destroyed, which is how empresa() tells a closed
    // window from one that refused to close.
    QPointer<frmTeste> m_form;

    ToolbarPadrao *toolbar() const { return m_main->toolbarPadrao(); }

    // openSession() sets m_main, which is null until then, so toolbar(), position() and search()
    // can be used only after this. The session must already be started: init() does it, and
    // commandButtons() starts another one before calling here.
    void openMain()
    {
        QVERIFY(openSession(m_main));
    }

    // After settle() the record window is in place and has switched the navigation buttons on, so
    // a test can click them at once.
    void openForm()
    {
        openMain();
        m_form = new frmTeste;
        m_main->addChild(m_form);
        settle();
    }

    // A click as the operator makes it: a disabled button does nothing.
    void click(const QString &key)
    {
        QAction *button = toolbar()->button(key);
        QVERIFY2(button, qPrintable(key));
        button->trigger();
        settle();
    }

    // Zero-based, and read from the record window's own set, so it also shows moves made while the
    // search window is in front.
    int position() const { return m_form->recordset()->position(); }
    QWidget *search() const { return m_main->childWindow(QStringLiteral("frmPesquisa")); }

private slots:
    // Qt Test treats this as global data: the test functions run again for each row added here,
    // with init() and cleanup() around every run.
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        resetSeams();
        // The handoff's values are static, so a search left active by one test would otherwise be
        // seen by the next.
        SearchHandoff::reset();
        // The `false` is the limited flag, in the place where commandButtons() passes its own
        // column. The operator's name returns in the exit question that empresa() expects.
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("Clínica"));
        TALVORA_FRESH_DATABASE();
    }

    void cleanup()
    {
        closeSession();
        // Cleared after the session is closed, so that no test starts with the previous test's
        // window.
        m_main = nullptr;
    }

    void buttons()
    {
        openMain();
        // The actions are flattened into one string, with each separator written as "|", so a
        // single comparison fixes order and grouping together. Each action's data() holds the same
        // key that button() looks up.
        const QList<QAction *> actions = toolbar()->actions();
        QStringList order;
        for (QAction *a : actions)
            order << (a->isSeparator() ? QStringLiteral("|") : a->data().toString());
        QCOMPARE(order.join(QLatin1Char(' ')),
                 QStringLiteral("Menu usuario empresa | funcionario cliente atestado Caixa | suporte config backup | "
                                "Procurar Primeiro Voltar Avançar Ultimo"));
        // The same fifteen keys as in the order above, with their exact tooltips.
        const QList<std::pair<QString, QString>> tips{
            {"Menu", "Cliique aqui para mudar de usuário ou empresa..."},
            {"usuario", "Cadastro de usuários..."},
            {"empresa", "Selecionar empresa"},
            {"funcionario", "Cadastro de Funcionários"},
            {"cliente", "Cadastro de Empresas"},
            {"atestado", "Atestado Médico"},
            {"Caixa", "Caixa"},
            {"suporte", "Suporte Técnico On-Line"},
            {"config", "Configurações do Sistema"},
            {"backup", "Gerar cópia de segurança..."},
            {"Procurar", "Pesquisar registro no banco de dados..."},
            {"Primeiro", "Movimento para o primeiro registro do banco de dados..."},
            {"Voltar", "Movimenta para o registro anterior..."},
            {"Avançar", "Movimenta para o próximo registro..."},
            {"Ultimo", "Movimenta para o último registro banco de dados..."}};
        for (const auto &[key, tip] : tips) {
            QCOMPARE(toolbar()->button(key)->toolTip(), tip);
            QVERIFY2(!toolbar()->button(key)->icon().isNull(), qPrintable(key));
        }
        QCOMPARE(toolbar()->button(QStringLiteral("Menu"))->text(), QStringLiteral("Menu Lateral"));

        // HabilitaNavegacao switches the five navigation buttons and nothing else.
        const auto enabled = [this](const QString &key) { return toolbar()->button(key)->isEnabled(); };
        // No record window is open yet, so the navigation buttons must start disabled.
        for (const QString &key : ToolbarPadrao::navigationKeys())
            QVERIFY(!enabled(key));
        // The call names no window, yet it has to reach the toolbar of the main window now open.
        Principal::HabilitaNavegacao(true);
        for (const QString &key : ToolbarPadrao::navigationKeys())
            QVERIFY(enabled(key));
        Principal::HabilitaNavegacao(false);
        for (const QString &key : ToolbarPadrao::navigationKeys())
            QVERIFY(!enabled(key));
        // Checked while navigation is off, which shows that the switch leaves these two alone.
        QVERIFY(enabled(QStringLiteral("usuario")) && enabled(QStringLiteral("Menu")));

        // "Menu" shows and hides the side pane's strip.
        auto *strip = new QWidget(m_main);
        // The name, together with the parent, is all that links this widget to the "Menu" button,
        // so it must match what the toolbar looks for.
        strip->setObjectName(QStringLiteral("Picture2"));
        strip->show();
        click(QStringLiteral("Menu"));
        // isHidden() reports the widget's own state, whereas isVisible() would also depend on
        // whether its parents are shown.
        QVERIFY(strip->isHidden());
        click(QStringLiteral("Menu"));
        QVERIFY(!strip->isHidden());
    }

    // `from` and `to` are zero-based positions in a set of three rows, so 0 is the first and 2 the
    // last.
    void navigation_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("first") << 2 << "Primeiro" << 0;
        QTest::newRow("previous") << 2 << "Voltar" << 1;
        // At either end the move has nowhere to go and the position stays as it was.
        QTest::newRow("previous on the first") << 0 << "Voltar" << 0;
        QTest::newRow("next") << 0 << "Avançar" << 1;
        QTest::newRow("next on the last") << 2 << "Avançar" << 2;
        QTest::newRow("last") << 0 << "Ultimo" << 2;
        // Position 3 is one past the last of the three rows. Both keys end on 2 from there: next
        // finds no further row and stops on the last, previous steps back by one.
        QTest::newRow("next past a failed search") << 3 << "Avançar" << 2;
        QTest::newRow("previous past a failed search") << 3 << "Voltar" << 2;
    }
    void navigation()
    {
        QFETCH(int, from);
        QFETCH(QString, key);
        QFETCH(int, to);
        createPeople(3);
        openForm();
        QVERIFY(toolbar()->button(key)->isEnabled());  // the record window switched them on
        // Moves the set directly, without the toolbar, so that only the click below is under test.
        m_form->recordset()->moveTo(from);
        click(key);
        QCOMPARE(position(), to);
        // Checks that the window shows the new row and not just that the set has moved: for `to` =
        // 1 the name field must read "P2".
        QCOMPARE(m_form->txtFields[1]->text(), QStringLiteral("P%1").arg(to + 1));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // While the window adds or edits, no navigation key moves it or opens the search, and nothing is said.
    void refusedWhileAddingOrEditing_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("adding") << true;
        QTest::newRow("editing") << false;
    }
    void refusedWhileAddingOrEditing()
    {
        QFETCH(bool, adding);
        createPeople(3);
        openForm();
        // The middle row has a neighbour on both sides, so a move in either direction that was not
        // refused would change the position.
        m_form->recordset()->moveTo(1);
        (adding ? m_form->cmdAdd() : m_form->cmdUpdate())->click();
        // Typed but not saved. If a key reloaded the row, this text would be lost and the
        // comparison below would fail.
        m_form->txtFields[1]->setText(QStringLiteral("digitado"));
        // All five keys go against the same pending edit, so one check at the end covers them
        // together.
        for (const QString &key : ToolbarPadrao::navigationKeys())
            click(key);
        QVERIFY(!search());
        QCOMPARE(m_form->recordset()->editMode(), adding ? Recordset::EditMode::Add : Recordset::EditMode::InProgress);
        QCOMPARE(m_form->recordset()->position(), adding ? 2 : 1);  // Novo went to the last row for its key
        QCOMPARE(m_form->txtFields[1]->text(), QStringLiteral("digitado"));
        QVERIFY(!SearchHandoff::PesquisaAtiva);
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    void nothingToActOn()
    {
        // A window without rows of its own, and a record window over an empty table.
        createPeople(0);
        openMain();
        // Switched on by hand because no record window is open to do it. With the buttons disabled
        // the clicks would do nothing and the test would prove nothing.
        Principal::HabilitaNavegacao(true);
        // A plain widget has no recordset, so the keys find nothing to move or search.
        auto *plain = new QWidget;
        plain->setWindowTitle(QStringLiteral("Calendário"));
        m_main->addChild(plain);
        for (const QString &key : ToolbarPadrao::navigationKeys())
            click(key);
        QVERIFY(!search());

        // Second case: this window does have a recordset, but one without rows.
        m_form = new frmTeste;
        m_main->addChild(m_form);
        settle();
        for (const QString &key : ToolbarPadrao::navigationKeys())
            click(key);
        QVERIFY(!search());
        QVERIFY(!SearchHandoff::PesquisaAtiva);
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    void searchCaption()
    {
        createPeople(3);
        openForm();
        // Set before the click, so that the later check can tell whether the toolbar wrote over
        // it.
        SearchHandoff::TipoPesquisa = 2;
        click(QStringLiteral("Procurar"));
        // Kept to compare addresses: the later clicks must return to this very window and not
        // build another with the same caption.
        QWidget *first = search();
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QStringLiteral("Pesquisa banco de dados: Cadastro de Teste"));
        QVERIFY(SearchHandoff::PesquisaAtiva);
        QCOMPARE(int(SearchHandoff::TipoPesquisa), 2);  // the toolbar leaves it alone

        // From the search itself: its caption stays.
        click(QStringLiteral("Procurar"));
        QCOMPARE(search(), first);
        QCOMPARE(first->windowTitle(), QStringLiteral("Pesquisa banco de dados: Cadastro de Teste"));

        // Again from the record window: the same search, the same caption, not a longer one. The code handed
        // back on the way is taken by the window.
        m_main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(m_form->parentWidget()));
        // The activation has to take effect before the click, because the toolbar acts on the
        // window in front.
        settle();
        click(QStringLiteral("Procurar"));
        QCOMPARE(search(), first);
        QCOMPARE(first->windowTitle(), QStringLiteral("Pesquisa banco de dados: Cadastro de Teste"));
        QCOMPARE(m_main->openSubWindows().size(), 3);  // the support panel, the record window, the search

        // The moves act on the search's set, which is the record window's.
        click(QStringLiteral("Ultimo"));
        // Clicked with the search in front, yet it is the record window's position that must
        // change.
        QCOMPARE(position(), 2);
        QCOMPARE(m_form->txtFields[1]->text(), QStringLiteral("P3"));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // `built` says whether the registry gets a factory for the window, `limited` whether the
    // operator has restricted access. Among these rows the restriction blocks usuario and Caixa,
    // but not cliente or backup.
    void commandButtons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("built");
        QTest::addColumn<bool>("limited");
        QTest::addColumn<QString>("refusal");  // "": the window opens
        const QString notice = QStringLiteral("Esta função ainda não está disponível!");
        QTest::newRow("usuario") << "usuario" << "frmOperador" << true << false << "";
        QTest::newRow("usuario, limited") << "usuario" << "frmOperador" << true << true << LimitedRefusal;
        QTest::newRow("Caixa") << "Caixa" << "frmCaixa" << true << false << "";
        QTest::newRow("Caixa, limited") << "Caixa" << "frmCaixa" << true << true << LimitedRefusal;
        QTest::newRow("cliente, limited") << "cliente" << "frmClientes" << true << true << "";
        QTest::newRow("funcionario") << "funcionario" << "frmFuncionarios_Pesquisar" << true << false << "";
        QTest::newRow("atestado") << "atestado" << "frmASO" << true << false << "";
        QTest::newRow("config") << "config" << "frmCadastro_Inicial" << true << false << "";
        QTest::newRow("backup, limited") << "backup" << "frmBackup" << true << true << "";
        QTest::newRow("a window not built yet") << "atestado" << "frmASO" << false << false << notice;
        // Both reasons to refuse apply here, and the access message must win, so access is checked
        // before the window is looked for.
        QTest::newRow("limited, not built yet") << "usuario" << "frmOperador" << false << true << LimitedRefusal;
    }
    void commandButtons()
    {
        QFETCH(QString, key);
        QFETCH(QString, window);
        QFETCH(bool, built);
        QFETCH(bool, limited);
        QFETCH(QString, refusal);
        // An empty factory marks a window that is not built yet. The other one makes a plain
        // titled widget, which keeps the test to the toolbar's own work. It copies the name
        // because the registry holds the factory after this function returns.
        WindowRegistry::registerWindow(window, built ? WindowRegistry::Factory([window]() -> QWidget * {
            auto *w = new QWidget;
            w->setWindowTitle(window);
            return w;
        })
                                                     : WindowRegistry::Factory());
        // Replaces the session from init(), and must come before openMain() so that the main
        // window opens for this operator.
        Session::instance().start(5, QStringLiteral("JOANA"), limited, 1, QStringLiteral("Clínica"));
        openMain();
        // The answer has to be waiting before the click, because the box appears during it. When
        // the window is expected to open none is queued, and no box may appear.
        if (!refusal.isEmpty())
            MessageBoxes::answer(MsgResult::Ok);
        click(key);
        if (refusal.isEmpty()) {
            QWidget *opened = m_main->childWindow(window);
            QVERIFY(opened);
            // The new window must also be the one in front, not merely exist.
            QCOMPARE(m_main->mdiArea()->currentSubWindow()->widget(), opened);
            QCOMPARE(MessageBoxes::shown().size(), 0);
        } else {
            QVERIFY(!m_main->childWindow(window));
            QCOMPARE(MessageBoxes::shown().size(), 1);
            QCOMPARE(MessageBoxes::last().text, refusal);
            QCOMPARE(MessageBoxes::last().icon, MsgIcon::Information);
            // The two refusals have different titles, compared letter for letter.
            QCOMPARE(MessageBoxes::last().title, refusal == LimitedRefusal ? QStringLiteral("Atenação!") : QStringLiteral("Atenção!"));
        }
        // Clicking again brings the same window to the front, without a second one.
        if (refusal.isEmpty()) {
            click(key);
            int count = 0;
            // The factory sets only a title, so this count relies on the window being given its
            // registered name as object name when it is opened.
            for (QMdiSubWindow *sub : m_main->openSubWindows())
                count += sub->widget()->objectName() == window ? 1 : 0;
            QCOMPARE(count, 1);
        }
    }

    // "empresa" closes every child window first; a window that refuses keeps the session and no login opens.
    void empresa()
    {
        createStartingDatabase();
        createPeople(2);
        openForm();
        m_form->cmdUpdate()->click();  // editing: its exit confirmation asks
        // A second child, idle and with nothing to confirm, so that closing everything means more
        // than closing the record window.
        auto *other = new QWidget;
        m_main->addChild(other);

        // The login is modal, so the click does not return while it is open. The timer fires
        // inside the login's own event loop, notes that it appeared and cancels it; without that
        // the test would hang.
        bool loginShown = false;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&loginShown]() {
            if (auto *login = qobject_cast<FrmSenha *>(QApplication::activeModalWidget())) {
                loginShown = true;
                QTest::mouseClick(login->CmdCancel, Qt::LeftButton);
            }
        });
        watch.start();

        // First pass: the record window refuses to close, so it must survive and the login must
        // not appear.
        MessageBoxes::answer(MsgResult::No);
        click(QStringLiteral("empresa"));
        QVERIFY(!loginShown);
        QVERIFY(m_form);
        QCOMPARE(MessageBoxes::last().text, QStringLiteral("Sr(a). ADMINISTRADOR\nDeseja sair do formulário atual?"));

        // Yes: everything closes, the login opens and waits; cancelled, the session stays as it was.
        MessageBoxes::answer(MsgResult::Yes);
        click(QStringLiteral("empresa"));
        // Stopped before the checks, since the login has been dealt with by now.
        watch.stop();
        QVERIFY(loginShown);
        // The pointer is null only because click() also runs the deferred deletes.
        QVERIFY(!m_form);
        const QList<QMdiSubWindow *> open = m_main->openSubWindows();
        // The idle window has gone too, and just the support panel remains.
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first()->widget()->objectName(), QStringLiteral("frmSuporte"));
        QCOMPARE(Session::instance().operatorPanelText(), QStringLiteral("ADMINISTRADOR"));
        // Cancelling the login must not ask the program to end.
        QCOMPARE(Run::endRequests(), 0);
    }

    void suporte()
    {
        openMain();
        // The page is set here so that the test knows which target to expect.
        InstallationSettings::setValue(QStringLiteral("Suporte/PaginaContato"), QStringLiteral("https://exemplo.com.br/fale-conosco"));
        click(QStringLiteral("suporte"));
        // Removed before the comparisons, because a failing one leaves the function at once and
        // the setting would stay behind for later tests.
        QFile::remove(InstallationSettings::filePath());
        QCOMPARE(MessageBoxes::shown().size(), 0);  // no notice, unlike the help menu's entry
        QCOMPARE(Desktop::calls().size(), 1);
        QCOMPARE(Desktop::calls().first().target, QStringLiteral("https://exemplo.com.br/fale-conosco"));
    }
};

TALVORA_TEST_MAIN(TestToolbarPadrao)
#include "tst_toolbarpadrao.moc"
