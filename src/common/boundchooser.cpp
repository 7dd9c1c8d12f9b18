/*
 * Shows one text per row, read from a query or built in code, and gives back the value bound to
 * the chosen row. New rows are gathered in a plain list and put into the model in a single reset;
 * a reset does not keep the choice, so the box sets its current index right after it. Row numbers
 * are the same in the model and in the box, so a row found by value can be selected directly and
 * the chosen index can be read straight from the rows.
 */
#include "common/boundchooser.h"

#include "common/recordset.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/values.h"

#include <QListView>

namespace talvora {

int BoundRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BoundRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return row.shown;
    case Qt::UserRole: return row.bound;
    default: return QVariant();
    }
}

void BoundRowsModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int BoundRowsModel::find(const QVariant &value) const
{
    // A Null looked for matches no row, even one bound to Null, so choosing by Null ends with
    // nothing selected.
    if (Values::isNull(value))
        return -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (Recordset::sameValue(m_rows.at(i).bound, value))
            return i;
    }
    return -1;
}

BoundChooser::BoundChooser(QWidget *parent) : QComboBox(parent), m_model(new BoundRowsModel(this))
{
    setEditable(false);
    // Measuring every row for the box's width would read thousands of texts at each fill.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(20);
    auto *view = new QListView(this);
    view->setUniformItemSizes(true);
    setView(view);
    setModel(m_model);
}

void BoundChooser::fill(const QString &sql, const QVariantList &params, const QList<BoundRowsModel::Row> &leading)
{
    // The query's rows go into a copy, so a failure after some of them were read drops those and
    // falls back to the untouched list.
    QList<BoundRowsModel::Row> rows = leading;
    try {
        QSqlQuery q = Database::run(sql, params);
        while (Database::next(q)) {
            const QVariant shown = Database::readValue(q, 1);
            rows.append({Database::readValue(q, 0), Values::isNull(shown) ? QString() : shown.toString()});
        }
    } catch (const AppError &) {
        setRows(leading);
        throw;
    }
    setRows(rows);
}

void BoundChooser::setRows(const QList<BoundRowsModel::Row> &rows)
{
    m_model->setRows(rows);
    setCurrentIndex(-1);
}

void BoundChooser::addRow(const QVariant &bound, const QString &shown)
{
    QList<BoundRowsModel::Row> rows = m_model->rows();
    // Read before the reset loses it. The new row goes to the end, so the old number still names
    // the same row: index 2 of 5 rows is still that row among 6.
    const int current = currentIndex();
    rows.append({bound, shown});
    m_model->setRows(rows);
    setCurrentIndex(current);
}

void BoundChooser::clearRows()
{
    setRows({});
}

bool BoundChooser::setBoundValue(const QVariant &value)
{
    const int row = m_model->find(value);
    setCurrentIndex(row);
    return row >= 0;
}

QVariant BoundChooser::boundValue() const
{
    // A name typed over a pick is that name, not the row picked before.
    if (isEditable() && currentIndex() >= 0 && currentText() != itemText(currentIndex()))
        return QVariant();
    return boundValueAt(currentIndex());
}

void BoundChooser::setAcceptsTypedText(bool accepts)
{
    setEditable(accepts);
    if (!accepts)
        return;
    setInsertPolicy(QComboBox::NoInsert);
    // Completing inline would turn a name being typed into a registered one the operator did not pick.
    setCompleter(nullptr);
}

void BoundChooser::setDisplayedText(const QString &text)
{
    // The choice is dropped first: changing the index of an editable box rewrites its edit text,
    // which would wipe out a text set before.
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(text);
}

QVariant BoundChooser::boundValueAt(int row) const
{
    // Covers the index -1 of a box with nothing chosen.
    if (row < 0 || row >= m_model->rowCount())
        return QVariant();
    return m_model->rows().at(row).bound;
}

void fillEmployees(BoundChooser *chooser, const QVariant &company)
{
    const auto code = Values::codigo(company);
    if (!code) {
        chooser->clearRows();
        return;
    }
    try {
        chooser->fill(QStringLiteral("SELECT Cod_Func, Nome FROM Cadastro_Funcionario WHERE Empresa = ? ORDER BY Nome"),
                      {*code});
    } catch (const AppError &) {
        // The list stays empty.
    }
}

} // namespace talvora
