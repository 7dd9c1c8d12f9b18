/*
 * Drives the settings window as a user would, inside a logged-in main window, and checks the
 * outcome in the widgets, in the Utilitarios table and on the main toolbar. Each test prepares the
 * settings row with SQL, opens the window through openForm, acts on its widgets and reads the
 * table back with storedSettings. The SQL has to come before the window opens, because that is
 * when the stored values reach the widgets. Message boxes and file dialogs go through the test
 * seams, so an answer is queued before the click that needs it and the recorded calls are checked
 * afterwards.
 */
#include "common/datacontrol.h"
#include "common/windowregistry.h"
#include "foundation/databasecreation.h"
#include "foundation/frmconfig.h"
#include "foundation/operatorpassword.h"
#include "foundation/schemadefinition.h"
#include "foundation/settingswindows.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/units.h"
#include "shell/mdiprincipal.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QToolBar>
#include <QTreeWidget>

using namespace talvora;
using namespace talvora::test;

namespace {

// Last line of the error box. It is escaped before it enters a regular expression, since its dots
// would otherwise match any character.
const QString Advice = QStringLiteral("Se o erro persistir contate o desenvolvedor do software...");

// The columns of the settings row, each as the database holds it.
struct SettingsRow
{
    // Counts all rows found, not just the one whose values are kept, so a save that added a second
    // row shows up as 2.
    int rows = 0;
    // Held as QVariant so that Null stays distinct from an empty string or 0.
    QVariant logomarca, ferramentas, mensagem, valorKm, navega, versao, background, inicial, aceite;
};

// Returns the values of the first row. The indexes passed to readValue follow the column order of
// the SELECT, so both must change together. An empty table gives rows = 0 and null values.
SettingsRow storedSettings()
{
    SettingsRow s;
    QSqlQuery q = Database::run(QStringLiteral("SELECT logomarca, ferramentas, mensagem, ValorKm, navega, VersaoDB, background, "
                                               "config_inicial_concluida, data_aceite_termos FROM Utilitarios"));
    while (q.next()) {
        // The old count is compared: the first row sees 0 and is read, later rows are counted and
        // skipped.
        if (s.rows++ > 0)
            continue;
        s.logomarca = Database::readValue(q, 0);
        s.ferramentas = Database::readValue(q, 1);
        s.mensagem = Database::readValue(q, 2);
        s.valorKm = Database::readValue(q, 3);
        s.navega = Database::readValue(q, 4);
        s.versao = Database::readValue(q, 5);
        s.background = Database::readValue(q, 6);
        s.inicial = Database::readValue(q, 7);
        s.aceite = Database::readValue(q, 8);
    }
    return s;
}

// Writes Null as "<Null>", so the text columns of a data table can expect Null and an empty string
// as different results.
QString text(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("<Null>") : v.toString();
}

} // namespace

class TestFrmConfig : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // Turns null by itself when the window is destroyed, which is how the tests tell a closed
    // window from one that stayed open.
    QPointer<frmConfig> m_form;
    // The frame around the form, watched separately so that an empty frame left behind after a
    // save would be noticed.
    QPointer<QMdiSubWindow> m_sub;

    QToolBar *toolbar() const { return m_main->findChild<QToolBar *>(QStringLiteral("ToolbarPadrao")); }

    // Logs in, which also sets m_main, then opens the window by its registered name. It returns
    // null if the login fails or another type of window comes back, so callers wrap it in QVERIFY.
    frmConfig *openForm()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmConfig *>(m_main->showChild(QStringLiteral("frmConfig")));
        m_sub = m_form ? qobject_cast<QMdiSubWindow *>(m_form->parentWidget()) : nullptr;
        return m_form;
    }

private slots:
    // This is Qt Test's global data table: each test function below runs again for every engine
    // listed here.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        // The cost of a password hash grows with its iteration count, so a low one keeps the
        // repeated database set-up and logins short.
        OperatorPassword::setHashIterations(1000);
        registerSettingsWindows();
    }

    // Runs before every data row. Resetting the seams brings the recorded boxes and dialogs back
    // to none, which the exact counts in the tests rely on.
    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
    }

    // Qt Test calls this after a failed test too. The pointer is cleared because the main window
    // belongs to the session just closed.
    void cleanup()
    {
        closeSession();
        m_main = nullptr;
    }

    // The check box hides the toolbar, so "hidden" is also the expected state of the box.
    void opensWithTheStoredValues_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("starting row") << "" << "" << false;
        QTest::newRow("logo and hidden toolbar") << "UPDATE Utilitarios SET logomarca = '/srv/Clínica/Logo.JPG', ferramentas = 1"
                                                 << "/srv/Clínica/Logo.JPG" << true;
        // A stored -1 has to tick the box just as 1 does.
        QTest::newRow("a flag stored by the old program") << "UPDATE Utilitarios SET ferramentas = -1" << "" << true;
        // With no row, or even no table, the window still opens, with an empty path, a clear box
        // and no message.
        QTest::newRow("no settings row") << "DELETE FROM Utilitarios" << "" << false;
        QTest::newRow("no settings table") << "DROP TABLE Utilitarios" << "" << false;
    }
    void opensWithTheStoredValues()
    {
        QFETCH(QString, setup);
        QFETCH(QString, path);
        QFETCH(bool, hidden);
        if (!setup.isEmpty())
            Database::run(setup);
        // Leaves the program folder first, so that finding it current again further down proves
        // that opening the window set it.
        QDir::setCurrent(QDir::tempPath());
        QVERIFY(openForm());
        QCOMPARE(m_form->objectName(), QStringLiteral("frmConfig"));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Configurações do Sistema..."));
        // Looks the control up by object name and expects the very object the member points to.
        QCOMPARE(m_form->findChild<DataControl *>(QStringLiteral("datPrimaryRS")), m_form->datPrimaryRS);
        QCOMPARE(m_form->txtLogomarca->text(), path);
        QCOMPARE(m_form->chkBarra->isChecked(), hidden);
        QCOMPARE(m_form->chkBarra->text(), QStringLiteral("Ocultar barra de ferramentas"));
        QCOMPARE(m_form->cmdCancelar->text(), QStringLiteral("&Sair"));
        QCOMPARE(m_form->cmdSalvar->text(), QStringLiteral("&Salvar"));
        // ProgramFolder::path() ends with a slash and currentPath() does not, so one is added
        // before comparing.
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), ProgramFolder::path());
        QCOMPARE(MessageBoxes::shown().size(), 0);

        // One node, and its page shown from the start at its place in the page area.
        QCOMPARE(m_form->TreeConfig->topLevelItemCount(), 1);
        QTreeWidgetItem *node = m_form->TreeConfig->topLevelItem(0);
        QCOMPARE(node->text(0), QStringLiteral("Configurações Iniciais"));
        QCOMPARE(node->data(0, Qt::UserRole).toString(), QStringLiteral("mn1"));
        QVERIFY(m_form->frameConfig->isVisible());
        QCOMPARE(m_form->frameConfig->title(), QStringLiteral("Configurações Iniciais"));
        // A twip is 1/1440 inch: at 96 dpi, 90 twips are 90 * 96 / 1440 = 6 pixels.
        const int left = twipsToPixels(90, m_form->logicalDpiX());
        QCOMPARE(m_form->frameConfig->x(), left);

        // Pushes the page out of place, so the click on the node has to bring it back. Without
        // this the last check would pass even if the click did nothing.
        m_form->frameConfig->move(40, 0);
        const QRect nodeRect = m_form->TreeConfig->visualItemRect(node);
        // An item view takes its mouse events on the viewport, and visualItemRect is given in the
        // viewport's coordinates.
        QTest::mouseClick(m_form->TreeConfig->viewport(), Qt::LeftButton, {}, nodeRect.center());
        QVERIFY(m_form->frameConfig->isVisible());
        QCOMPARE(m_form->frameConfig->x(), left);
    }

    // The message is not typed in the window, yet a save touches it: 'Bom dia!' stays, while a
    // message of blanks becomes Null.
    void save_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("logomarca");  // as stored; "<Null>" for Null
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("path as typed, box checked")
            << "UPDATE Utilitarios SET mensagem = 'Bom dia!'" << "/Dados/LOGO.jpg" << true << "/Dados/LOGO.jpg" << "Bom dia!";
        QTest::newRow("blank path stores Null")
            << "UPDATE Utilitarios SET logomarca = '/velha.jpg', ferramentas = 1" << "   " << false << "<Null>" << "<Null>";
        // Blanks decide only whether a value counts as empty. The path " /a.jpg" is stored with
        // its leading blank.
        QTest::newRow("blank message stores Null") << "UPDATE Utilitarios SET mensagem = '  '" << " /a.jpg" << false << " /a.jpg"
                                                   << "<Null>";
        // The path is stored without checking that the file exists.
        QTest::newRow("path of a missing file") << "" << "/nao/existe.jpg" << true << "/nao/existe.jpg" << "<Null>";
        QTest::newRow("no settings row, blank path") << "DELETE FROM Utilitarios" << "" << true << "<Null>" << "<Null>";
        QTest::newRow("no settings row, path") << "DELETE FROM Utilitarios" << "/l.jpg" << false << "/l.jpg" << "<Null>";
    }
    void save()
    {
        QFETCH(QString, setup);
        QFETCH(QString, typed);
        QFETCH(bool, check);
        QFETCH(QString, logomarca);
        QFETCH(QString, mensagem);
        // Gives the columns that the window does not edit recognisable values, so that a save
        // overwriting them would be seen. It runs before the setup of the data row, which may
        // delete the settings row.
        Database::run(QStringLiteral("UPDATE Utilitarios SET ValorKm = 1.75, navega = 1, background = '/fundo.jpg', "
                                     "config_inicial_concluida = 1, data_aceite_termos = ?"),
                      {QDateTime(QDate(2025, 3, 4), QTime(8, 9, 10))});
        // The deleting setups take the values above with them, so the save has to insert a row and
        // the untouched columns are expected to be Null.
        const bool fresh = setup.startsWith(QLatin1String("DELETE"));
        if (!setup.isEmpty())
            Database::run(setup);
        QVERIFY(openForm());
        m_form->txtLogomarca->setText(typed);
        m_form->chkBarra->setChecked(check);
        m_form->cmdSalvar->click();
        // Objects passed to deleteLater go only when this event is delivered, and the test does
        // not return to the event loop by itself. Without it the two pointers below could still be
        // set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(m_form.isNull());
        QVERIFY(m_sub.isNull());
        QCOMPARE(MessageBoxes::shown().size(), 0);
        const SettingsRow s = storedSettings();
        // One row is expected whether the save updated the existing row or inserted a missing one.
        QCOMPARE(s.rows, 1);
        QCOMPARE(text(s.logomarca), logomarca);
        QCOMPARE(text(s.mensagem), mensagem);
        QCOMPARE(s.ferramentas.toInt(), check ? 1 : 0);
        // Every other column is left as it was.
        if (fresh) {
            QVERIFY(s.versao.isNull());
            QVERIFY(s.background.isNull());
            QVERIFY(s.aceite.isNull());
        } else {
            QCOMPARE(s.versao.toInt(), Schema::CurrentVersion);
            QCOMPARE(s.valorKm.toDouble(), 1.75);
            QCOMPARE(s.navega.toInt(), 1);
            QCOMPARE(s.background.toString(), QStringLiteral("/fundo.jpg"));
            QCOMPARE(s.inicial.toInt(), 1);
            QCOMPARE(s.aceite.toDateTime(), QDateTime(QDate(2025, 3, 4), QTime(8, 9, 10)));
        }
        // The toolbar waits for the next login.
        QVERIFY(!toolbar()->isHidden());
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), ProgramFolder::path());
    }

    // "Sair" applies the box to the toolbar without storing it; the close box of the frame does
    // neither.
    void leaving_data()
    {
        QTest::addColumn<bool>("stored");  // ferramentas when the window opens
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("toolbarHidden");
        QTest::newRow("Sair with the box checked hides it") << false << true << "Sair" << true;
        QTest::newRow("Sair with the box unchecked shows it") << true << false << "Sair" << false;
        QTest::newRow("close box changes nothing") << false << true << "close" << false;
    }
    void leaving()
    {
        QFETCH(bool, stored);
        QFETCH(bool, check);
        QFETCH(QString, how);
        QFETCH(bool, toolbarHidden);
        Database::run(QStringLiteral("UPDATE Utilitarios SET ferramentas = ?, logomarca = '/antes.jpg'"), {stored ? 1 : 0});
        QVERIFY(openForm());
        // In each data row this leaves the toolbar in the opposite state to the box, so applying
        // the box makes a visible difference.
        m_main->setToolbarVisible(!stored);  // as the login left it
        m_form->chkBarra->setChecked(check);
        m_form->txtLogomarca->setText(QStringLiteral("/depois.jpg"));
        if (how == QLatin1String("Sair"))
            m_form->cmdCancelar->click();
        else
            m_sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(m_form.isNull());
        // The toolbarHidden column counts for "Sair" only. After the close box the toolbar must
        // still match the stored flag: stored = false leaves it visible although the box was
        // checked.
        QCOMPARE(toolbar()->isHidden(), how == QLatin1String("Sair") ? toolbarHidden : stored);
        const SettingsRow s = storedSettings();
        // Neither way of leaving saves, so the flag and the path keep their old values.
        QCOMPARE(s.ferramentas.toInt(), stored ? 1 : 0);
        QCOMPARE(s.logomarca.toString(), QStringLiteral("/antes.jpg"));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    void chooseLogo_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a file chosen") << "/home/clinica/Imagens/logo.jpg" << "/home/clinica/Imagens/logo.jpg";
        // An empty answer stands for a cancelled dialog, which must leave the path in the box
        // alone.
        QTest::newRow("cancelled") << "" << "/antes.jpg";
    }
    void chooseLogo()
    {
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        Database::run(QStringLiteral("UPDATE Utilitarios SET logomarca = '/antes.jpg'"));
        QVERIFY(openForm());
        // Done after opening this time, because opening the window sets the current folder itself.
        // The last folder check therefore tests the button, also when the dialog is cancelled.
        QDir::setCurrent(QDir::tempPath());
        FileDialogs::answer(answer);
        m_form->cmdPesquisa->click();

        QCOMPARE(FileDialogs::shown().size(), 1);
        const FileDialogCall call = FileDialogs::shown().constFirst();
        QCOMPARE(call.kind, FileDialogKind::Open);
        QCOMPARE(call.caption, QStringLiteral("Localizar logomarca da empresa..."));
        QCOMPARE(call.folder, ProgramFolder::path());
        QVERIFY(call.folder.endsWith(QLatin1Char('/')));
        QCOMPARE(call.filter, QStringLiteral("Jpg (*.jpg)"));
        QCOMPARE(call.defaultSuffix, QStringLiteral("jpg"));
        QCOMPARE(m_form->txtLogomarca->text(), shown);
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), ProgramFolder::path());
        QVERIFY(!m_form.isNull());
    }

    void failedSaveKeepsTheWindow()
    {
        Database::run(QStringLiteral("UPDATE Utilitarios SET logomarca = '/antes.jpg'"));
        QVERIFY(openForm());
        m_form->txtLogomarca->setText(QStringLiteral("/depois.jpg"));
        m_form->chkBarra->setChecked(true);
        // The table goes only after the window has loaded, so the load succeeds and the save is
        // what fails.
        Database::run(QStringLiteral("DROP TABLE Utilitarios"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdSalvar->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.icon, MsgIcon::Critical);
        QCOMPARE(box.title, QString());
        // Number and description depend on the database engine, so only the layout is checked: the
        // number may be negative, and the description may span several lines because the dot also
        // matches line breaks here.
        QVERIFY2(QRegularExpression(QStringLiteral("^Código do Erro: -?\\d+\nDescrição: .+\n") + QRegularExpression::escape(Advice)
                                        + QLatin1Char('$'),
                                    QRegularExpression::DotMatchesEverythingOption)
                     .match(box.text)
                     .hasMatch(),
                 qPrintable(box.text));
        // The window stays open with the typed path and the checked box, so nothing has to be
        // entered again.
        QVERIFY(!m_form.isNull());
        QCOMPARE(m_form->txtLogomarca->text(), QStringLiteral("/depois.jpg"));
        QVERIFY(m_form->chkBarra->isChecked());
        QVERIFY(!toolbar()->isHidden());
    }
};

// The include below brings in the meta-object code, which a Q_OBJECT class defined in a .cpp file
// needs.
TALVORA_TEST_MAIN(TestFrmConfig)
#include "tst_frmconfig.moc"
