#pragma once

#include <QAbstractListModel>
#include <QComboBox>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <utility>

namespace talvora {

// The rows of a bound chooser: a value bound to each row and the text shown for it, held in one list so
// that tens of thousands of rows go in with one reset of the model.
class BoundRowsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Row
    {
        QVariant bound;
        QString shown;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }
    // The first row whose bound value equals `value` (numbers and number texts compared as numbers); -1.
    int find(const QVariant &value) const;

private:
    QList<Row> m_rows;
};

// The program's data-bound list: a non-editable list that shows one text per row and yields the value
// bound to it (a code), its rows read from a query or built in code. The operator picks by the shown text;
// the program selects and reads by the bound value.
class BoundChooser : public QComboBox
{
    Q_OBJECT

public:
    explicit BoundChooser(QWidget *parent = nullptr);

    // Replaces the rows with `leading` and then those of the query: its first column bound, its second shown
    // (Null as ""). Nothing is selected afterwards. Throws AppError when the query fails; the rows are then
    // `leading` alone.
    void fill(const QString &sql, const QVariantList &params = {}, const QList<BoundRowsModel::Row> &leading = {});
    // Rows put after those read by a query, or the whole list built in code.
    void setRows(const QList<BoundRowsModel::Row> &rows);
    void addRow(const QVariant &bound, const QString &shown);
    void clearRows();
    int rowCount() const { return m_model->rowCount(); }

    // Selects the row bound to `value`; a value that no row holds selects nothing. True when one was found.
    bool setBoundValue(const QVariant &value);
    // The bound value of the choice; an invalid QVariant when nothing is chosen.
    QVariant boundValue() const;
    QVariant boundValueAt(int row) const;

    BoundRowsModel *rowsModel() const { return m_model; }

    // The editable form: a name may also be typed. A typed text that is not the chosen row's gives no bound
    // value, and nothing typed is ever added to the rows.
    void setAcceptsTypedText(bool accepts);
    // The text shown, picked or typed; for a list that takes typed names it is set as it stands, with no
    // row chosen.
    void setDisplayedText(const QString &text);

private:
    BoundRowsModel *m_model;
};

// The employees of `company` by name, bound to their codes; the company is read as a code (Values::codigo),
// and without one the list has no rows. A list that cannot be read stays empty.
void fillEmployees(BoundChooser *chooser, const QVariant &company);

} // namespace talvora
