#pragma once

#include "platform/connectionstring.h"
#include "platform/sqldialect.h"

#include <QList>
#include <QString>
#include <QStringList>

// The database of the program as one definition: every table with its columns, from which the tables of a new
// database are created on SQLite and PostgreSQL, an old database is completed, and readers take declared types
// and column lists (never from the driver's catalogue, which folds names on PostgreSQL).
namespace talvora::Schema {

// The schema version of a database that holds this definition.
constexpr int CurrentVersion = 170;

enum class KeyKind {
    None,
    AutoNumber,  // given by the database, never reused
    Primary,     // made by the program (highest + 1, or a fixed code); several columns make one composite key
};

struct ColumnDef
{
    QString name;
    ColumnType type = ColumnType::Integer;
    int width = 0;                // characters of a Text column
    KeyKind key = KeyKind::None;
    bool truthValue = false;      // a yes/no column: Integer holding 0 or 1, read as true when non-zero
    QString defaultValue;         // SQL literal, empty for none
    bool secret = false;          // a password's stored form: read and written, never shown or searched

    bool isDate() const { return type == ColumnType::Date || type == ColumnType::DateTime; }
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;

    const ColumnDef *column(const QString &name) const;  // without regard to case; nullptr when absent
    QStringList columnNames() const;
    QStringList keyColumns() const;
    const ColumnDef *autoNumberColumn() const;  // nullptr when the table has none
};

// An index that reading by other columns than the key needs (a company's employees by name).
struct IndexDef
{
    QString name;
    QString table;
    QStringList columns;
};

// Every table of the database, in creation order.
const QList<TableDef> &tables();
// Every index of the database; createTable() makes a table's own, ensureSchema() those that are missing.
const QList<IndexDef> &indexes();
// "CREATE INDEX IF NOT EXISTS …": the same statement on both engines.
QString createIndexStatement(const IndexDef &index);

// A table or column by name, without regard to case; nullptr when the definition has none.
const TableDef *table(const QString &name);
const ColumnDef *column(const QString &table, const QString &column);
// The characters a text column holds, for the box that edits it: PostgreSQL refuses a longer text and SQLite
// would store it, so a box holds no more. 0 when the definition has no such text column.
int textWidth(const QString &table, const QString &column);

// The SQL type of a column as the definition declares it on `engine` (DATE and TIMESTAMP tell dates apart).
QString declaredType(const ColumnDef &column, Engine engine);

// "name TYPE [DEFAULT x]" without any key clause, as ALTER TABLE … ADD COLUMN takes it.
QString columnDeclaration(const ColumnDef &column, Engine engine);

// The CREATE TABLE statement of a table, with its keys.
QString createTableStatement(const TableDef &table, Engine engine);

// The columns that the database has for a table, as the database names them (PostgreSQL: lower case), read
// from an empty SELECT. Throws AppError when the table is missing.
QStringList existingColumns(const QString &table);

// True when the database holds a table of that name, compared without regard to case.
bool tableExists(const QString &table);

// Rows that a table of fixed codes starts with (certificate kinds, standard risks, eSocial code tables);
// empty for the other tables. Each row holds the values of the table's columns in definition order.
QList<QVariantList> referenceRows(const QString &table);

// Creates a table on the open connection and fills it with its reference rows. Throws AppError.
// Returns the number of statements run.
int createTable(const TableDef &table);

// Completes the database to this definition in one transaction: creates the missing tables (with their
// reference rows and indexes), adds the missing columns one statement each, creates the missing indexes, and on PostgreSQL widens text columns that
// are narrower than defined. Never drops, narrows or retypes anything else. Returns the number of changing
// statements run; throws AppError after rolling back.
int ensureSchema();

// One transaction on the program's connection; rolled back when it goes out of scope uncommitted.
class Transaction
{
public:
    enum Mode {
        Deferred,
        Exclusive,  // SQLite takes its write lock at once, so a second writer waits from the start
    };
    explicit Transaction(Mode mode = Deferred);  // throws AppError
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();  // throws AppError (the transaction is then rolled back)
    void rollback();

private:
    bool m_open = false;
};

} // namespace talvora::Schema
