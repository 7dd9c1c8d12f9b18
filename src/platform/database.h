#pragma once

#include "platform/connectionstring.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

#include <chrono>

class QSqlError;
struct sqlite3_stmt;

namespace talvora {

class AppError;

// The one database connection of the run, opened from the connection string when first needed and kept.
namespace Database {

void setConnectionString(const QString &connectionString);  // closes a connection already open
QString connectionString();
Engine engine();  // of the connection string; throws AppError when its provider is unknown

// The open connection; throws AppError when it cannot be opened. Every connection opened, the first and
// every later one, gets the same session set-up (on PostgreSQL: the workstation's time zone, the messages
// level, the lock wait and the statement time limit). Outside a transaction, a PostgreSQL connection that
// the server closed while it was idle (a restart, a network cut) is noticed here without a round trip and
// opened again, so that the next unit of work runs on a new one; inside a transaction it never is.
QSqlDatabase connection();
void close();

// A unit of work that met the server silent, lost or unreachable stops there: the connection is given up,
// and until the operator's next action (a key or a click, not the one that closes the message about it) every
// statement fails at once with that same failure, said once (AppError::alreadySaid), instead of waiting for
// the server again statement by statement. The next unit of work opens a new connection. Begins one now (a
// new connection string does too).
void beginUnitOfWork();

// Runs `sql` with `params` bound in order to its `?` placeholders. Throws AppError on any failure.
// The query is forward-only; read its values through readValue() so both engines give the same types.
// On PostgreSQL the statement is sent once with its values as the driver itself quotes them, so that no
// prepared statement stays on the server to be freed when the query object is finished or goes.
// On PostgreSQL every statement waits for the server at most answerDeadline(): then it is cancelled and the
// connection dropped, and the failure says that the server did not answer (and, for a COMMIT or a change
// outside a transaction, that it may have been stored). A connection lost inside a transaction is not
// replaced until the transaction's ROLLBACK, which then has nothing to undo. Nothing is ever run twice.
QSqlQuery run(const QString &sql, const QVariantList &params = {});

// How long one statement may wait for the server's answer (45 s). A row lock held elsewhere ends the wait
// after LockWait, and the server's own statement time limit is set a little shorter than the deadline, so
// that a merely slow statement is stopped by the server first and the connection kept.
constexpr std::chrono::milliseconds DefaultAnswerDeadline{45000};
constexpr std::chrono::milliseconds LockWait{10000};
std::chrono::milliseconds answerDeadline();
// Takes effect at once, on the open connection as on the next one.
void setAnswerDeadline(std::chrono::milliseconds deadline);

// The next row of a query that run() gave; false after the last one. A row that cannot be read (a damaged
// page, a value the server fails to compute) throws AppError instead of ending the rows early, so that the
// rows read so far are never taken for all of them.
bool next(QSqlQuery &query);

// A value of the current row as the program sees it: Null as an invalid QVariant, dates as QDate or
// QDateTime whatever the engine stored.
QVariant readValue(const QSqlQuery &query, int column);

// The rows of a query that run() gave, read as next() and readValue() read them, for a long list: the
// statement under a SQLite query is looked up once for all its rows instead of at every value. The query is
// stepped through this alone while it is read.
class Rows
{
public:
    explicit Rows(QSqlQuery &query) : m_query(query) {}
    bool next();
    QVariant value(int column) const;

private:
    QSqlQuery &m_query;
    sqlite3_stmt *m_stmt = nullptr;
};

// The number a database error shows to the operator, mapped to a decimal here and nowhere else.
int errorNumber(const QSqlError &error);
// The driver's own words, without the code it appends.
QString driverText(const QSqlError &error);
// The error as a Portuguese sentence naming `alvo` ("o arquivo Financeiro/Dados.db"; empty: "o arquivo do
// banco de dados") and the cause.
QString errorDescription(const QSqlError &error, const QString &alvo = {});
// What the program's own database is called in a message: "o arquivo Dados.db", "o banco de dados clinica".
QString alvo();
// The number, the Portuguese description naming `alvo` (empty: the program's own database), and the cause.
AppError toAppError(const QSqlError &error, const QString &alvo = {});

// A value as it is bound: truth values as 0 and 1, dates in the one stored form of each engine.
QVariant bindable(const QVariant &value, Engine engine);

} // namespace Database
} // namespace talvora
