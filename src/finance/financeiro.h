#pragma once

#include <QString>
#include <QVariantList>
#include <optional>

// The companion finance program's own database: the SQLite file Financeiro/Dados.db in the program folder,
// which the invoice window writes receivables into. It is never the clinic's database: it has its own
// connection, opened for each step and closed after it, and the folder, the file and the two tables the
// export writes are made when they are missing. Tables already there are used as they stand.
namespace talvora::Financeiro {

// The absolute path of the companion file, from the program folder (never the current folder).
QString caminho();

// Runs one action statement with its values bound. The database's refusal, or a file that cannot be opened,
// shows its description (OK only, no icon, no title) and gives false.
bool ExecutarComandoFinanceiro(const QString &sql, const QVariantList &params = {});

// The first column of the first row as a whole number; 0 when there is no row or the value is Null.
// Throws AppError when the file cannot be opened or the query fails.
qint32 VerificaRegistroFinanceiro(const QString &sql, const QVariantList &params = {});

// The highest-plus-one number and the row that takes it, in one immediate transaction, so that two exports
// never take the same number: `highestSql` gives the highest number in use (none: 0), and `insertSql` is run
// with the new number bound first and `params` after it. The number, or nullopt when it failed, its
// description shown as ExecutarComandoFinanceiro shows one.
std::optional<qint32> InsereComProximoNumero(const QString &highestSql, const QString &insertSql,
                                             const QVariantList &params);

} // namespace talvora::Financeiro
