#pragma once

#include "platform/connectionstring.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

class QSqlError;

namespace talvora {

class AppError;

// The one database connection of the run, opened from the connection string when first needed and kept.
namespace Database {

void setConnectionString(const QString &connectionString);  // closes a connection already open
QString connectionString();
Engine engine();  // of the connection string; throws AppError when its provider is unknown

// The open connection; throws AppError when it cannot be opened.
QSqlDatabase connection();
void close();

// Prepares `sql`, binds `params` in order and runs it. Throws AppError on any failure.
// The query is forward-only; read its values through readValue() so both engines give the same types.
QSqlQuery run(const QString &sql, const QVariantList &params = {});

// The next row of a query that run() gave; false after the last one. A row that cannot be read (a damaged
// page, a value the server fails to compute) throws AppError instead of ending the rows early, so that the
// rows read so far are never taken for all of them.
bool next(QSqlQuery &query);

// A value of the current row as the program sees it: Null as an invalid QVariant, dates as QDate or
// QDateTime whatever the engine stored.
QVariant readValue(const QSqlQuery &query, int column);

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
