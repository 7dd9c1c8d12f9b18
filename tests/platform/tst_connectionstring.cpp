/*
 * Checks how a connection string becomes a ConnectionSpec, which strings are refused, and how a
 * driver's error code becomes the program's number. Each test takes its rows from the slot of the
 * same name ending in _data. The refusals are expected as AppError exceptions, and the errors are
 * built by hand, so nothing is opened.
 */
#include "platform/apperror.h"
#include "platform/connectionstring.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "support/testmain.h"

#include <QSqlError>

using namespace talvora;

// Lets Engine travel through a test table as a column value; the macro has to stand outside any
// namespace and before the first use.
Q_DECLARE_METATYPE(talvora::Engine)

// The connection string and the error numbers need no database.
class TestConnectionString : public QObject
{
    Q_OBJECT

private slots:
    // Parts that the string does not name are expected as empty text, or 0 for the port.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("source");  // SQLite file, "<PF>" for the program folder
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("default") << "Provider=SQLite;Data Source=Dados.db" << Engine::SQLite << "<PF>Dados.db"
                                 << "" << 0 << "" << "" << "";
        QTest::newRow("absolute file, keys in any case") << "provider=sqlite; data source = /srv/clinica/Dados.db ;"
                                                         << Engine::SQLite << "/srv/clinica/Dados.db" << "" << 0 << ""
                                                         << "" << "";
        // Without quotes the password ends at the first semicolon: "x;y" gives x, and the leftover
        // y is ignored. The next row quotes its password to keep the semicolon.
        QTest::newRow("server") << "Provider=PostgreSQL;Host=db.clinica;Port=5433;Database=clinica;User ID=recepcao;Password=x;y"
                                << Engine::PostgreSQL << "" << "db.clinica" << 5433 << "clinica" << "recepcao" << "x";
        QTest::newRow("quoted password keeps its semicolon")
            << "Provider=PostgreSQL;Host=/run/postgresql;Database=clinica;User ID=a;Password=\"p;w\"" << Engine::PostgreSQL
            << "" << "/run/postgresql" << 0 << "clinica" << "a" << "p;w";
        QTest::newRow("no password: the password file") << "Provider=PostgreSQL;Host=h;Database=d;User ID=u"
                                                        << Engine::PostgreSQL << "" << "h" << 0 << "d" << "u" << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Engine, engine);
        QFETCH(QString, source);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        const ConnectionSpec target = ConnectionSpec::parse(text);
        QCOMPARE(target.engine, engine);
        QCOMPARE(target.dataSource, source.replace(QStringLiteral("<PF>"), ProgramFolder::path()));
        QCOMPARE(target.host, host);
        QCOMPARE(target.port, port);
        QCOMPARE(target.database, database);
        QCOMPARE(target.user, user);
        QCOMPARE(target.password, password);
        // Every text contains the empty string, so rows without a password are let through first.
        // A new row needs a password found nowhere else in its text, or the check fails even when
        // the password was hidden.
        QVERIFY(password.isEmpty() || !redactedConnectionString(text).contains(password));
    }

    // The second column is what the error text must mention: the provider that was not recognised,
    // or the key that is missing.
    void refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown provider") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Dados.mdb" << "Microsoft.Jet.OLEDB.4.0";
        QTest::newRow("no provider") << "Data Source=Dados.db" << "Provider";
        QTest::newRow("no file") << "Provider=SQLite" << "Data Source";
    }
    void refused()
    {
        QFETCH(QString, text);
        QFETCH(QString, named);
        try {
            ConnectionSpec::parse(text);
            QFAIL("accepted");
        } catch (const AppError &e) {
            QVERIFY2(e.description().contains(named), qPrintable(e.description()));
        }
    }

    void errorNumbers_data()
    {
        QTest::addColumn<QString>("native");
        QTest::addColumn<int>("number");
        QTest::newRow("SQLite constraint") << "2067" << 2067;
        QTest::newRow("PostgreSQL unique violation") << "23505" << 23505;
        // A code with letters is read in base 36, where P is 25: 42P01 becomes 6844177. Codes of
        // digits alone, as above, keep their decimal value.
        QTest::newRow("PostgreSQL undefined table") << "42P01" << int(QStringLiteral("42P01").toLongLong(nullptr, 36));
        QTest::newRow("none") << "" << 0;
    }
    void errorNumbers()
    {
        QFETCH(QString, native);
        QFETCH(int, number);
        const QSqlError error(QStringLiteral("driver"), QStringLiteral("database"), QSqlError::StatementError, native);
        QCOMPARE(Database::errorNumber(error), number);
        // The exception must carry the same number as the direct call, including 0 when the driver
        // gives no code.
        QCOMPARE(Database::toAppError(error).number(), number);
    }
};

TALVORA_TEST_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
