/*
 * Checks the SQL helpers of Principal against a small sample table on each engine. Three helpers
 * turn the first field of a query into a 16-bit integer, a text or a number, and throw AppError
 * when that is impossible; ExecutaSQL runs a statement, returns whether it worked and shows a box
 * when the database refuses it. A lost connection is treated apart: an unreachable database is
 * thrown to the caller, while a session ended by the server is replaced unnoticed. Each test
 * creates the table itself, as every test starts from a fresh database.
 */
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/sqldialect.h"
#include "support/faults.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QRegularExpression>

using namespace talvora;
using namespace talvora::test;
using namespace talvora::Principal;

namespace {

// A table with one column of each kind the helpers turn into values.
void createSampleTable()
{
    // Type names differ between engines, so they come from the dialect; `id` is spelled the same
    // on both.
    const SqlDialect d(Database::engine());
    Database::run(QStringLiteral("CREATE TABLE Amostra (id INTEGER PRIMARY KEY, nome %1, valor %2, quando %3, dia %4)")
                      .arg(d.typeName(ColumnType::Text, 50), d.typeName(ColumnType::Double),
                           d.typeName(ColumnType::DateTime), d.typeName(ColumnType::Date)));
}

void insertSample(int id, const QVariant &nome, const QVariant &valor, const QVariant &quando, const QVariant &dia)
{
    // An invalid QVariant is stored as Null, which is how the tests get their Null fields.
    Database::run(QStringLiteral("INSERT INTO Amostra (id, nome, valor, quando, dia) VALUES (?, ?, ?, ?, ?)"),
                  {id, nome, valor, quando, dia});
}

} // namespace

class TestDataHelpers : public QObject
{
    Q_OBJECT

private slots:
    // Global data: every test below runs once for each engine.
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        // Several tests expect no box at all, so what the previous test recorded must be cleared
        // first.
        resetSeams();
        TALVORA_FRESH_DATABASE();
    }

    void integerHelper_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<int>("expected");
        QTest::newRow("count over an empty table") << "SELECT COUNT(*) FROM Amostra" << QVariantList() << 0;
        // A query without rows gives 0, whereas a row whose first field is Null is an error;
        // integerHelperFailures covers the latter.
        QTest::newRow("no row") << "SELECT id FROM Amostra WHERE id = ?" << QVariantList{999} << 0;
        // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Rounding halves
        // upwards would give 3 for the first.
        QTest::newRow("half to even, down") << "SELECT 2.5" << QVariantList() << 2;
        QTest::newRow("half to even, up") << "SELECT 3.5" << QVariantList() << 4;
        // The two ends of the 16-bit range are still accepted; one step beyond either is error 6.
        QTest::newRow("highest") << "SELECT 32767" << QVariantList() << 32767;
        QTest::newRow("lowest") << "SELECT -32768" << QVariantList() << -32768;
        QTest::newRow("bound parameter") << "SELECT COUNT(*) FROM Amostra WHERE nome = ?" << QVariantList{"x' OR '1'='1"} << 0;
    }
    void integerHelper()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(int, expected);
        createSampleTable();
        QCOMPARE(int(RetornaInteiroSQL(sql, params)), expected);
    }

    void integerHelperFailures_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows");
        // A value of 0 or more is the exact AppError number expected; with -1 only a non-empty
        // description is required, since the number depends on the engine.
        QTest::addColumn<int>("number");  // -1: the database's own error
        QTest::newRow("count above 32767") << "SELECT COUNT(*) FROM Amostra" << 32768 << 6;
        QTest::newRow("value below -32768") << "SELECT -32769" << 0 << 6;
        // 32767.5 lies between 32767 and 32768 and rounds to the even 32768, one above the range,
        // so the check has to come after the rounding.
        QTest::newRow("fraction rounding past the top") << "SELECT 32767.5" << 0 << 6;
        // The generated row fills only `id`, so `nome` is Null and the result is error 94 instead
        // of the 0 given for no row.
        QTest::newRow("null first field") << "SELECT nome FROM Amostra" << 1 << 94;
        QTest::newRow("failing query") << "SELECT nada FROM Amostra" << 0 << -1;
    }
    void integerHelperFailures()
    {
        QFETCH(QString, sql);
        QFETCH(int, rows);
        QFETCH(int, number);
        createSampleTable();
        // The recursive query counts from 1 to `rows` and inserts each number as an id. It yields
        // 1 before its limit is tested, so it would add a row even for 0; hence the condition.
        if (rows > 0)
            Database::run(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                                         "INSERT INTO Amostra (id) SELECT x FROM c"),
                          {rows});
        try {
            RetornaInteiroSQL(sql);
            // Reached only if the helper returned normally; without it a missing error would pass
            // unnoticed.
            QFAIL("no error reached the caller");
        } catch (const AppError &error) {
            if (number >= 0)
                QCOMPARE(error.number(), number);
            else
                QVERIFY(!error.description().isEmpty());
        }
        // The query helpers leave reporting to the caller, so a failure must not have shown a box
        // as well.
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    void textHelper_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date and time column") << "SELECT quando FROM Amostra WHERE id = 1" << "17/12/2026 10:30:05";
        // A time of 00:00 is left out, so a DateTime at midnight reads like a plain date.
        QTest::newRow("midnight shows the date only") << "SELECT quando FROM Amostra WHERE id = 2" << "03/01/2025";
        QTest::newRow("date column") << "SELECT dia FROM Amostra WHERE id = 1" << "17/12/2026";
        // MAX() has no declared column type in SQLite, so the helper cannot rely on the column
        // declaration to recognise a date here.
        QTest::newRow("computed date") << "SELECT MAX(quando) FROM Amostra" << "17/12/2026 10:30:05";
        // For text, Null and a missing row both give an empty string; unlike the numeric helpers,
        // no error is thrown for Null.
        QTest::newRow("null column") << "SELECT nome FROM Amostra WHERE id = 2" << "";
        QTest::newRow("no row") << "SELECT nome FROM Amostra WHERE id = 3" << "";
        // The decimal separator is a comma and there is no thousands separator: 1234.5 becomes
        // "1234,5".
        QTest::newRow("decimal number") << "SELECT valor FROM Amostra WHERE id = 1" << "1234,5";
        QTest::newRow("integer") << "SELECT id FROM Amostra WHERE id = 2" << "2";
        QTest::newRow("text kept as stored") << "SELECT nome FROM Amostra WHERE id = 1" << "José d'Ávila";
    }
    void textHelper()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        createSampleTable();
        insertSample(1, QStringLiteral("José d'Ávila"), 1234.5, QDateTime(QDate(2026, 12, 17), QTime(10, 30, 5)),
                     QDate(2026, 12, 17));
        // Row 2 supplies the special cases: Null name, midnight and Null day. Its date is the
        // earlier one, so MAX(quando) picks row 1.
        insertSample(2, QVariant(), 3.0, QDateTime(QDate(2025, 1, 3), QTime(0, 0)), QVariant());
        QCOMPARE(RetornaTextoSQL(sql), expected);
    }

    void valueHelper_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<double>("expected");
        QTest::addColumn<int>("error");  // 0: none
        QTest::newRow("sum") << "SELECT SUM(valor) FROM Amostra" << 1237.75 << 0;
        // With GROUP BY an empty selection yields no row, hence 0. The same SUM without GROUP BY
        // always yields one row, holding Null, hence error 94 below.
        QTest::newRow("grouped sum with no row") << "SELECT SUM(valor) FROM Amostra WHERE id > 9 GROUP BY id" << 0.0 << 0;
        QTest::newRow("integer") << "SELECT id FROM Amostra WHERE id = 2" << 2.0 << 0;
        QTest::newRow("sum over no row is Null") << "SELECT SUM(valor) FROM Amostra WHERE id > 9" << 0.0 << 94;
        QTest::newRow("null first field") << "SELECT dia FROM Amostra WHERE id = 2" << 0.0 << 94;
    }
    void valueHelper()
    {
        QFETCH(QString, sql);
        QFETCH(double, expected);
        QFETCH(int, error);
        createSampleTable();
        insertSample(1, QStringLiteral("a"), 1234.5, QVariant(), QVariant());
        insertSample(2, QStringLiteral("b"), 3.25, QVariant(), QVariant());
        try {
            const double v = RetornaValorSQL(sql);
            // Also catches the missing error: if 94 was expected and nothing was thrown, this
            // comparison fails. An unexpected error fails in the handler, where 0 is compared with
            // its number.
            QCOMPARE(error, 0);
            QCOMPARE(v, expected);
        } catch (const AppError &e) {
            QCOMPARE(e.number(), error);
        }
    }

    void actionHelperRunsBoundStatements()
    {
        createSampleTable();
        // The percent sign and the quotes must come back unchanged, which they do because the text
        // is bound and not pasted into the statement.
        QVERIFY(ExecutaSQL(QStringLiteral("INSERT INTO Amostra (id, nome) VALUES (?, ?)"), {1, QStringLiteral("100% 'certo'")}));
        QCOMPARE(RetornaTextoSQL(QStringLiteral("SELECT nome FROM Amostra WHERE id = ?"), {1}), QStringLiteral("100% 'certo'"));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    void actionHelperShowsABrokenConstraintOnce()
    {
        createSampleTable();
        QVERIFY(ExecutaSQL(QStringLiteral("INSERT INTO Amostra (id, nome) VALUES (?, ?)"), {1, QStringLiteral("primeiro")}));
        MessageBoxes::answer(MsgResult::Ok);
        // The repeated id 1 breaks the primary key. Such a failure is shown in a box and returned
        // as false, not thrown.
        QVERIFY(!ExecutaSQL(QStringLiteral("INSERT INTO Amostra (id, nome) VALUES (?, ?)"), {1, QStringLiteral("segundo")}));
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.icon, MsgIcon::None);
        QCOMPARE(box.title, QString());
        QCOMPARE(box.buttons, MsgButtons::Ok);
        QVERIFY(!box.text.isEmpty());
        // The refused insert must leave the first row as it was.
        QCOMPARE(RetornaTextoSQL(QStringLiteral("SELECT nome FROM Amostra WHERE id = 1")), QStringLiteral("primeiro"));
        // The connection is still usable after the failure.
        QVERIFY(ExecutaSQL(QStringLiteral("UPDATE Amostra SET nome = ? WHERE id = 1"), {QStringLiteral("terceiro")}));
    }

    void connectionFailureReachesTheCaller()
    {
        QFETCH_GLOBAL(QString, engine);
        // Kept because the connection string is shared by the whole process and has to be put back
        // before the test ends.
        const QString saved = Database::connectionString();
        // SQLite gets a file in a folder that does not exist, since a missing file alone could
        // simply be created. For PostgreSQL only the database name is replaced, up to the next
        // semicolon, so host and user stay valid.
        Database::setConnectionString(engine == QLatin1String("sqlite")
                                          ? QStringLiteral("Provider=SQLite;Data Source=/nao/existe/Dados.db")
                                          : QString(saved).replace(QRegularExpression(QStringLiteral("Database=[^;]*")),
                                                                   QStringLiteral("Database=nao_existe")));
        // Results are kept in flags and checked after the connection string is restored; a failing
        // QVERIFY returns at once and would skip the restoring.
        bool thrown = false;
        try {
            ExecutaSQL(QStringLiteral("DELETE FROM Amostra"));
        } catch (const AppError &) {
            thrown = true;
        }
        bool thrownByQuery = false;
        try {
            RetornaTextoSQL(QStringLiteral("SELECT 1"));
        } catch (const AppError &) {
            thrownByQuery = true;
        }
        Database::setConnectionString(saved);
        QVERIFY(thrown);
        QVERIFY(thrownByQuery);
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // The server ended the idle session (a restart): the next statement runs on a new connection, no box.
    void actionHelperAfterTheServerEndedTheSession()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgresql"))
            QSKIP("a server's session");
        createSampleTable();
        // Asks the server for the process that serves this connection, so that the other session
        // can end exactly that one.
        QSqlQuery ours = Database::run(QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(Database::next(ours));
        const int process = ours.value(0).toInt();
        ours.finish();
        OtherWorkstation other;
        // The second argument makes the server wait up to 5000 ms for the process to be gone, so
        // the next statement does not meet a session that is still closing.
        QVERIFY(other.value(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(process)).toBool());
        QVERIFY(ExecutaSQL(QStringLiteral("INSERT INTO Amostra (id, nome) VALUES (?, ?)"), {1, QStringLiteral("depois")}));
        QCOMPARE(MessageBoxes::shown().size(), 0);
        // Read through the other session, which sees only committed rows: the insert was really
        // saved on the new connection.
        QCOMPARE(other.value(QStringLiteral("SELECT nome FROM Amostra WHERE id = 1")).toString(), QStringLiteral("depois"));
    }

    // A row another workstation holds: the statement gives up within the lock wait and says why, as a notice.
    void actionHelperOnARowHeldElsewhere()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgresql"))
            QSKIP("a server's row lock");
        createSampleTable();
        insertSample(1, QStringLiteral("antes"), QVariant(), QVariant(), QVariant());
        OtherWorkstation other;
        // A row lock lasts until its transaction ends. Without BEGIN the SELECT would be its own
        // transaction and release the row at once.
        other.exec(QStringLiteral("BEGIN"));
        other.exec(QStringLiteral("SELECT id FROM Amostra WHERE id = 1 FOR UPDATE"));
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!ExecutaSQL(QStringLiteral("UPDATE Amostra SET nome = ? WHERE id = 1"), {QStringLiteral("depois")}));
        QCOMPARE(MessageBoxes::shown().size(), 1);
        // A held row gets an Information box with its own text, unlike a broken constraint, whose
        // box has neither icon nor title.
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("O registro está em uso por outra estação. Tente novamente em instantes."));
        other.exec(QStringLiteral("ROLLBACK"));
        // Checked once the row is free again: the abandoned update must not have taken effect
        // later.
        QCOMPARE(RetornaTextoSQL(QStringLiteral("SELECT nome FROM Amostra WHERE id = 1")), QStringLiteral("antes"));
    }
};

// The .moc include after this line provides the meta-object code for the Q_OBJECT class declared
// in this source file.
TALVORA_TEST_MAIN(TestDataHelpers)
#include "tst_datahelpers.moc"
