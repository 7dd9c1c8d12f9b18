#pragma once

#include "common/rowstore.h"
#include "platform/apperror.h"

#include <QBitArray>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace talvora {

// Where a recordset's rows come from and where its changes go.
struct RecordSource
{
    QString sql;              // a SELECT; its order is the order of the set
    QVariantList params;      // bound to the SELECT's placeholders, in order
    QString table;            // the table that saves and deletions write; empty: the set is read-only
    QStringList keyColumns;   // the columns that identify one row of `table`
};

// The errors a recordset raises itself, numbered as the old data-access layer numbered them.
namespace RecordsetError {
AppError noCurrentRecord();  // 3021 "Não há registro atual."
AppError notAllowed();       // 3219 a move or requery while a row is being added or edited
AppError notUpdatable();     // 3251 a write to a set without a table or key
AppError itemNotFound();     // 3265 a column the SELECT does not give
AppError rowNotLocated();    // -2147217864 the row to update was changed or deleted since it was read
AppError rowDeleted();       // -2147217864 the row to delete is no longer in the table
} // namespace RecordsetError

// Every code of a numbering as the highest stored + 1 is taken: the highest possible one (a 16-bit 32767)
// is stored, and no further code can be made. Shown plainly it is the overflow error (6); the record form
// tells the operator what it means.
class NumeracaoEsgotada : public AppError
{
public:
    static constexpr int MaiorCodigo = 32767;
    NumeracaoEsgotada() : AppError(AppError::overflow()) {}
};

// Truth values are stored as 0 and 1; anything non-zero reads as true.
bool isTrue(const QVariant &value);

// All rows of a record source, read at once into the set's own storage, with a current row that windows
// move through and a pending new row or edit that goes to the database in one step. A window and the
// search window share one set (std::shared_ptr): moving it in either moves it for both.
//
// Position: -1 is before the first row (BOF), recordCount() is after the last (EOF); an empty set is both.
// After deleteCurrent() there is no current row until the next move, and moveNext() lands on the row that
// followed the deleted one.
class Recordset : public QObject
{
    Q_OBJECT

public:
    enum class EditMode { None, InProgress, Add };

    // A set over `source` with no rows yet: requery() reads them.
    static std::shared_ptr<Recordset> create(const RecordSource &source);
    // A set of a wide table whose rows hold only the columns of `source` (the list: navigation, search),
    // which must give the key columns. `detailColumns` of `source.table` are read for the current row alone,
    // by its key, when first asked for; value() and setValue() take them by name like the list's own, and
    // update() writes them with the row in one transaction. No rows yet: requery() reads them.
    static std::shared_ptr<Recordset> createWithDetail(const RecordSource &source, const QStringList &detailColumns);
    const QStringList &detailColumns() const { return m_detailColumns; }
    // create() and requery(); throws AppError.
    static std::shared_ptr<Recordset> open(const RecordSource &source);

    ~Recordset() override;

    const RecordSource &source() const { return m_source; }

    // Fields, as the SELECT names them (PostgreSQL gives them in lower case); looked up without regard to case.
    int fieldCount() const { return int(m_fields.size()); }
    QString fieldName(int field) const { return m_fields.value(field); }
    int fieldIndex(const QString &name) const;  // -1 when the SELECT does not give it

    int recordCount() const { return int(m_rows.size()); }
    QVariant valueAt(int row, int field) const;

    int position() const { return m_pos; }
    bool isBOF() const;
    bool isEOF() const;
    bool hasCurrent() const;

    // Moves; each emits moveComplete(). While a row is added or edited they throw (3219), so that the
    // search window sharing the set cannot move it under an open edit. Moves on an empty set, before the
    // first row or after the last stay at that end.
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void moveTo(int position);  // -1 .. recordCount()

    // Reads the rows again. The current row stays current when its key is still there; otherwise the same
    // position, or the last row when the set got shorter. Throws AppError.
    void requery();

    // Values of the current row (the pending new row while adding, with the edited values while editing).
    // Throw 3021 without a current row and 3265 for a field the set does not have.
    QVariant value(const QString &field) const;
    QVariant value(int field) const;
    QVariant key() const;  // the first key column of the current row

    // Sets a value of the current row; on a stored row this begins an edit. Throws 3021 or 3265.
    void setValue(const QString &field, const QVariant &value);

    EditMode editMode() const { return m_mode; }
    bool isPending() const { return m_mode != EditMode::None; }

    // The current row is about to be edited: the set keeps it current until update() or cancelUpdate().
    void beginEdit();
    // A pending new row becomes the current row; nothing reaches the database until update().
    void addNew();
    // Writes the pending row: an insertion of the new row, or an update of the edited one, every value
    // bound. An update writes only the columns whose value changed (none: nothing is written) and finds
    // the row by its key and those columns' values as read, so that a row another workstation changed in
    // the same columns, or deleted, fails with -2147217864 instead of being overwritten; changes to other
    // columns stay. An autonumber key comes back into the row. On failure (AppError) the row stays
    // pending with its values, so that it can be corrected and saved again, or cancelled.
    void update();
    // The column of a code numbered as the highest stored + 1 (1 to 32767) among the rows that share the
    // row's other key columns. When another workstation stored a pending new row's code first, update()
    // gives the row the next free code and inserts it again with its other values as they are.
    void setNumberedColumn(const QString &column) { m_numbered = column; }
    // After update(): the code the new row had before another workstation's row made update() replace it;
    // Null when it kept its code.
    QVariant replacedCode() const { return m_replacedCode; }

    // Drops the pending changes; a dropped new row gives the row that was current before it back, and an
    // edit whose save was refused because the row changed meanwhile leaves the row as stored now.
    void cancelUpdate();

    // Deletes the current row from the database at once and from the set. Throws AppError (3021 without a
    // current row, the database's error when it refuses).
    void deleteCurrent();

    // The first row at or after `from` whose field equals `value` (numbers compared as numbers, so the
    // text " 12" finds the key 12); -1 when none does. Does not move.
    int indexOf(const QString &field, const QVariant &value, int from = 0) const;
    // The first row at or after `from` whose value of `field` passes `test`; -1 when none does. Does not
    // move. The value given to `test` is only for the test: it must not be kept.
    int findRow(int field, int from, const std::function<bool(const QVariant &)> &test) const;
    // Moves to the first row whose first key column equals `value`; false, without moving, when none does.
    bool findKey(const QVariant &value);

    // Equality as a search by key sees it: numbers and texts that read as numbers compare as numbers.
    static bool sameValue(const QVariant &a, const QVariant &b);
    // Whether `value`, set on a column that read `read`, leaves it as it was; such a column is not written.
    // Null and an empty text are the same here; numbers compare as numbers, a date as the midnight of it.
    static bool unchangedValue(const QVariant &read, const QVariant &value);

signals:
    // The current row changed: a move, a find, a requery, a deletion's repositioning, a new row, a cancel.
    void moveComplete();
    // The rows themselves changed: a requery, an insertion, an update, a deletion.
    void rowsChanged();

private:
    explicit Recordset(const RecordSource &source);

    int requireField(const QString &field) const;
    void requireNotPending() const;
    void requireWritable() const;
    void setPosition(int position);
    QVariantList keyValuesOf(const QVariantList &row) const;
    QVariantList keyValuesOf(qsizetype row) const;  // of a stored row
    std::optional<QVariantList> reread(const QVariantList &keys) const;
    void writePending();
    void insertPending();
    void updatePending();
    // The pending new row's code was taken meanwhile: it takes the next free one. False when the refusal had
    // another cause, or the row is not numbered.
    bool takeNextFreeCode(const AppError &refusal);
    // A refusal for a repeated key, saying which values of the pending row are repeated.
    AppError repeatedValues(const AppError &refusal) const;
    void endPending();

    // Columns read on demand.
    int detailIndex(const QString &field) const;  // -1 unless a detail column that the list does not give
    QVariant detailValue(int detail) const;
    const QVariantList &storedDetail() const;  // the current row's detail columns as read (read when not yet)
    void setDetailValue(int detail, const QVariant &value);
    void resetDetailPending();
    void updateWithDetail();
    // The detail columns set on the pending row; an edit writes only those changed, matched on their values
    // as read, as the list's columns are.
    void writeDetail(const QVariantList &keys, bool matchRead);

    RecordSource m_source;
    QStringList m_fields;
    RowStore m_rows;
    int m_pos = -1;
    bool m_currentDeleted = false;

    EditMode m_mode = EditMode::None;
    QVariantList m_buffer;  // the pending new row, or the edited copy of the current row
    QBitArray m_assigned;   // which fields of m_buffer were set
    int m_posBeforeAdd = -1;
    std::optional<QVariantList> m_storedNow;  // the edited row as stored when its save was refused
    QString m_numbered;
    QVariant m_replacedCode;

    QStringList m_detailColumns;
    mutable QVariantList m_detailKeys;    // the key of the row m_detailValues were read for; empty: none read
    mutable QVariantList m_detailValues;
    QVariantList m_detailBuffer;          // the pending row's detail values
    QBitArray m_detailAssigned;
};

} // namespace talvora
