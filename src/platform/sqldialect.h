#pragma once

#include "platform/connectionstring.h"

#include <QString>
#include <QStringList>
#include <QVariant>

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
    // The same, descending (SQLite sorts Null last there, PostgreSQL first).
    QString orderDescending(const QString &expression, Nulls nulls) const;

    // Serialises database creation between workstations for the current transaction (empty on SQLite,
    // whose write lock already does it).
    QString creationLock() const;
    // The same lock taken only when free: a query giving true when it was taken (empty on SQLite).
    QString creationTryLock() const;

    // Serialises the writers of one table for the current transaction while readers go on (empty on
    // SQLite, where a transaction begun for writing already holds the write lock).
    QString tableWriteLock(const QString &table) const;

    // A condition that holds while `column` still has the value `read` that the program read from it, with
    // one "?" for that value (none for Null, which matches only Null). SQLite keeps dates as text: there they
    // are compared as dates, whatever form of the text an earlier writer left.
    QString sameAsRead(const QString &column, const QVariant &read) const;

    // The database's own clock, in UTC and to the second, as a value for a date-and-time column: the
    // server's on PostgreSQL, the machine's that holds the file on SQLite. Workstations whose clocks or time
    // zones differ read one time from it. With `secondsEarlier`, that many seconds before it (one "?").
    QString utcNow(bool secondsEarlier = false) const;
    // The same clock as whole seconds since 1970.
    QString utcNowSeconds() const;
    // The whole seconds since 1970 of a date-and-time `column` that holds a UTC time (as utcNow() wrote it),
    // whatever the session's time zone.
    QString utcSeconds(const QString &column) const;

    // A condition that holds when `column` contains the one bound text: letter case ignored for every
    // letter, accented ones included, accents significant, and every character of the text taken as itself
    // ("%", "_" and the apostrophe too). On SQLite it calls the function that the program's connection
    // registers, since SQLite's own lower() folds only ASCII letters.
    QString containsIgnoringCase(const QString &column) const;
    // A condition that holds when `column` equals the one bound text but for letter case (accented letters
    // included), every other character counting as itself.
    QString equalsIgnoringCase(const QString &column) const;

    // The tables of the database, as the catalogue names them (PostgreSQL folds them to lower case). Throws
    // AppError when the catalogue cannot be read.
    QStringList tables(QSqlDatabase &db) const;
    // The indexes of the database by name, as the catalogue names them; the keys' own indexes left out.
    QStringList indexes(QSqlDatabase &db) const;

private:
    Engine m_engine;
};

} // namespace talvora
