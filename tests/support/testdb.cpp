/*
 * Gives each test an empty database of the chosen engine and points the program's connection at
 * it. For SQLite the file is deleted; for PostgreSQL a database of this process is created at
 * first need over a separate administrative connection, then emptied by making its schema anew.
 * Its name is kept until dropPostgresDatabase() removes it at the end of the run. A server that
 * can't be reached or a statement that fails there ends the process through qFatal.
 */
#include "support/testdb.h"

#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QRegularExpression>
#include <QSqlQuery>

namespace talvora::test::TestDb {

namespace {

const QString AdminConnection = QStringLiteral("talvora_test_admin");

struct PgState
{
    QString database;  // created for this run, empty until then
};
PgState &pg()
{
    static PgState s;
    return s;
}

QString adminString()
{
    return qEnvironmentVariable("TALVORA_TEST_PG");
}

void adminExec(const QString &sql)
{
    const ConnectionSpec target = ConnectionSpec::parse(adminString());
    {
        // The connection is registered once under its name and reused; false keeps Qt from opening
        // it before its settings are filled in.
        QSqlDatabase db = QSqlDatabase::contains(AdminConnection) ? QSqlDatabase::database(AdminConnection, false)
                                                                    : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), AdminConnection);
        db.setHostName(target.host);
        if (target.port > 0)
            db.setPort(target.port);
        // Creating or dropping a database needs a session in some other one, and "postgres" is the
        // usual choice when the string names none.
        db.setDatabaseName(target.database.isEmpty() ? QStringLiteral("postgres") : target.database);
        db.setUserName(target.user);
        if (!target.password.isEmpty())
            db.setPassword(target.password);
        if (!db.isOpen() && !db.open())
            qFatal("cannot reach the PostgreSQL test server: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }
}

QString pgDatabaseName()
{
    if (pg().database.isEmpty()) {
        // The process id keeps runs side by side apart. The name goes into the SQL without quotes,
        // so it is reduced to lower-case letters, digits and underscores: "Tst-Login" in process
        // 4711 gives "talvora_tst_login_4711".
        QString name = QStringLiteral("talvora_%1_%2")
                           .arg(QCoreApplication::applicationName().toLower())
                           .arg(QCoreApplication::applicationPid());
        name.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
        adminExec(QStringLiteral("CREATE DATABASE %1").arg(name));
        // Noted only after the creation went through, so it names a database that exists and has
        // to be dropped.
        pg().database = name;
    }
    return pg().database;
}

} // namespace

void addEngines()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

bool postgresAvailable()
{
    return !adminString().isEmpty();
}

QString connectionString(const QString &engine)
{
    if (engine == QLatin1String("postgresql")) {
        // Asking for this string is not free of effects: pgDatabaseName() creates the database at
        // the first call.
        ConnectionSpec target = ConnectionSpec::parse(adminString());
        QString s = QStringLiteral("Provider=PostgreSQL;Host=%1;Database=%2").arg(target.host, pgDatabaseName());
        if (target.port > 0)
            s += QStringLiteral(";Port=%1").arg(target.port);
        if (!target.user.isEmpty())
            s += QStringLiteral(";User ID=%1").arg(target.user);
        if (!target.password.isEmpty())
            s += QStringLiteral(";Password=%1").arg(target.password);
        return s;
    }
    return QStringLiteral("Provider=SQLite;Data Source=%1").arg(ProgramFolder::file(QStringLiteral("teste.db")));
}

void useFreshDatabase(const QString &engine)
{
    // Closed first, before the file is removed or the connection string changes.
    Database::close();
    const QString cs = connectionString(engine);
    if (engine == QLatin1String("postgresql")) {
        Database::setConnectionString(cs);
        QSqlDatabase db = Database::connection();
        QSqlQuery q(db);
        // CASCADE takes the tables and whatever else lies in the schema, so nothing of the
        // previous test remains.
        if (!q.exec(QStringLiteral("DROP SCHEMA public CASCADE")) || !q.exec(QStringLiteral("CREATE SCHEMA public")))
            qFatal("cannot empty the PostgreSQL test database: %s", qPrintable(q.lastError().text()));
    } else {
        const ConnectionSpec target = ConnectionSpec::parse(cs);
        QFile::remove(target.dataSource);
        Database::setConnectionString(cs);
    }
}

void dropPostgresDatabase()
{
    Database::close();
    if (!pg().database.isEmpty()) {
        // FORCE ends sessions still open on the database, which would otherwise make the drop
        // fail.
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pg().database));
        // Cleared so that a later request creates a new database instead of naming the dropped
        // one.
        pg().database.clear();
    }
    if (QSqlDatabase::contains(AdminConnection)) {
        {
            // The inner block lets go of this handle before removeDatabase, which warns that the
            // connection is still in use while one exists.
            QSqlDatabase db = QSqlDatabase::database(AdminConnection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(AdminConnection);
    }
}

QList<int> integers(const QString &sql, const QVariantList &params)
{
    QList<int> values;
    // toInt gives 0 for a NULL or for text that is no number, so such rows look like a real 0.
    QSqlQuery q = Database::run(sql, params);
    while (q.next())
        values << q.value(0).toInt();
    return values;
}

} // namespace talvora::test::TestDb
