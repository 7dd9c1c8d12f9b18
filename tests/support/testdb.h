#pragma once

#include "platform/connectionstring.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QTest>

namespace talvora::test {

// Every database test runs once per engine: SQLite always, PostgreSQL when the test command names a
// server in TALVORA_TEST_PG (a connection string to its maintenance database). Each test executable
// works in its own PostgreSQL database, created when first used and dropped when the run ends.
namespace TestDb {

// For initTestCase_data(): one global row per engine ("sqlite", "postgresql").
void addEngines();

bool postgresAvailable();

// Points the program's connection at an empty database of the given engine.
void useFreshDatabase(const QString &engine);

// The connection string of that engine's test database (the SQLite file lies in the program folder).
QString connectionString(const QString &engine);

void dropPostgresDatabase();  // at the end of the run

// The first column of every row the query gives, as whole numbers (codes read back, in the query's order).
QList<int> integers(const QString &sql, const QVariantList &params = {});

} // namespace TestDb
} // namespace talvora::test

// In init(): an empty database of the current global row's engine; skips the row when no PostgreSQL
// server was named.
#define TALVORA_FRESH_DATABASE()                                                                  \
    do {                                                                                          \
        QFETCH_GLOBAL(QString, engine);                                                           \
        if (engine == QLatin1String("postgresql") && !talvora::test::TestDb::postgresAvailable()) \
            QSKIP("no PostgreSQL server named in TALVORA_TEST_PG");                              \
        talvora::test::TestDb::useFreshDatabase(engine);                                          \
    } while (false)
