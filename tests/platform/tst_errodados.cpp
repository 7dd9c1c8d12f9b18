// Each failure a clinic meets, made for real, and the Portuguese sentence that the boxes show for it: a file
// held by a second connection, a file that is not a database, a read-only open, a database that can grow no
// more, a file that cannot be opened; and on both engines a repeated key, an empty required column, a broken
// rule and a repeated key as the record's own set reports it, naming its values.

#include "common/recordset.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace talvora;
using namespace talvora::test;

namespace {

// One private SQLite connection to a file, closed and removed when it goes.
class Connection
{
public:
    // Takes a fresh connection name for every object, errodados_1, errodados_2 and so on. Two
    // connections to one file must differ in name, because addDatabase() with a name already in
    // use replaces the earlier connection, and the lock test needs both alive at once.
    Connection(const QString &file, const QString &options = {}) : m_name(QStringLiteral("errodados_%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(options);
        // A failed open is kept rather than reported here, so a case can build the connection
        // first and read the reason from exec(). SQLite opens lazily: a file with unreadable
        // content still opens, and the refusal comes with the first statement that reads it.
        m_opened = db.open();
        m_openError = db.lastError();
    }
    // The inner block makes the local QSqlDatabase handle go away before removeDatabase() runs. Qt
    // warns that the connection is still in use when a handle to it survives. The false argument
    // stops database() from opening a connection that had failed to open.
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The statement's error; an empty error when it ran.
    QSqlError exec(const QString &sql)
    {
        // With no open connection there is nothing to run the statement on, so the caller gets the
        // error that open() left. The missing-folder case relies on this: its SELECT 1 is not
        // executed at all.
        if (!m_opened)
            return m_openError;
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql))
            return q.lastError();
        // Reads any rows to the end, so that a SELECT finishes and holds no read lock on the file
        // while other connections use it.
        while (q.next()) {
        }
        return QSqlError();
    }

private:
    // Shared by every Connection of the program and never set back, so a name is not used twice
    // even after its connection has been removed.
    static inline int s_count = 0;
    QString m_name;
    bool m_opened = false;
    QSqlError m_openError;
};

// The tests' own folder under the program's folder. init() deletes it whole, so nothing that must
// outlive one test row may be kept in it.
QString folder()
{
    return QDir(ProgramFolder::path()).absoluteFilePath(QStringLiteral("erros"));
}

// Builds the path only; neither the file nor its folders are created. The missing-folder case uses
// this to get a path whose folders do not exist.
QString file(const QString &name)
{
    return QDir(folder()).absoluteFilePath(name);
}

// Leaves a database with the table t and the row of key 1 on disk. The connection ends with the
// function, so the caller starts with no lock and no open handle on the file. The cases then
// insert key 2, which is free, so a refusal can come only from the fault being staged.
QString made(const QString &name)
{
    Connection c(file(name));
    c.exec(QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, texto TEXT)"));
    c.exec(QStringLiteral("INSERT INTO t VALUES (1, 'um')"));
    return file(name);
}

} // namespace

// Tests that write down the Portuguese sentences word for word and compare them with what the
// program gives for a driver error. Some provoke the error in a real database, others hand over
// its code and text, so the wording of rare server failures is checked without a server.
class TestErroDados : public QObject
{
    Q_OBJECT

private slots:
    // Global data: Qt Test runs every test function once for each engine row added here, and
    // QFETCH_GLOBAL reads which one is running. Tests that need only one pass skip the engines
    // other than sqlite.
    void initTestCase_data() { TestDb::addEngines(); }

    // Runs before each data row, not just once per function.
    void init()
    {
        resetSeams();
        // made() ignores the results of its statements, so a file left by an earlier run would go
        // unnoticed: CREATE TABLE would fail silently and an old row of key 2 could turn the
        // expected fault into a repeated key.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
    }

    // The file's own failures, which only SQLite meets.
    void fileFailures_data()
    {
        QTest::addColumn<QString>("fault");
        // SQLite's primary result code, the low byte of what the driver reports.
        QTest::addColumn<int>("number");
        // The enum value travels as an int, which Qt Test can store in a column and print on a
        // mismatch without further registration.
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("sentence");  // %1: the file
        QTest::newRow("locked by a second connection")
            << "locked" << 5 << int(ErroDados::Causa::Bloqueado)
            << "O arquivo %1 está em uso por outra estação ou outro programa e não pôde ser gravado agora; aguarde "
               "alguns instantes e tente novamente.";
        QTest::newRow("not a database")
            << "junk" << 26 << int(ErroDados::Causa::NaoEBancoDeDados)
            << "O arquivo %1 não é um banco de dados válido ou está danificado.";
        QTest::newRow("opened read-only")
            << "readonly" << 8 << int(ErroDados::Causa::SomenteLeitura)
            << "O arquivo %1 está protegido contra gravação (somente leitura); nada foi gravado.";
        QTest::newRow("no room to grow")
            << "full" << 13 << int(ErroDados::Causa::DiscoCheio)
            << "Não há espaço livre no disco para gravar o arquivo %1 (o disco está cheio ou o arquivo chegou ao tamanho "
               "máximo permitido).";
        QTest::newRow("folder missing")
            << "missing" << 14 << int(ErroDados::Causa::NaoAbre)
            << "Não foi possível abrir o arquivo %1: o arquivo ou a pasta não existe, ou o acesso foi negado.";
    }
    void fileFailures()
    {
        QFETCH_GLOBAL(QString, engine);
        // These cases open files of their own and do not touch the program's database, so a second
        // pass under another engine would repeat the same work.
        if (engine != QLatin1String("sqlite"))
            QSKIP("a file's own failures are SQLite's");
        QFETCH(QString, fault);
        QFETCH(int, number);
        QFETCH(int, cause);
        QFETCH(QString, sentence);

        QString path;
        QSqlError error;
        if (fault == QLatin1String("locked")) {
            path = made(QStringLiteral("travado.db"));
            // Must be declared before the writer and stay in scope until its INSERT has been
            // refused. BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would take none
            // until its first statement, and the writer would succeed.
            Connection holder(path);
            QVERIFY(!holder.exec(QStringLiteral("BEGIN IMMEDIATE")).isValid());
            // Without this option the driver would keep retrying for its default of five seconds
            // before it reports the lock; 50 milliseconds keeps the case quick.
            Connection writer(path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
            error = writer.exec(QStringLiteral("INSERT INTO t VALUES (2, 'dois')"));
            holder.exec(QStringLiteral("ROLLBACK"));
        } else if (fault == QLatin1String("junk")) {
            path = file(QStringLiteral("lixo.db"));
            QFile junk(path);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            // The file needs content: SQLite takes an empty file for a new, empty database and
            // would report no error. Any bytes that do not start with SQLite's header text will
            // do.
            junk.write(QByteArray(4096, 'x'));
            // Flushes the bytes to disk before SQLite reads the file.
            junk.close();
            Connection c(path);
            // Reading the schema table makes SQLite look at the file's header, which opening alone
            // does not do.
            error = c.exec(QStringLiteral("SELECT * FROM sqlite_master"));
        } else if (fault == QLatin1String("readonly")) {
            // The file opened for reading only, as a workstation whose share is read-only opens it: the
            // operating system's permissions would not stop this test, which runs as root.
            path = made(QStringLiteral("leitura.db"));
            // made() wrote the file through a writable connection, closed by now. This one opens
            // without error, and the refusal comes from the INSERT.
            Connection c(path, QStringLiteral("QSQLITE_OPEN_READONLY"));
            error = c.exec(QStringLiteral("INSERT INTO t VALUES (2, 'dois')"));
        } else if (fault == QLatin1String("full")) {
            // A database that may not grow past its pages is full as a full disk is to SQLite.
            path = made(QStringLiteral("cheio.db"));
            Connection c(path);
            // The limit belongs to this connection, so it has to be set on the one that inserts.
            // The database has two pages, the schema and t, so one more may be added; a blob of
            // 20000 bytes needs about five at the usual page size of 4096.
            c.exec(QStringLiteral("PRAGMA max_page_count = 3"));
            error = c.exec(QStringLiteral("INSERT INTO t VALUES (2, zeroblob(20000))"));
        } else {
            // SQLite creates a missing file but not a missing folder, so this open fails and
            // exec() hands back the open error.
            path = file(QStringLiteral("nao/existe/Dados.db"));
            Connection c(path);
            error = c.exec(QStringLiteral("SELECT 1"));
        }
        QVERIFY2(error.isValid(), qPrintable(fault));
        // The sentences show the path as the platform writes it, so the expected text has to use
        // the same separators.
        const QString target = QDir::toNativeSeparators(path);
        const AppError e = Database::toAppError(error, QStringLiteral("o arquivo ") + target);
        // SQLite may report an extended code, which keeps the primary one in its low eight bits:
        // 517, a variant of busy, is 2 * 256 + 5, and 517 & 0xff gives 5.
        QCOMPARE(e.number() & 0xff, number);
        QCOMPARE(int(e.causa()), cause);
        QCOMPARE(e.description(), sentence.arg(target));
        // The sentence can also be asked for without building an AppError. Both ways must give the
        // same text, including the capital when the file's name opens the sentence ("O arquivo")
        // and the small letter when it stands inside ("abrir o arquivo").
        QCOMPARE(Database::errorDescription(error, QStringLiteral("o arquivo ") + target), sentence.arg(target));
    }

    // The database's refusals of a row, on the program's own database.
    void refusals_data()
    {
        QTest::addColumn<QString>("sql");
        // Extended codes, needed whole here: 1555, 1299 and 275 all have 19 in their low byte, the
        // general constraint failure, so the primary code alone could not tell the three refusals
        // apart.
        QTest::addColumn<QString>("sqliteNumber");
        // PostgreSQL's SQLSTATE, five characters of text, which is why both number columns hold
        // strings.
        QTest::addColumn<QString>("postgresNumber");
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("sentence");  // %1, %2: the database as messages name it; %3: the rule
        // Every row breaks one rule and keeps the others: here only key 1 is taken, in the next
        // only e is empty with key 2 free, and in the last only c = 0 fails c > 0. The cause
        // reported is therefore not a matter of which check runs first.
        QTest::newRow("duplicate key") << "INSERT INTO Teste_Erros (k, e, c) VALUES (1, 1, 1)" << "1555" << "23505"
                                       << int(ErroDados::Causa::ChaveDuplicada)
                                       << "%1 já tem outro registro com o mesmo valor em k; nada foi gravado.";
        QTest::newRow("required column empty") << "INSERT INTO Teste_Erros (k, e, c) VALUES (2, NULL, 1)" << "1299"
                                               << "23502" << int(ErroDados::Causa::CampoVazio)
                                               << "O campo e não pode ficar vazio; nada foi gravado em %2.";
        QTest::newRow("constraint failed") << "INSERT INTO Teste_Erros (k, e, c) VALUES (3, 1, 0)" << "275" << "23514"
                                           << int(ErroDados::Causa::Restricao)
                                           << "%1 recusou o registro pela regra \"%3\"; nada foi gravado.";
    }
    void refusals()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, sql);
        QFETCH(QString, sqliteNumber);
        QFETCH(QString, postgresNumber);
        QFETCH(int, cause);
        QFETCH(QString, sentence);
        TALVORA_FRESH_DATABASE();
        const bool postgres = engine == QLatin1String("postgresql");
        // The rule has a name so that the sentence can quote it on both engines. The columns are
        // in lower case because PostgreSQL folds unquoted names to lower case, and the sentences
        // expect k and e exactly so.
        Database::run(QStringLiteral("CREATE TABLE Teste_Erros (k INTEGER PRIMARY KEY, e INTEGER NOT NULL, "
                                     "c INTEGER CONSTRAINT c_positivo CHECK (c > 0))"));
        // The row that the duplicate-key case collides with.
        Database::run(QStringLiteral("INSERT INTO Teste_Erros (k, e, c) VALUES (1, 1, 1)"));
        try {
            Database::run(sql);
            QFAIL("accepted");
        } catch (const AppError &e) {
            // The expected number is made by passing the engine's own code through errorNumber(),
            // so the test does not depend on how a SQLSTATE text becomes a number. Both texts stay
            // empty; only the native code counts.
            QCOMPARE(e.number(), Database::errorNumber(QSqlError({}, {}, QSqlError::StatementError,
                                                                 postgres ? postgresNumber : sqliteNumber)));
            QCOMPARE(int(e.causa()), cause);
            // alvo() gives the database's name as it reads inside a sentence. A sentence that
            // opens with it needs the first letter in upper case, so both forms are prepared.
            const QString target = Database::alvo();
            const QString capital = target.left(1).toUpper() + target.mid(1);
            QString expected = sentence;
            // Uses replace() because no sentence has all the markers. arg() fills the lowest
            // marker present, so a sentence holding just %2 would take the first value given, the
            // capitalised name, in the middle of the text.
            expected.replace(QStringLiteral("%1"), capital).replace(QStringLiteral("%2"), target);
            expected.replace(QStringLiteral("%3"), QStringLiteral("c_positivo"));
            QCOMPARE(e.description(), expected);
        }
    }

    // The record's own set names the repeated values of the row it could not store, and keeps the row.
    void repeatedValuesOfTheRow()
    {
        TALVORA_FRESH_DATABASE();
        // The key has two columns, so the message has to name both values; neither Empresa 1 nor
        // Cod 4 is a repetition by itself.
        Database::run(QStringLiteral("CREATE TABLE Teste_Pares (Empresa INTEGER NOT NULL, Cod INTEGER NOT NULL, "
                                     "Nome VARCHAR(20), PRIMARY KEY (Empresa, Cod))"));
        Database::run(QStringLiteral("INSERT INTO Teste_Pares VALUES (1, 4, 'ANA')"));
        // The last two values name the table and its key columns, the same names that the expected
        // sentence shows to the operator.
        auto rs = Recordset::open({QStringLiteral("SELECT Empresa, Cod, Nome FROM Teste_Pares ORDER BY Empresa, Cod"), {},
                                   QStringLiteral("Teste_Pares"), {QStringLiteral("Empresa"), QStringLiteral("Cod")}});
        rs->addNew();
        rs->setValue(QStringLiteral("Empresa"), 1);
        rs->setValue(QStringLiteral("Cod"), 4);
        // Differs from the stored ANA, so the check at the end can tell the typed row from the one
        // already in the table.
        rs->setValue(QStringLiteral("Nome"), QStringLiteral("BIA"));
        try {
            rs->update();
            QFAIL("accepted");
        } catch (const AppError &e) {
            QCOMPARE(e.description(), QStringLiteral("Já existe outro registro em Teste_Pares com Empresa 1 e Cod 4. O registro "
                                                     "não foi gravado; os dados digitados foram mantidos."));
        }
        // After the refusal the set is still adding and still holds what was typed, so the
        // operator can correct the key and save again without typing the rest.
        QCOMPARE(rs->editMode(), Recordset::EditMode::Add);
        QCOMPARE(rs->value(QStringLiteral("Nome")).toString(), QStringLiteral("BIA"));
    }

    // The texts SQLite's own copy and the drivers give without a code are read the same way.
    void textsWithoutCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cause");
        QTest::newRow("locked") << "database is locked" << int(ErroDados::Causa::Bloqueado);
        QTest::newRow("not a database") << "file is not a database" << int(ErroDados::Causa::NaoEBancoDeDados);
        QTest::newRow("disk full") << "database or disk is full" << int(ErroDados::Causa::DiscoCheio);
        // A PostgreSQL wording for the same cause as SQLite's full disk above; one classification
        // serves the texts of both engines.
        QTest::newRow("no space") << "could not extend file: No space left on device" << int(ErroDados::Causa::DiscoCheio);
        QTest::newRow("read-only") << "attempt to write a readonly database" << int(ErroDados::Causa::SomenteLeitura);
        QTest::newRow("I/O") << "disk I/O error" << int(ErroDados::Causa::ErroDisco);
        QTest::newRow("server gone") << "server closed the connection unexpectedly" << int(ErroDados::Causa::SemConexao);
        QTest::newRow("unknown") << "something else" << int(ErroDados::Causa::Outra);
    }
    void textsWithoutCode()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("no database involved");
        QFETCH(QString, text);
        QFETCH(int, cause);
        // The code is empty, so the text alone has to decide the cause.
        QCOMPARE(int(ErroDados::classifica(QString(), text).causa), cause);
        // The name is looked for without regard to case, because a sentence that opens with it
        // writes "O arquivo X.db".
        const QString sentence = ErroDados::descricao(QString(), text, QStringLiteral("o arquivo X.db"));
        QVERIFY2(sentence.contains(QStringLiteral("o arquivo X.db"), Qt::CaseInsensitive), qPrintable(sentence));
        // Only a text of no known cause is repeated, after a Portuguese lead.
        QCOMPARE(sentence.contains(text), cause == int(ErroDados::Causa::Outra));
    }

    // What a PostgreSQL server says in English reaches the operator as a Portuguese sentence naming the cause,
    // never in the server's own words.
    void serverFailures_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("sentence");
        // Running out of time on a lock and being chosen as a deadlock's victim are the same thing
        // to the operator: another station holds the record and trying again helps. Neither
        // sentence names the database.
        const QString inUse = QStringLiteral("O registro está em uso por outra estação. Tente novamente em instantes.");
        QTest::newRow("lock wait ran out") << "55P03" << "canceling statement due to lock timeout"
                                           << int(ErroDados::Causa::RegistroEmUso) << inUse;
        QTest::newRow("deadlock") << "40P01" << "deadlock detected" << int(ErroDados::Causa::RegistroEmUso) << inUse;
        QTest::newRow("session ended by the server")
            << "57P01" << "terminating connection due to administrator command" << int(ErroDados::Causa::ConexaoPerdida)
            << "A conexão com o servidor do banco de dados caiu durante a operação; nada foi gravado. Tente novamente.";
        QTest::newRow("statement time limit")
            << "57014" << "canceling statement due to statement timeout" << int(ErroDados::Causa::SemResposta)
            << "O servidor do banco de dados não respondeu a tempo; a operação foi interrompida e nada foi gravado. "
               "Verifique a rede e o servidor e tente novamente.";
        // The code is empty here, so the cause has to come from the English text, with the same
        // result as the next row, which has a code.
        QTest::newRow("connection refused")
            << "" << "could not connect to server: Connection refused" << int(ErroDados::Causa::ConexaoRecusada)
            << "Não foi possível conectar-se ao banco de dados clinica: o servidor não está acessível ou recusou a conexão.";
        QTest::newRow("refused, with the code of a connection not made")
            << "08001" << "connection to server at \"10.0.0.5\", port 5432 failed: Connection refused"
            << int(ErroDados::Causa::ConexaoRecusada)
            << "Não foi possível conectar-se ao banco de dados clinica: o servidor não está acessível ou recusou a conexão.";
        // Shares the code 08001 with the rows before and after it, yet each has its own cause:
        // refused, not reachable, no answer in time. For this code the text has to settle the
        // matter.
        QTest::newRow("server not reached")
            << "08001" << "connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: No such file or directory"
            << int(ErroDados::Causa::SemConexao)
            << "Não foi possível conectar-se ao banco de dados clinica: o servidor não está acessível.";
        QTest::newRow("start-up never answered")
            << "08001" << "connection to server at \"10.0.0.5\", port 5432 failed: timeout expired" << int(ErroDados::Causa::SemResposta)
            << "O servidor do banco de dados não respondeu a tempo; a operação foi interrompida e nada foi gravado. "
               "Verifique a rede e o servidor e tente novamente.";
        QTest::newRow("text longer than its column")
            << "22001" << "value too long for type character varying(20)" << int(ErroDados::Causa::TextoLongo)
            << "Um dos textos é mais longo do que o campo do banco de dados clinica admite; nada foi gravado.";
    }
    void serverFailures()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("no database involved");
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(int, cause);
        QFETCH(QString, sentence);
        // The error is built by hand, with the server's text as the database text and the SQLSTATE
        // as the native code, so no server is needed.
        const AppError e = Database::toAppError(QSqlError(QString(), text, QSqlError::StatementError, code),
                                                QStringLiteral("o banco de dados clinica"));
        QCOMPARE(int(e.causa()), cause);
        // Compares the whole sentence, so any of the server's English left in it would fail the
        // row.
        QCOMPARE(e.description(), sentence);
    }
};

TALVORA_TEST_MAIN(TestErroDados)
#include "tst_errodados.moc"
