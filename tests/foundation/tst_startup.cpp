/*
 * Tests what the program does at startup and a few helpers of the Principal namespace: reading the
 * connection file, the form of the program folder's path, digit filtering, amounts in words and
 * navigation. The connection tests write a file, run Main and read the outcome through
 * StringConexao and the recorded message boxes. Connection string, program folder and toolbar are
 * process-wide state, so the tests that change them put them back, and init resets the test seams
 * each time.
 */
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "support/seams.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>

using namespace talvora;
using namespace talvora::test;
using namespace talvora::Principal;

namespace {

// Builds one of three states after clearing the Data folder. A null array means no file and no
// folder; an empty but not null array, QByteArray(""), means a file of zero bytes; asFolder puts a
// directory under the file's name. The null test must come before the folder is made.
void writeConnectionFile(const QByteArray &content, bool asFolder)
{
    const QString data = ProgramFolder::file(QStringLiteral("Data"));
    QDir(data).removeRecursively();
    if (content.isNull() && !asFolder)
        return;
    QDir().mkpath(data);
    if (asFolder) {
        // A directory cannot be opened for writing or reading as a file, even by a user whom file
        // permissions do not stop, so this failure is repeatable.
        QDir().mkpath(data + QStringLiteral("/config_db.txt"));
        return;
    }
    QFile f(data + QStringLiteral("/config_db.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Records each call in order, so a test can check the sequence and also that no other call
// arrived.
class FakeToolbar : public NavigationToolbar
{
public:
    QList<bool> calls;
    void setNavigationEnabled(bool enabled) override { calls << enabled; }
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetSeams(); }

    void connectionFile_data()
    {
        QTest::addColumn<QByteArray>("content");  // a null array: no file
        QTest::addColumn<bool>("asFolder");       // a folder where the file should be: cannot be read
        QTest::addColumn<QString>("expected");    // "<PF>" stands for the program folder
        QTest::addColumn<bool>("reported");

        const QString def = QStringLiteral("Provider=SQLite;Data Source=Dados.db");
        QTest::newRow("no file") << QByteArray() << false << def << false;
        QTest::newRow("[path] before the file") << QByteArray("Provider=SQLite;Data Source=[path]Dados.db\r\n") << false
                                                << "Provider=SQLite;Data Source=<PF>Dados.db" << false;
        QTest::newRow("[path] at every occurrence")
            << QByteArray("Provider=SQLite;Data Source=[path]x/[path]y.db") << false
            << "Provider=SQLite;Data Source=<PF>x/<PF>y.db" << false;
        QTest::newRow("[PATH] in capitals stays") << QByteArray("Provider=SQLite;Data Source=[PATH]Dados.db") << false
                                                  << "Provider=SQLite;Data Source=[PATH]Dados.db" << false;
        // Everything from the first comma outside quotes is dropped, even a later key such as x=1.
        // Within quotes, as in the next row, the comma belongs to the value and reading ends at
        // the closing quote.
        QTest::newRow("cut at the comma") << QByteArray("Provider=SQLite;Data Source=a.db,ignored;x=1") << false
                                          << "Provider=SQLite;Data Source=a.db" << false;
        QTest::newRow("quoted keeps the comma")
            << QByteArray("\"Provider=PostgreSQL;Host=/run/pg;Database=a,b;User ID=clinica\",trailing") << false
            << "Provider=PostgreSQL;Host=/run/pg;Database=a,b;User ID=clinica" << false;
        QTest::newRow("lines after the first ignored")
            << QByteArray("Provider=SQLite;Data Source=um.db\nProvider=SQLite;Data Source=dois.db\n") << false
            << "Provider=SQLite;Data Source=um.db" << false;
        // An empty first line counts as unusable content: the second line is not tried, the
        // default applies and a message is shown. A missing file gives the same default silently.
        QTest::newRow("empty first line") << QByteArray("\nProvider=SQLite;Data Source=dois.db\n") << false << def << true;
        QTest::newRow("empty file") << QByteArray("") << false << def << true;
        QTest::newRow("cannot be read") << QByteArray() << true << def << true;
        QTest::newRow("unknown provider") << QByteArray("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=[path]Dados.mdb")
                                          << false << def << true;
        QTest::newRow("password never shown")
            << QByteArray("Provider=Oracle;Password=segredo") << false << def << true;
    }
    void connectionFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, asFolder);
        QFETCH(QString, expected);
        QFETCH(bool, reported);

        writeConnectionFile(content, asFolder);
        // The answer has to be queued before Main runs, because the box opens inside that call.
        if (reported)
            MessageBoxes::answer(MsgResult::Ok);
        const QString saved = Database::connectionString();
        Main();
        const QString result = StringConexao();
        // State is restored before any check, since a failed QCOMPARE returns at once and would
        // leave this connection string and file to the following tests.
        Database::setConnectionString(saved);
        writeConnectionFile(QByteArray(), false);

        QCOMPARE(result, QString(expected).replace(QStringLiteral("<PF>"), ProgramFolder::path()));
        // Main must make the program folder the current one. QDir gives that path without a final
        // slash and ProgramFolder with one, hence the added slash.
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), ProgramFolder::path());
        QCOMPARE(MessageBoxes::shown().size(), reported ? 1 : 0);
        if (reported) {
            const MessageBoxCall box = MessageBoxes::last();
            QCOMPARE(box.icon, MsgIcon::Critical);
            QCOMPARE(box.title, QStringLiteral("Erro"));
            QVERIFY2(box.text.contains(ProgramFolder::file(QStringLiteral("Data/config_db.txt"))), qPrintable(box.text));
            QVERIFY(!box.text.contains(QStringLiteral("segredo")));
        }
    }

    // "[path]" before the default file names the same database as the default, by its absolute path.
    void pathFormNamesTheDefaultDatabase()
    {
        const ConnectionSpec def = ConnectionSpec::parse(QString::fromLatin1(DefaultConnectionString));
        const ConnectionSpec withPath = ConnectionSpec::parse(
            QStringLiteral("Provider=SQLite;Data Source=[path]Dados.db").replace(QStringLiteral("[path]"), ProgramFolder::path()));
        // The default names a bare Dados.db, which parse resolves against the program folder, so
        // both forms must end at one absolute path.
        QCOMPARE(withPath.dataSource, def.dataSource);
        QCOMPARE(def.dataSource, ProgramFolder::file(QStringLiteral("Dados.db")));
    }

    void programFolderHasOneFinalSlash_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("plain") << "/opt/clinica" << "/opt/clinica/";
        QTest::newRow("already with slash") << "/opt/clinica/" << "/opt/clinica/";
    }
    void programFolderHasOneFinalSlash()
    {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        const QString saved = ProgramFolder::path();
        ProgramFolder::set(given);
        const QString result = ProgramFolder::path();
        // Parsed while the given folder is in force, because a relative data source is resolved
        // with the program folder of that moment. The old folder is put back before the checks.
        const QString file = ConnectionSpec::parse(QStringLiteral("Provider=SQLite;Data Source=Dados.db")).dataSource;
        ProgramFolder::set(saved);
        QCOMPARE(result, expected);
        QCOMPARE(file, expected + QStringLiteral("Dados.db"));
    }

    void onlyDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digits");
        QTest::newRow("CNPJ") << "12.345.678/0001-95" << "12345678000195";
        QTest::newRow("no digits") << "abc-./" << "";
        QTest::newRow("empty") << "" << "";
        // The middle character is an Arabic-Indic two, which QChar::isDigit would accept; the
        // expected "13" requires a test against 0 to 9 alone.
        QTest::newRow("other scripts' digits are not 0-9") << "1٢3" << "13";
    }
    void onlyDigits()
    {
        QFETCH(QString, text);
        QFETCH(QString, digits);
        QCOMPARE(SomenteNumeros(text), digits);
    }

    void amountInWordsReportsWhatIsNotAnAmount()
    {
        // The dot groups thousands and the comma starts the cents. Text that is no amount gives a
        // null string and one message box, so its answer is queued first.
        QCOMPARE(ValorPorExtenso(QStringLiteral("1.234,56")),
                 QStringLiteral("mil duzentos e trinta e quatro reais e cinquenta e seis centavos"));
        MessageBoxes::answer(MsgResult::Ok);
        QCOMPARE(ValorPorExtenso(QStringLiteral("doze")), QString());
        QCOMPARE(MessageBoxes::last().text, QStringLiteral("Tipos incompatíveis"));
        QCOMPARE(MessageBoxes::last().buttons, MsgButtons::Ok);
    }

    void navigationReachesTheToolbarWhenThereIsOne()
    {
        HabilitaNavegacao(true);  // no main window yet: nothing happens
        FakeToolbar toolbar;
        setNavigationToolbar(&toolbar);
        HabilitaNavegacao(false);
        HabilitaNavegacao(true);
        // The toolbar is a local object and must be unregistered before it goes out of scope. The
        // calls made before and after its registration leave no entry, so just false and true
        // remain.
        setNavigationToolbar(nullptr);
        HabilitaNavegacao(false);
        QCOMPARE(toolbar.calls, (QList<bool>{false, true}));
    }
};

TALVORA_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
