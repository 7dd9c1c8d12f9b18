#pragma once

#include "platform/money.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

namespace talvora {

enum class Engine;

// The cash book's entries: every certificate of ASO with a known exam kind is one receivable entry, its fee
// the amount, open while it has no payment date. Nothing here needs a window: the window gives the filters,
// runs the query and shows the model.
namespace CashBook {

// The situation list's positions.
enum Situation { EmAberto = 0, Quitado = 1, Todos = 2 };

// What a fill asked for, and the statement that asked it, kept after the fill for the receipt and the listing.
struct Query
{
    qint16 order = 0;
    QDate start;
    QDate end;
    int situation = -1;      // the situation list's position; -1 (no choice) lists both, as Todos does
    QVariant company;        // Cadastro.Codigo, or invalid for all companies
    QString sql;
    QVariantList params;     // the period as dates, then the company as an integer
};

// The statement of a fill: period ends included, the situation and company as given, and the order of the
// order code (0 none, 1 number, 2 exam date, 3 payment date with open entries first, 4 company, 5 employee),
// every order ending with the entry number so that both engines list ties alike.
Query query(Engine engine, qint16 order, const QDate &start, const QDate &end, int situation, const QVariant &company);

// One row of the result.
struct Entry
{
    qint32 id = 0;
    QDate exam;
    QDate paid;                   // invalid while open
    QString company;
    QString employee;
    std::optional<Money> amount;  // empty when the stored fee is Null or cannot be read
    Money balance;                // the running balance up to and including this entry
    QString kind;
    QString cnpj;
};

// Runs the statement (Database::run; throws AppError) and reads every row, adding the running balance.
// `progress` is called with the number of rows written so far, out of `total`, at most once per percent.
struct Result
{
    QList<Entry> entries;
    Money total;
};
Result read(const Query &q, const std::function<void(int done, int total)> &progress = {});

// The headers of row 0, columns 0 to 9, without the order's mark.
const QStringList &headers();
// The widths of columns 0 to 9 in twips (column 9, the CNPJ, is hidden).
const QList<int> &columnWidths();
constexpr int Columns = 10;
constexpr int MinimumRowHeightTwips = 300;

inline const QColor OpenText{0, 0, 0};
inline const QColor PaidText{0, 0, 255};
inline const QColor EvenRowBack{255, 255, 192};

// The entry number as the grid shows it: five digits.
QString entryNumber(qint32 id);

} // namespace CashBook

// The cash book's grid as a model. The view's header is row 0 of the book's grid, so model row m is grid row
// m + 1: the entries, then the total line; a fill without entries has an empty row, the total line and an
// empty row. Cell texts are made when a cell is shown; text colour and the light-yellow even rows are roles.
class CashBookModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces the rows; `order` marks its column's header with "*".
    void setResult(CashBook::Result result, qint16 order);
    // A fill whose entries could not be read: no entry and no total, one row that says so in UnreadColumn.
    void setUnread(qint16 order);
    bool unread() const { return m_unread; }
    static inline const QString UnreadText =
        QStringLiteral("Não foi possível ler os lançamentos; clique em \"Atualizar...\" para tentar novamente.");
    static constexpr int UnreadColumn = 4;

    // The text of a cell by the grid's numbering: row 0 the headers, then the model's rows; "" outside.
    QString text(int gridRow, int column) const;
    // The grid's row count: the header row and the model's rows.
    int gridRows() const { return rowCount() + 1; }
    const QList<CashBook::Entry> &entries() const { return m_result.entries; }
    Money totalAmount() const { return m_result.total; }

private:
    QString cellText(int modelRow, int column) const;

    CashBook::Result m_result;
    qint16 m_order = 0;
    bool m_filled = false;
    bool m_unread = false;
};

} // namespace talvora
