#pragma once

#include "platform/connectionstring.h"

#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace talvora {

// The column types the program's tables use, named the same way on both engines.
enum class ColumnType {
    Integer,   // 32-bit integer; also the truth values, stored as 0 and 1
    Text,      // varchar(width)
    Memo,      // text of any length
    Double,    // double precision
    Currency,  // fixed point with four decimals
    Date,      // date only
    DateTime,  // date and time
};

// The SQL that differs between SQLite and PostgreSQL, in one place.
class SqlDialect
{
public:
    explicit SqlDialect(Engine engine) : m_engine(engine) {}
    Engine engine() const { return m_engine; }

    QString typeName(ColumnType type, int width = 0) const;

    // An autonumber key that never reuses a number.
    QString autoNumberKey() const;

    QString addColumn(const QString &table, const QString &column, ColumnType type, int width = 0) const;
    QString addColumn(const QString &table, const QString &columnAndType) const;

    // Changing a column's width: nothing to do on SQLite, which does not enforce it.
    QString changeColumnType(const QString &table, const QString &column, ColumnType type, int width = 0) const;

    // After rows were given explicit autonumber values: the next number comes after the highest.
    QString resetAutoNumber(const QString &table, const QString &column) const;

    // An ascending ORDER BY term with the rows whose expression is Null first or last, alike on both engines
    // (SQLite sorts Null first, PostgreSQL last).
    enum class Nulls { First, Last };
    QString orderAscending(const QString &expression, Nulls nulls) const;

    // Serialises database creation between workstations for the current transaction (empty on SQLite,
    // whose write lock already does it).
    QString creationLock() const;
    // The same lock taken only when free: a query giving true when it was taken (empty on SQLite).
    QString creationTryLock() const;

    // The tables of the database, as the catalogue names them (PostgreSQL folds them to lower case).
    QStringList tables(QSqlDatabase &db) const;
    // The indexes of the database by name, as the catalogue names them; the keys' own indexes left out.
    QStringList indexes(QSqlDatabase &db) const;

private:
    Engine m_engine;
};

} // namespace talvora
