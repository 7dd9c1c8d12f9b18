/*
 * Drives DatabaseCreation through the starts a workstation can meet: an empty database, a missing
 * file or folder, a cancelled or failed creation, an existing database and two stations starting
 * at once. Tests call prepare() with a scripted administrator asker, or preparaBancoDeDados(),
 * which opens the real dialog. Dialog handlers and message box answers must be set up beforehand,
 * because those calls block until the dialogs close. Results are judged by the outcome, the boxes
 * recorded, the tables present and the operator stored. Races are staged with a thread that holds
 * the creation lock and with a second process synchronised through marker files.
 */
#include "foundation/databasecreation.h"
#include "foundation/dlgadministrador.h"
#include "foundation/operatorpassword.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/sqldialect.h"
#include "support/otherinstance.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

using namespace talvora;
using namespace talvora::test;
using DatabaseCreation::Outcome;

namespace {

// Both the default answer of Asker and the value the stored operator is compared with, so the two
// stay in step.
const Administrator Admin{QStringLiteral("ADMINISTRADOR"), QStringLiteral("abc123")};

// An asker that answers `answer` and counts how often it was asked.
struct Asker
{
    // An empty optional stands for an operator who cancels the question.
    std::optional<Administrator> answer = Admin;
    int calls = 0;
    DatabaseCreation::AdministratorAsker function()
    {
        // The lambda captures `this`, so the Asker must outlive the function it hands out and stay
        // where it is. `answer` is read at call time, so a test may still change it after calling
        // function().
        return [this]() {
            ++calls;
            return answer;
        };
    }
};

QString currentEngine()
{
    // Gives the same names as the global `engine` column, for tests that do not fetch that column.
    return Database::engine() == Engine::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
}

int tableCount()
{
    QSqlDatabase db = Database::connection();
    // Views are not counted: aFailureHalfwayLeavesNoTable expects 0 here while its view still
    // exists.
    return SqlDialect(Database::engine()).tables(db).size();
}

qlonglong count(const QString &sql)
{
    // Reads the first field of the first row; a Null there reads as 0, so a test that expects 0
    // could not tell the two apart.
    QSqlQuery q = Database::run(sql);
    q.next();
    return q.value(0).toLongLong();
}

void useSQLiteFile(const QString &path)
{
    // Takes a full path, so that the place of the file does not depend on how a relative name is
    // resolved.
    Database::setConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1").arg(path));
}

// The text of the "wait" notice while it is on the screen.
QString visibleWaitNotice()
{
    // The notice is a top-level QLabel recognised by its object name. A hidden one counts as
    // absent, so an empty result means that nothing is being shown at this moment.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("AguardaCriacaoBanco") && w->isVisible())
            if (auto *label = qobject_cast<QLabel *>(w))
                return label->text();
    return QString();
}

// Carries the shared folder from creationRaceBetweenTwoProcesses to its child process. It is also
// the switch of raceChild, which skips itself while the variable is unset.
const char *const RaceDirVariable = "TALVORA_RACE_DIR";

void fill(QWidget *dialog, const QString &name, const QString &password, const QString &confirmation)
{
    // The fields are found by object name, so a field renamed in the dialog has to be renamed here
    // too.
    dialog->findChild<QLineEdit *>(QStringLiteral("txtNome"))->setText(name);
    dialog->findChild<QLineEdit *>(QStringLiteral("txtSenha"))->setText(password);
    dialog->findChild<QLineEdit *>(QStringLiteral("txtConfirmarSenha"))->setText(confirmation);
}

void clickOk(QWidget *dialog)
{
    // click() runs the connected slots before it returns: a refusal box has already been answered,
    // or the dialog accepted, when the next statement of the test runs.
    dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
}

// Another workstation that creates the database while this one starts: it takes the creation lock, makes a
// table, and commits a moment later.
class OtherWorkstation : public QThread
{
public:
    // Only the text of the connection string crosses threads. A QSqlDatabase connection may be
    // used only in the thread that created it, so run() opens one of its own under its own name.
    explicit OtherWorkstation(QString connectionString) : m_connectionString(std::move(connectionString)) {}
    // Released once the lock and the table are in place, and also when something failed, so that
    // the test does not sit out its whole timeout.
    QSemaphore holdsTheLock;
    // Written before the semaphore is released and read after it is acquired; that order is what
    // makes the access from two threads correct.
    QString error;

protected:
    void run() override
    {
        const ConnectionSpec target = ConnectionSpec::parse(m_connectionString);
        const QString name = QStringLiteral("outra_estacao");
        {
            // This block ends the life of `db` and its query before removeDatabase(), which needs
            // a connection that nothing refers to any more.
            QSqlDatabase db;
            if (target.engine == Engine::SQLite) {
                db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(target.dataSource);
            } else {
                db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                db.setHostName(target.host);
                // Port and password are set only when the connection string gives them; otherwise
                // the driver's own defaults apply.
                if (target.port > 0)
                    db.setPort(target.port);
                db.setDatabaseName(target.database);
                db.setUserName(target.user);
                if (!target.password.isEmpty())
                    db.setPassword(target.password);
            }
            if (db.open()) {
                QSqlQuery q(db);
                const QString lock = SqlDialect(target.engine).creationLock();
                // A plain BEGIN in SQLite takes no lock until the first statement needs one, so
                // IMMEDIATE is used to take the write lock at once. An engine with an empty
                // creationLock() needs no further statement. The && chain stops at the first
                // failure, so lastError() still belongs to the statement that failed.
                const bool ok = q.exec(target.engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"))
                                && (lock.isEmpty() || q.exec(lock))
                                && q.exec(QStringLiteral("CREATE TABLE Utilitarios (VersaoDB INTEGER)"));
                if (!ok)
                    error = q.lastError().text();
                holdsTheLock.release();
                // The table stays uncommitted for 400 ms, which leaves the test time to answer its
                // dialog, run into the lock and show the wait notice.
                QThread::msleep(400);
                q.exec(QStringLiteral("COMMIT"));
            } else {
                error = db.lastError().text();
                holdsTheLock.release();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QString m_connectionString;
};

} // namespace

// Each test runs once per engine row and starts from a fresh database. Tests about a database file
// skip themselves on a server engine.
class TestDatabaseCreation : public QObject
{
    Q_OBJECT

private slots:
    // Data added in initTestCase_data() is global: Qt Test repeats every test function for each
    // engine, and tests read the current one with QFETCH_GLOBAL.
    void initTestCase_data() { TestDb::addEngines(); }
    // Set before the first test, so hashes made by this process share one count. The child process
    // of the race test passes here too, as it runs the same executable.
    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        // Tests count the boxes shown from zero, so the boxes and answers of the previous test
        // have to be gone first.
        resetSeams();
        TALVORA_FRESH_DATABASE();
    }

    // Qt Test calls this after a failed test as well, so an open connection does not reach the
    // next one.
    void cleanup() { Database::close(); }

    void emptyDatabaseIsCreatedWithItsAdministrator()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine == QLatin1String("sqlite"))
            useSQLiteFile(ProgramFolder::file(QStringLiteral("Dados.db")));  // the default place: not asked
        // Removes what an earlier run may have left; with the file in place, prepare() would not
        // meet a missing database.
        QFile::remove(ProgramFolder::file(QStringLiteral("Dados.db")));
        Asker asker;
        const DatabaseCreation::Result result = DatabaseCreation::prepare(asker.function());
        QCOMPARE(result.outcome, Outcome::Created);
        QCOMPARE(asker.calls, 1);
        // A missing file in the default place is created without a question, unlike one elsewhere,
        // which needs the operator's Yes.
        QCOMPARE(MessageBoxes::shown().size(), 0);
        // A lower bound only, so that adding a table to the schema does not break the test.
        QVERIFY(tableCount() > 20);
        QSqlQuery q = Database::run(QStringLiteral("SELECT nome, Senha FROM Operador WHERE CodOperador = 1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), Admin.nome);
        // The column holds a hash, not the password, so it is verified through check() instead of
        // being compared as text.
        QCOMPARE(OperatorPassword::check(Admin.senha, q.value(1).toString()), OperatorPassword::Check::Correct);
    }

    void defaultConnectionStringCreatesDadosDbInTheProgramFolder()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("a file of the program folder");
        const QString file = ProgramFolder::file(QStringLiteral("Dados.db"));
        QFile::remove(file);
        // The relative name is the point here: it has to end up in the program folder, whatever
        // the current directory is.
        Database::setConnectionString(QStringLiteral("Provider=SQLite;Data Source=Dados.db"));
        Asker asker;
        QCOMPARE(DatabaseCreation::prepare(asker.function()).outcome, Outcome::Created);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        // Closed before the file is looked at and removed, since Windows does not delete a file
        // that is still open.
        Database::close();
        QVERIFY(QFile::exists(file));
        QFile::remove(file);
    }

    void missingFileElsewhereIsCreatedOnlyWhenTheOperatorAgrees_data()
    {
        QTest::addColumn<MsgResult>("answer");
        // The outcome travels as an int and is cast on both sides of the comparison. Row "no"
        // expects Refused, no file and no administrator question; row "yes" expects Created, the
        // file in place and one question.
        QTest::addColumn<int>("outcome");
        QTest::newRow("no") << MsgResult::No << int(Outcome::Refused);
        QTest::newRow("yes") << MsgResult::Yes << int(Outcome::Created);
    }
    void missingFileElsewhereIsCreatedOnlyWhenTheOperatorAgrees()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(MsgResult, answer);
        QFETCH(int, outcome);
        if (engine != QLatin1String("sqlite"))
            QSKIP("a database file");
        // The folder must exist so that only the file is missing; a missing folder is a different
        // case, which ends in Failed.
        QDir(ProgramFolder::path()).mkpath(QStringLiteral("rede"));
        const QString file = ProgramFolder::file(QStringLiteral("rede/banco.db"));
        QFile::remove(file);
        useSQLiteFile(file);
        Asker asker;
        MessageBoxes::answer(answer);
        const DatabaseCreation::Result result = DatabaseCreation::prepare(asker.function());
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.buttons, MsgButtons::YesNo);
        QCOMPARE(box.icon, MsgIcon::Question);
        // The box shows the path in the platform's own notation, with backslashes on Windows, so
        // the expected path is converted the same way.
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(file)), qPrintable(box.text));
        Database::close();
        QCOMPARE(QFile::exists(file), answer == MsgResult::Yes);
        QCOMPARE(asker.calls, answer == MsgResult::Yes ? 1 : 0);
        QFile::remove(file);
    }

    void missingFolderIsReportedAndNothingIsCreated()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("a database file");
        // Nothing creates this folder, as with a network drive that is not mounted. The detail
        // must name the path, and the administrator must not be asked for in vain.
        const QString file = ProgramFolder::file(QStringLiteral("nao_montada/banco.db"));
        useSQLiteFile(file);
        Asker asker;
        const DatabaseCreation::Result result = DatabaseCreation::prepare(asker.function());
        QCOMPARE(result.outcome, Outcome::Failed);
        QVERIFY(result.detail.contains(QStringLiteral("nao_montada")));
        QCOMPARE(asker.calls, 0);
        QVERIFY(!QFile::exists(file));
    }

    void cancellingTheAdministratorCreatesNothing()
    {
        QFETCH_GLOBAL(QString, engine);
        const QString file = ProgramFolder::file(QStringLiteral("Dados.db"));
        QFile::remove(file);
        // The default place again, so no box comes before the administrator question and no answer
        // needs to be queued.
        if (engine == QLatin1String("sqlite"))
            useSQLiteFile(file);
        Asker asker;
        asker.answer = std::nullopt;
        QCOMPARE(DatabaseCreation::prepare(asker.function()).outcome, Outcome::Cancelled);
        QCOMPARE(asker.calls, 1);
        if (engine == QLatin1String("sqlite")) {
            QVERIFY(!QFile::exists(file));  // so the next start does not take an empty file for a database
        } else {
            // On a server the database itself exists beforehand, so cancelling is judged by the
            // absence of tables.
            QCOMPARE(tableCount(), 0);
        }
    }

    void aFailureHalfwayLeavesNoTable()
    {
        // A view named like one of the tables: creation fails when it reaches that table.
        Database::run(QStringLiteral("CREATE VIEW ASO AS SELECT 1 AS id"));
        Asker asker;
        const DatabaseCreation::Result result = DatabaseCreation::prepare(asker.function());
        QCOMPARE(result.outcome, Outcome::Failed);
        QVERIFY(!result.detail.isEmpty());
        // Tables made before the failing one must be gone too; otherwise the next start could take
        // a partial schema for a finished database.
        QCOMPARE(tableCount(), 0);
    }

    void secondStartFindsTheDatabaseAndDoesNothing()
    {
        if (currentEngine() == QLatin1String("sqlite"))
            MessageBoxes::answer(MsgResult::Yes);  // the test file lies outside the default place
        Asker first;
        QCOMPARE(DatabaseCreation::prepare(first.function()).outcome, Outcome::Created);
        // Changes a value after creation, so that a second start that rebuilt or reset the table
        // would show up as something other than 1 below.
        Database::run(QStringLiteral("UPDATE Utilitarios SET config_inicial_concluida = 1"));
        // Closing makes the second prepare() open the database anew, as a new start of the program
        // would. No Yes is queued for it, since the file now exists.
        Database::close();

        Asker second;
        QCOMPARE(DatabaseCreation::prepare(second.function()).outcome, Outcome::Existing);
        QCOMPARE(second.calls, 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Operador")), 1);
        QCOMPARE(count(QStringLiteral("SELECT config_inicial_concluida FROM Utilitarios")), 1);
    }

    // The second workstation asks for its administrator before it takes the lock, so it never waits on the
    // first one's dialog; it waits for the creation itself with a notice on the screen, then says that the
    // database was created meanwhile and goes on to the login.
    void twoWorkstationsStartingTogetherCreateItOnce()
    {
        // The thread's own connection brings the SQLite file into being, so this station finds it
        // and is not asked about a missing file.
        OtherWorkstation other(Database::connectionString());
        other.start();
        // prepare() must not begin before the other side holds the lock, or this station could win
        // and create the database itself.
        QVERIFY(other.holdsTheLock.tryAcquire(1, 10000));
        QVERIFY2(other.error.isEmpty(), qPrintable(other.error));
        bool askedWhileTheOtherHeldTheLock = false;
        // Registered before the call that opens the dialog, because preparaBancoDeDados() does not
        // return while the dialog is open.
        whenModal([&](QWidget *dialog) {
            // The thread ends right after its COMMIT, so a running thread stands for a lock still
            // held.
            askedWhileTheOtherHeldTheLock = other.isRunning();
            fill(dialog, QStringLiteral("GERENTE"), QStringLiteral("Qx9"), QStringLiteral("Qx9"));
            clickOk(dialog);
        });
        QStringList notices;
        QTimer watch;
        // A timer fires only while events are processed, so catching the notice also shows that
        // the wait keeps the event loop running. Repeated sightings of one text are stored once.
        connect(&watch, &QTimer::timeout, this, [&] {
            const QString text = visibleWaitNotice();
            if (!text.isEmpty() && !notices.contains(text))
                notices << text;
        });
        watch.start(10);
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(DatabaseCreation::preparaBancoDeDados());
        watch.stop();
        // The thread has to finish before `other` goes out of scope, as destroying a running
        // QThread aborts the program.
        QVERIFY(other.wait(10000));
        QVERIFY(askedWhileTheOtherHeldTheLock);
        QCOMPARE(notices, QStringList{QStringLiteral("Outra estação de trabalho está criando o banco de dados.\n"
                                                     "Aguardando que ela termine para continuar...")});
        QVERIFY(visibleWaitNotice().isEmpty());
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("O banco de dados foi criado por outra estação de trabalho enquanto o administrador era "
                                 "informado nesta.\nO administrador informado aqui não foi gravado: entre no sistema com o "
                                 "administrador criado na outra estação."));
        // The other station made Utilitarios alone, so exactly 1 table proves that this one added
        // nothing of its own.
        QCOMPARE(tableCount(), 1);
    }

    // Two workstations whose connection names the same missing file both find it missing and both answer
    // Yes: one creates the database, and the other never removes what it did not make.
    void creationRaceBetweenTwoProcesses()
    {
        // The order is forced by marker files: this process stops at its question and starts the
        // child; the child reaches the same question and writes "na-pergunta"; this one answers
        // Yes and, when asked for the administrator, writes "pode-seguir"; the child then creates
        // the database and exits before this one continues.
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("a database file");
        QTemporaryDir shared;
        const QString file = shared.filePath(QStringLiteral("rede.db"));
        useSQLiteFile(file);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(RaceDirVariable), shared.path());
        child.setProcessEnvironment(environment);
        // The child's test output goes to this process's own streams, so a failure inside it can
        // be read in the same log.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        bool childAtItsQuestion = false;
        // The handler runs while the question is pending, before the Yes is handed back, so the
        // file is still missing for both sides.
        MessageBoxes::whenShown([&](const MessageBoxCall &) {
            // This workstation is asked whether to create the missing file; the other one finds it missing too.
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("raceChild")});
            childAtItsQuestion = waitForFile(shared.filePath(QStringLiteral("na-pergunta")), 20000);
        });
        MessageBoxes::answer(MsgResult::Yes);
        int asked = 0;
        // A lambda instead of Asker, because the moment of the question is used to let the child
        // run to its end.
        const DatabaseCreation::Result result = DatabaseCreation::prepare([&]() -> std::optional<Administrator> {
            ++asked;
            // While this operator types, the other workstation goes on to the end.
            touch(shared.filePath(QStringLiteral("pode-seguir")));
            child.waitForFinished(60000);
            return Admin;
        });
        QVERIFY(childAtItsQuestion);
        // waitForFinished() returns false for a process that has already ended, so the state is
        // tested first.
        QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(60000));
        // A Qt Test program exits with its number of failed tests, so 0 means that the child's own
        // run had none.
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(asked, 1);
        QFile childResult(shared.filePath(QStringLiteral("resultado")));
        QVERIFY(childResult.open(QIODevice::ReadOnly));
        QCOMPARE(childResult.readAll().toInt(), int(Outcome::Created));
        QCOMPARE(result.outcome, Outcome::CreatedElsewhere);
        QVERIFY(QFile::exists(file));
        // Exactly one operator, the child's: the administrator typed here was not added beside it.
        QSqlQuery q = Database::run(QStringLiteral("SELECT nome FROM Operador"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("OUTRA ESTACAO"));
        QVERIFY(!q.next());
    }

    // The other workstation of creationRaceBetweenTwoProcesses, run as a process of its own.
    void raceChild()
    {
        // In an ordinary run the variable is unset and this slot skips; it does its work only when
        // started by the race test, which names it on the command line.
        const QString dir = qEnvironmentVariable(RaceDirVariable);
        QFETCH_GLOBAL(QString, engine);
        if (dir.isEmpty() || engine != QLatin1String("sqlite"))
            QSKIP("the other workstation of creationRaceBetweenTwoProcesses");
        useSQLiteFile(dir + QStringLiteral("/rede.db"));
        // Reports that this side found the file missing, then holds the question open until the
        // first process is at its administrator question.
        MessageBoxes::whenShown([&](const MessageBoxCall &) {
            touch(dir + QStringLiteral("/na-pergunta"));
            waitForFile(dir + QStringLiteral("/pode-seguir"), 20000);
        });
        MessageBoxes::answer(MsgResult::Yes);
        Asker asker;
        asker.answer = Administrator{QStringLiteral("OUTRA ESTACAO"), QStringLiteral("xyz")};
        const DatabaseCreation::Result result = DatabaseCreation::prepare(asker.function());
        // The database is closed before the result is written, so nothing of this process holds
        // the file when the parent goes on.
        Database::close();
        touch(dir + QStringLiteral("/resultado"), QByteArray::number(int(result.outcome)));
    }

    void administratorDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        // The refusal is compared letter for letter with the box, so a text changed in the dialog
        // has to be changed here as well.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("focus");
        QTest::newRow("empty name") << "" << "abc" << "abc" << "Você deve preencher o campo nome do operador!" << "txtNome";
        QTest::newRow("name of blanks") << "   " << "abc" << "abc" << "Você deve preencher o campo nome do operador!"
                                        << "txtNome";
        QTest::newRow("empty password") << "ADMINISTRADOR" << "" << "" << "Para sua maior seguramça você deverá informar uma senha..."
                                        << "txtSenha";
        QTest::newRow("password of blanks") << "ADMINISTRADOR" << "   " << "   "
                                            << "Para sua maior seguramça você deverá informar uma senha..." << "txtSenha";
        // The comparison is case-sensitive: "abc" against "ABC" is refused. The focus then goes to
        // the password and not to the confirmation, since both have to be typed again.
        QTest::newRow("confirmation differs in case") << "ADMINISTRADOR" << "abc" << "ABC"
                                                      << "Senha não confere com a confirmação, digite novamente!"
                                                      << "txtSenha";
    }
    void administratorDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, refusal);
        QFETCH(QString, focus);
        // Filled in by the handler and checked after pergunta() returns, because the dialog exists
        // only during that call.
        bool stillOpen = false;
        QString focused;
        whenModal([&](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Administrador do sistema"));
            QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("txtNome"))->text(), QStringLiteral("ADMINISTRADOR"));
            fill(dialog, name, password, confirmation);
            // Queued before the click, as the refusal box opens and is answered inside it.
            MessageBoxes::answer(MsgResult::Ok);
            clickOk(dialog);
            stillOpen = dialog->isVisible();
            // focusWidget() gives the field chosen within the dialog even if its window is not the
            // active one, which hasFocus() would require.
            focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
            // Corrected, the same dialog accepts.
            fill(dialog, QStringLiteral(" Dra. Ana "), QStringLiteral("xy"), QStringLiteral("xy"));
            clickOk(dialog);
        });
        const std::optional<Administrator> admin = DlgAdministrador::pergunta();
        QVERIFY(stillOpen);
        // One box for two clicks on OK: the first was refused, the second accepted silently.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.text, refusal);
        QCOMPARE(box.icon, MsgIcon::Information);
        QCOMPARE(box.title, QStringLiteral("Atenção!"));
        QCOMPARE(box.buttons, MsgButtons::Ok);
        QCOMPARE(focused, focus);
        QVERIFY(admin.has_value());
        QCOMPARE(admin->nome, QStringLiteral("Dra. Ana"));  // the login finds names without their outer blanks
        QCOMPARE(admin->senha, QStringLiteral("xy"));
    }

    void administratorDialogTakesLongPasswordsAndCancels()
    {
        // The limits are copied out while the dialog is open; both fields need the same one, or a
        // long password could not be confirmed.
        int passwordLimit = 0;
        int confirmationLimit = 0;
        whenModal([&](QWidget *dialog) {
            passwordLimit = dialog->findChild<QLineEdit *>(QStringLiteral("txtSenha"))->maxLength();
            confirmationLimit = dialog->findChild<QLineEdit *>(QStringLiteral("txtConfirmarSenha"))->maxLength();
            dialog->findChild<QPushButton *>(QStringLiteral("cmdCancelar"))->click();
        });
        QVERIFY(!DlgAdministrador::pergunta().has_value());
        QCOMPARE(passwordLimit, 64);
        QCOMPARE(confirmationLimit, 64);
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    void startUpAsksTheAdministratorThroughItsDialog()
    {
        QFETCH_GLOBAL(QString, engine);
        // The test file lies outside the default place, so SQLite first asks whether to create it;
        // a server engine shows no such question.
        if (engine == QLatin1String("sqlite"))
            MessageBoxes::answer(MsgResult::Yes);
        whenModal([](QWidget *dialog) {
            fill(dialog, QStringLiteral("GERENTE"), QStringLiteral("Qx9"), QStringLiteral("Qx9"));
            clickOk(dialog);
        });
        QVERIFY(DatabaseCreation::preparaBancoDeDados());
        QSqlQuery q = Database::run(QStringLiteral("SELECT nome, Senha FROM Operador"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("GERENTE"));
        QCOMPARE(OperatorPassword::check(QStringLiteral("Qx9"), q.value(1).toString()), OperatorPassword::Check::Correct);
        // Only the case of the first letter differs, which shows that passwords are checked
        // case-sensitively.
        QCOMPARE(OperatorPassword::check(QStringLiteral("qx9"), q.value(1).toString()), OperatorPassword::Check::Wrong);
    }

    void startUpEndsWithAnErrorWhenNothingWasCreated()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine == QLatin1String("sqlite"))
            MessageBoxes::answer(MsgResult::Yes);
        whenModal([](QWidget *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("cmdCancelar"))->click(); });
        // Answers are queued in the order of the boxes: on SQLite the Yes belongs to the question
        // about the missing file, and this Ok to the error that follows the cancelled dialog.
        MessageBoxes::answer(MsgResult::Ok);
        // False tells the caller not to go on to the login, in contrast to true when another
        // station created the database.
        QVERIFY(!DatabaseCreation::preparaBancoDeDados());
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.icon, MsgIcon::Critical);
        QCOMPARE(box.title, QStringLiteral("Erro"));
        QVERIFY(box.text.contains(QStringLiteral("administrador do sistema")));
        QVERIFY(box.text.contains(QStringLiteral("O programa será encerrado.")));
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is declared in this source
// file and not in a header.
TALVORA_TEST_MAIN(TestDatabaseCreation)
#include "tst_databasecreation.moc"
