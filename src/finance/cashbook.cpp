/*
 * Builds the cash book's statement, reads its rows with a running balance and presents them as a
 * grid closed by a total line. `query` returns the statement with its bound values, `read` runs it
 * and computes the balances, and the caller hands the result to `CashBookModel::setResult`, or
 * calls `setUnread` when there is none. The order of the selected columns is a contract between
 * `query` and `read`, which takes them by position. The order code also serves the model, which
 * marks the heading of the column with that number.
 */
#include "finance/cashbook.h"

#include "platform/brformat.h"
#include "platform/connectionstring.h"
#include "platform/database.h"
#include "platform/sqldialect.h"
#include "platform/values.h"

#include <QSqlQuery>

namespace talvora {

namespace CashBook {

// Keeps its arguments in the returned `Query` beside the statement, so the same fill can be
// described and run again later. `engine` matters only for how empty payment dates sort. A
// situation other than `EmAberto` and `Quitado` adds no condition.
Query query(Engine engine, qint16 order, const QDate &start, const QDate &end, int situation, const QVariant &company)
{
    Query q;
    q.order = order;
    q.start = start;
    q.end = end;
    q.situation = situation;
    q.company = company;

    // `read` takes these eight columns by position, so a new one belongs at the end. The inner
    // join leaves out entries whose `tipo_exame` has no row in `ASO_Tipos`.
    QString sql = QStringLiteral(
        "SELECT ASO.id, ASO.data_exame, ASO.data_pagamento, ASO.empresa_nome, ASO.funcionario_nome, "
        "ASO.valor_exame, ASO_Tipos.exame, ASO.empresa_cnpj "
        "FROM ASO INNER JOIN ASO_Tipos ON ASO.tipo_exame = ASO_Tipos.id "
        "WHERE ASO.data_exame BETWEEN ? AND ?");
    // Both dates are included in the range. Values have to be appended in the order of their
    // question marks, so the company is added only together with its condition.
    q.params << start << end;
    if (situation == EmAberto)
        sql += QStringLiteral(" AND ASO.data_pagamento IS NULL");
    else if (situation == Quitado)
        sql += QStringLiteral(" AND ASO.data_pagamento IS NOT NULL");
    // A Null company means every company.
    if (!Values::isNull(company)) {
        sql += QStringLiteral(" AND ASO.empresa_codigo = ?");
        q.params << QVariant(qint32(company.toLongLong()));
    }

    const SqlDialect dialect(engine);
    // The codes are grid column numbers, from 2 for the exam date to 5 for the employee. The id
    // breaks ties, which keeps the running balance the same from one fill to the next when dates
    // or names repeat.
    switch (order) {
    case 0: sql += QStringLiteral(" ORDER BY ASO.id"); break;
    case 1: sql += QStringLiteral(" ORDER BY ASO.id"); break;
    case 2: sql += QStringLiteral(" ORDER BY ASO.data_exame, ASO.id"); break;
    case 3:
        // Open entries first on both engines, as the old database sorted empty dates.
        sql += QStringLiteral(" ORDER BY %1, ASO.id")
                   .arg(dialect.orderAscending(QStringLiteral("ASO.data_pagamento"), SqlDialect::Nulls::First));
        break;
    case 4: sql += QStringLiteral(" ORDER BY ASO.empresa_nome, ASO.id"); break;
    case 5: sql += QStringLiteral(" ORDER BY ASO.funcionario_nome, ASO.id"); break;
    default: break;  // any other code adds no order
    }
    q.sql = sql;
    return q;
}

namespace {

// Anything that is neither a date nor a date with time, Null included, gives an invalid date. For
// the payment date the grid takes that as an open entry.
QDate dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate();
}

QString textOf(const QVariant &v)
{
    return Values::isNull(v) ? QString() : v.toString();
}

// No value and zero stay apart: an entry without an amount shows an empty cell, while a zero is
// shown as an amount.
std::optional<Money> moneyOf(const QVariant &v)
{
    if (Values::isNull(v))
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return Money::fromDouble(d);
}

} // namespace

// Works in two passes, because progress needs the number of rows and that is known only after all
// of them have been read.
Result read(const Query &q, const std::function<void(int done, int total)> &progress)
{
    Result result;
    {
        // The inner block ends the query's life before the balances are computed, so no statement
        // is still open while `progress` runs the caller's code.
        QSqlQuery rows = Database::run(q.sql, q.params);
        while (Database::next(rows)) {
            Entry e;
            e.id = qint32(Database::readValue(rows, 0).toLongLong());
            e.exam = dateOf(Database::readValue(rows, 1));
            e.paid = dateOf(Database::readValue(rows, 2));
            e.company = textOf(Database::readValue(rows, 3));
            e.employee = textOf(Database::readValue(rows, 4));
            // Positions follow the statement, not the grid: the amount comes before the exam's
            // kind here and after it on screen.
            e.amount = moneyOf(Database::readValue(rows, 5));
            e.kind = textOf(Database::readValue(rows, 6));
            e.cnpj = textOf(Database::readValue(rows, 7));
            result.entries.append(std::move(e));
        }
    }

    // The balance in the order the rows are shown, open and paid entries alike; an amount that would carry
    // the balance past what it can hold adds nothing, as a step that fails is skipped.
    const int total = int(result.entries.size());
    // Starts below 0 so that the first entry is always reported, even at 0 percent.
    int lastPercent = -1;
    Money balance;
    for (int i = 0; i < total; ++i) {
        Entry &e = result.entries[i];
        if (e.amount) {
            if (const std::optional<Money> sum = balance.checkedAdd(*e.amount))
                balance = *sum;
        }
        // Set on every entry, also on one that added nothing: amounts of 100, none and 50 give
        // balances of 100, 100 and 150.
        e.balance = balance;
        if (progress) {
            // Widened to 64 bits so that the product cannot overflow. `progress` is called only
            // when the whole percentage changes: with 300 entries the first reports 0, the second
            // is skipped and the third reports 1.
            const int percent = int(qint64(i + 1) * 100 / total);
            if (percent != lastPercent) {
                lastPercent = percent;
                progress(i + 1, total);
            }
        }
    }
    result.total = balance;
    return result;
}

// Titles by grid column; the positions have to match the cases of `cellText` and the entries of
// `columnWidths`.
const QStringList &headers()
{
    static const QStringList h{QString(),
                               QStringLiteral("Lanç."),
                               QStringLiteral("Data Exame"),
                               QStringLiteral("Data Pagto"),
                               QStringLiteral("Empresa"),
                               QStringLiteral("Funcionário"),
                               QStringLiteral("Exame"),
                               QStringLiteral("Valor"),
                               QStringLiteral("Saldo"),
                               QStringLiteral("CNPJ")};
    return h;
}

// The last width is 0: the CNPJ takes no space on screen but its text can still be read from the
// model.
const QList<int> &columnWidths()
{
    static const QList<int> w{200, 600, 1200, 1200, 2500, 2500, 1500, 1500, 1500, 0};
    return w;
}

// Pads to at least five digits: 42 gives "00042", and 123456 is kept whole.
QString entryNumber(qint32 id)
{
    return QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0'));
}

} // namespace CashBook

// No rows before the first fill, one for the message of a failed fill, and otherwise one per entry
// plus the total: four entries give five rows.
int CashBookModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_filled)
        return 0;
    if (m_unread)
        return 1;
    // An empty fill: an empty row, the total line and an empty row after it.
    return m_result.entries.isEmpty() ? 3 : int(m_result.entries.size()) + 1;
}

int CashBookModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : CashBook::Columns;
}

QString CashBookModel::cellText(int modelRow, int column) const
{
    if (m_unread)
        return modelRow == 0 && column == UnreadColumn ? UnreadText : QString();
    const qsizetype count = m_result.entries.size();
    // The total follows the last entry, so with four entries it is row 4. An empty fill has it in
    // row 1, between two blank rows.
    const int totalRow = count == 0 ? 1 : int(count);
    if (modelRow == totalRow) {
        if (column == 6)
            return QStringLiteral("**TOTAL**");
        if (column == 7 || column == 8)
            return BrFormat::amountParenthesized(m_result.total);
        return QString();
    }
    if (modelRow < 0 || modelRow >= count)
        return QString();
    const CashBook::Entry &e = m_result.entries.at(modelRow);
    switch (column) {
    case 1: return CashBook::entryNumber(e.id);
    case 2: return BrFormat::date(e.exam);
    case 3: return BrFormat::date(e.paid);
    case 4: return e.company + QLatin1Char(' ');
    // Lower case is for display only; the entry keeps the name as it was read.
    case 5: return e.employee.toLower();
    case 6: return e.kind;
    case 7: return e.amount ? BrFormat::amountParenthesized(*e.amount) : QString();
    case 8: return BrFormat::amountParenthesized(e.balance);
    case 9: return e.cnpj;
    default: return QString();
    }
}

// Rows without an entry are turned away before the colours are looked up, so `entries.at` is never
// reached for the total line or for an unread fill, whose entries are empty.
QVariant CashBookModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= CashBook::Columns)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return cellText(index.row(), index.column());
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        // Entry rows, columns 1 to 8; the total line and column 0 keep the grid's own colours.
        if (index.row() >= m_result.entries.size() || index.column() < 1 || index.column() > 8)
            return QVariant();
        if (role == Qt::ForegroundRole)
            return m_result.entries.at(index.row()).paid.isValid() ? CashBook::PaidText : CashBook::OpenText;
        // Counts the heading as grid row 0, so the first entry is row 1 and stays plain, and the
        // second is row 2 and gets the shaded background.
        const int gridRow = index.row() + 1;
        return gridRow % 2 == 0 ? QVariant(CashBook::EvenRowBack) : QVariant();
    }
    case Qt::TextAlignmentRole:
        if (index.column() == 7 || index.column() == 8)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default: return QVariant();
    }
}

// Horizontal titles go through `text`, so they carry the same order mark as grid row 0.
QVariant CashBookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= CashBook::Columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole)
        return QVariant();
    return text(0, section);
}

// Uses grid rows, where 0 is the heading and model row 0 is row 1. The column that gave the order
// gets an asterisk, as in "Data Exame*" for order 2.
QString CashBookModel::text(int gridRow, int column) const
{
    if (column < 0 || column >= CashBook::Columns)
        return QString();
    if (gridRow == 0) {
        QString header = CashBook::headers().at(column);
        if (column == m_order)
            header += QLatin1Char('*');
        return header;
    }
    return cellText(gridRow - 1, column);
}

// `order` should be the one the result was read with, since it only places the mark and sorts
// nothing. All fields change between the begin and end of the reset, so views never see the new
// rows with the old state.
void CashBookModel::setResult(CashBook::Result result, qint16 order)
{
    beginResetModel();
    m_result = std::move(result);
    m_order = order;
    m_filled = true;
    m_unread = false;
    endResetModel();
}

void CashBookModel::setUnread(qint16 order)
{
    beginResetModel();
    // Dropping the old entries matters: `data` picks colours by entry, and old ones would colour
    // the message row.
    m_result = CashBook::Result();
    m_order = order;
    m_filled = true;
    m_unread = true;
    endResetModel();
}

} // namespace talvora
