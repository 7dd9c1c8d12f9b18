/*
 * Holds the rows of a SELECT in memory with one current row, and writes a pending insertion or
 * edit of that row back to its table. Rows come in through requery(). From then on reads are
 * served from the row store, or from the pending buffer while a row is added or edited, and a bit
 * per field records what was set. update() turns those bits into an INSERT, or an UPDATE matched
 * on the values as read, then reads the row again so that the set shows what the database stored.
 * Sets with detail columns add a second statement on the same row, inside one transaction. Moves,
 * requeries and deletions are refused while a row is pending, because the buffer belongs to the
 * position it was begun on.
 */
#include "common/recordset.h"

#include "platform/values.h"
#include "platform/database.h"
#include "platform/sqldialect.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace talvora {

namespace RecordsetError {
// The texts are those the old data-access layer gave in Portuguese, so that an operator who reads the
// number out to support hears the familiar message.
AppError noCurrentRecord() { return AppError(3021, QStringLiteral("Não há registro atual.")); }
AppError notAllowed() { return AppError(3219, QStringLiteral("A operação não é permitida neste contexto.")); }
AppError notUpdatable()
{
    return AppError(3251, QStringLiteral("O objeto ou provedor não é capaz de executar a operação solicitada."));
}
AppError itemNotFound()
{
    return AppError(3265, QStringLiteral("O item não pode ser encontrado na coleção correspondente ao nome ou ao "
                                         "ordinal solicitado."));
}
AppError rowNotLocated()
{
    return AppError(-2147217864, QStringLiteral("O registro foi alterado ou excluído por outra estação depois de ser "
                                                "lido. Os dados digitados foram mantidos; cancele para ver o registro "
                                                "atual."));
}
// Carries the same number as rowNotLocated(), so a caller that must tell a failed save from a
// failed deletion cannot do it by number.
AppError rowDeleted()
{
    return AppError(-2147217864, QStringLiteral("O registro foi excluído por outra estação depois de ser lido; nada "
                                                "foi apagado."));
}
} // namespace RecordsetError

namespace {

std::optional<double> asNumber(const QVariant &v)
{
    if (Values::isNull(v))
        return std::nullopt;
    if (Values::isNumber(v))
        return v.toDouble();
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString text = v.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

} // namespace

// Null is false. Trying the number first makes the text "0.0" false, which QVariant's own
// conversion would call true; only values that are not numbers reach that conversion.
bool isTrue(const QVariant &value)
{
    if (Values::isNull(value))
        return false;
    if (const auto n = asNumber(value))
        return *n != 0;
    return value.toBool();
}

Recordset::Recordset(const RecordSource &source) : m_source(source) {}

Recordset::~Recordset() = default;

std::shared_ptr<Recordset> Recordset::create(const RecordSource &source)
{
    // The constructor is private, so std::make_shared could not call it; the pointer is built
    // here, inside the class.
    return std::shared_ptr<Recordset>(new Recordset(source));
}

std::shared_ptr<Recordset> Recordset::open(const RecordSource &source)
{
    auto rs = create(source);
    rs->requery();
    return rs;
}

int Recordset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The throwing form of fieldIndex(), for callers that would otherwise index a row with -1.
int Recordset::requireField(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw RecordsetError::itemNotFound();
    return i;
}

// Reads the stored rows only: during an edit it still gives the value as read, not the one in the
// buffer. A row or field out of range gives an invalid QVariant, where value() would throw.
QVariant Recordset::valueAt(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    return m_rows.value(row, field);
}

// After a deletion the position is a gap between rows, neither before the first nor after the
// last, so both this and isEOF() answer false until the next move, unless the set has become
// empty. A row being added counts as a current row and makes both false too.
bool Recordset::isBOF() const
{
    if (m_mode == EditMode::Add)
        return false;
    return m_rows.isEmpty() || (!m_currentDeleted && m_pos < 0);
}

bool Recordset::isEOF() const
{
    if (m_mode == EditMode::Add)
        return false;
    return m_rows.isEmpty() || (!m_currentDeleted && m_pos >= m_rows.size());
}

bool Recordset::hasCurrent() const
{
    if (m_mode == EditMode::Add)
        return true;
    return !m_currentDeleted && m_pos >= 0 && m_pos < m_rows.size();
}

void Recordset::requireNotPending() const
{
    if (m_mode != EditMode::None)
        throw RecordsetError::notAllowed();
}

// Each write finds its row by all the key columns and takes their values from the set's own
// fields, so a key column that the SELECT does not give makes the set read-only as surely as a
// missing table does.
void Recordset::requireWritable() const
{
    if (m_source.table.isEmpty() || m_source.keyColumns.isEmpty())
        throw RecordsetError::notUpdatable();
    for (const QString &k : m_source.keyColumns) {
        if (fieldIndex(k) < 0)
            throw RecordsetError::notUpdatable();
    }
}

// All moves end here. The position is clamped, with 3 rows, to -1 through 3, and the deletion gap
// is closed. The signal goes out last, so that its receivers already see the new row, and it goes
// out even when the position did not change.
void Recordset::setPosition(int position)
{
    m_pos = qBound(-1, position, int(m_rows.size()));
    m_currentDeleted = false;
    emit moveComplete();
}

void Recordset::moveFirst()
{
    requireNotPending();
    setPosition(0);
}

void Recordset::moveLast()
{
    requireNotPending();
    setPosition(int(m_rows.size()) - 1);
}

void Recordset::moveNext()
{
    requireNotPending();
    // After a deletion the position already holds the row that followed the deleted one.
    setPosition(m_currentDeleted ? m_pos : m_pos + 1);
}

// After a deletion this needs no special case: with row 2 deleted the position is still 2, and one
// less is the row that preceded the deleted one.
void Recordset::movePrevious()
{
    requireNotPending();
    setPosition(m_pos - 1);
}

void Recordset::moveTo(int position)
{
    requireNotPending();
    setPosition(position);
}

QVariantList Recordset::keyValuesOf(const QVariantList &row) const
{
    QVariantList keys;
    for (const QString &k : m_source.keyColumns)
        keys << row.value(fieldIndex(k));
    return keys;
}

// A key column that the set lacks gives an invalid value in its place, so the list keeps one entry
// per key column, in their order, as the placeholders of the key conditions need.
QVariantList Recordset::keyValuesOf(qsizetype row) const
{
    QVariantList keys;
    for (const QString &k : m_source.keyColumns) {
        const int f = fieldIndex(k);
        keys << (f >= 0 ? m_rows.value(row, f) : QVariant());
    }
    return keys;
}

// The new rows are gathered in locals and swapped in only after the whole read, so a query that
// throws leaves the old rows, position and fields as they were. The current row is then looked for
// again by its key.
void Recordset::requery()
{
    requireNotPending();
    QVariantList oldKeys;
    const bool hadCurrent = hasCurrent();
    const int oldPos = m_pos;
    // The key must be taken now: the rows it is read from are replaced below.
    if (hadCurrent && !m_source.keyColumns.isEmpty())
        oldKeys = keyValuesOf(m_pos);

    QSqlQuery q = Database::run(m_source.sql, m_source.params);
    const QSqlRecord record = q.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    const int columns = int(fields.size());
    RowStore rows(columns);
    Database::Rows read(q);
    while (read.next()) {
        rows.beginRow();
        for (int i = 0; i < columns; ++i)
            rows.add(read.value(i));
        rows.endRow();
    }
    q.finish();

    m_fields = fields;
    m_rows = std::move(rows);
    m_currentDeleted = false;

    int pos = 0;
    // Without a current row, as on the first read, at either end or just after a deletion, the set
    // starts at its first row.
    if (hadCurrent) {
        pos = -1;
        if (!oldKeys.isEmpty()) {
            for (int r = 0; r < m_rows.size() && pos < 0; ++r) {
                const QVariantList keys = keyValuesOf(r);
                bool same = true;
                for (int k = 0; k < keys.size() && same; ++k)
                    same = sameValue(keys.at(k), oldKeys.at(k));
                if (same)
                    pos = r;
            }
        }
        // The key is gone, or the set has none: keep the position as far as the rows reach.
        // Position 4 with only 3 rows left becomes 2; with no rows the minimum is -1, which the
        // next step turns into 0.
        if (pos < 0)
            pos = qMin(oldPos, int(m_rows.size()) - 1);
        if (pos < 0)
            pos = 0;
    }
    m_pos = m_rows.isEmpty() ? 0 : pos;
    emit rowsChanged();
    emit moveComplete();
}

QVariant Recordset::value(int field) const
{
    if (field < 0 || field >= m_fields.size())
        throw RecordsetError::itemNotFound();
    // The buffer comes before the check for a current row, since a row being added has no place
    // among the stored rows.
    if (m_mode != EditMode::None)
        return m_buffer.at(field);
    if (!hasCurrent())
        throw RecordsetError::noCurrentRecord();
    return m_rows.value(m_pos, field);
}

// A name that the list gives itself is never taken as a detail column, so this reads the detail
// only for columns that the list lacks.
QVariant Recordset::value(const QString &field) const
{
    if (const int d = detailIndex(field); d >= 0)
        return detailValue(d);
    return value(requireField(field));
}

QVariant Recordset::key() const
{
    if (m_source.keyColumns.isEmpty())
        return value(0);
    return value(m_source.keyColumns.first());
}

// Only marks the field as set, even when the value is the same as before; whether it really
// changed is decided when an edit is saved.
void Recordset::setValue(const QString &field, const QVariant &value)
{
    if (const int d = detailIndex(field); d >= 0)
        return setDetailValue(d, value);
    // Resolved before the edit begins, so that an unknown name throws without leaving the set in
    // an edit nobody asked for.
    const int f = requireField(field);
    if (m_mode == EditMode::None)
        beginEdit();
    m_buffer[f] = value;
    m_assigned.setBit(f);
}

// Does nothing when a row is already pending, so a row being added stays an addition. The mode
// changes only after both checks have passed; a refusal leaves the set as it was. The stored row
// is copied, and the original stays untouched as the record of what was read, which the save
// compares against.
void Recordset::beginEdit()
{
    if (m_mode != EditMode::None)
        return;
    if (!hasCurrent())
        throw RecordsetError::noCurrentRecord();
    requireWritable();
    m_mode = EditMode::InProgress;
    m_buffer = m_rows.row(m_pos);
    m_assigned = QBitArray(int(m_fields.size()));
    resetDetailPending();
}

// The new row lives in the buffer alone and the stored rows do not change until it is saved. No
// field is marked as set, so those the caller leaves alone are omitted from the INSERT and take
// the table's defaults.
void Recordset::addNew()
{
    requireNotPending();
    requireWritable();
    m_posBeforeAdd = m_pos;
    m_mode = EditMode::Add;
    m_buffer = QVariantList();
    for (int i = 0; i < m_fields.size(); ++i)
        m_buffer << QVariant();
    m_assigned = QBitArray(int(m_fields.size()));
    resetDetailPending();
    emit moveComplete();
}

// The mode returns to None before any signal is sent: a receiver that asks for a value must get
// the stored row, not the emptied buffer.
void Recordset::cancelUpdate()
{
    const EditMode mode = m_mode;
    m_mode = EditMode::None;
    m_buffer.clear();
    m_assigned.clear();
    if (mode == EditMode::Add)
        setPosition(m_posBeforeAdd);
    // An edit refused because the row changed meanwhile: once dropped, the row shows what is stored now,
    // so that the next edit starts from it.
    if (mode == EditMode::InProgress && m_storedNow && hasCurrent()) {
        // Reached only when a refused save managed to read the row again. The position does not
        // move, so rowsChanged() alone tells the windows to show the new values.
        m_rows.replace(m_pos, *m_storedNow);
        m_storedNow.reset();
        emit rowsChanged();
    }
    m_storedNow.reset();
}

void Recordset::update()
{
    if (m_mode == EditMode::None)
        return;
    requireWritable();
    // Cleared once per save and not per attempt, so that the code first replaced survives the
    // retries below.
    m_replacedCode = QVariant();
    // A few tries: each takes the highest code stored at that moment, so only a run of workstations
    // saving at the very same instant could take every one of them.
    constexpr int Tries = 5;
    for (int attempt = 1;; ++attempt) {
        try {
            writePending();
            return;
        } catch (const AppError &e) {
            // The fifth refusal is not followed by another code, so at most four replacements are
            // made. The new code is already in the buffer when the loop writes again.
            if (attempt < Tries && takeNextFreeCode(e))
                continue;
            // Any other repeated key is reported with the values concerned; the remaining errors
            // pass on as they came.
            if (e.causa() == ErroDados::Causa::ChaveDuplicada)
                throw repeatedValues(e);
            throw;
        }
    }
}

// Runs one attempt. It either ends the pending state or throws with the buffer still filled, which
// update() relies on to try again.
void Recordset::writePending()
{
    if (!m_detailColumns.isEmpty())
        return updateWithDetail();
    if (m_mode == EditMode::Add)
        insertPending();
    else
        updatePending();
}

// Asks whether the pending row's code is already stored and, if so, replaces it in the buffer with
// the highest plus one. For company 2 and code 15, the count looks for code 15 within company 2;
// if the highest there is 17, the row takes 18 and true tells update() to insert again. An edit
// never gets here past the first check: its code belongs to a stored row.
bool Recordset::takeNextFreeCode(const AppError &refusal)
{
    if (m_numbered.isEmpty() || m_mode != EditMode::Add || refusal.causa() != ErroDados::Causa::ChaveDuplicada)
        return false;
    const int field = fieldIndex(m_numbered);
    if (field < 0)
        return false;
    // The code's scope: the rows sharing the row's other key columns (an employee's company).
    QStringList scope;
    QVariantList scopeValues;
    for (const QString &k : m_source.keyColumns) {
        // The numbered column is left out of its own scope, or the search for the highest would
        // see only the refused code.
        if (k.compare(m_numbered, Qt::CaseInsensitive) == 0 || fieldIndex(k) < 0)
            continue;
        scope << k + QStringLiteral(" = ?");
        scopeValues << m_buffer.at(fieldIndex(k));
    }
    const QString within = scope.isEmpty() ? QString() : QStringLiteral(" AND ") + scope.join(QStringLiteral(" AND "));
    const QVariant code = m_buffer.at(field);
    QVariant highest;
    // A set with detail columns has rolled back its transaction by now, so these queries run
    // outside it. That matters on PostgreSQL, which refuses every query in a transaction where a
    // statement has failed.
    try {
        // Refused for the code itself only when a stored row holds it; a repeated value elsewhere is the
        // operator's to correct.
        QSqlQuery taken = Database::run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?%3").arg(m_source.table, m_numbered, within),
                                        QVariantList{code} + scopeValues);
        const bool isTaken = Database::next(taken) && Database::readValue(taken, 0).toLongLong() > 0;
        taken.finish();
        if (!isTaken)
            return false;
        QSqlQuery q = Database::run(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE 1 = 1%3").arg(m_numbered, m_source.table, within),
                                    scopeValues);
        highest = Database::next(q) ? Database::readValue(q, 0) : QVariant();
        q.finish();
    } catch (const AppError &) {
        // The database cannot be asked (a connection lost meanwhile): the refusal stands as it was.
        return false;
    }
    bool ok = false;
    const qlonglong last = Values::isNull(highest) ? 0 : highest.toLongLong(&ok);
    if (!Values::isNull(highest) && !ok)
        return false;
    // Stands outside the try above on purpose of order: this exception is an AppError itself and
    // would be swallowed there as a lost connection. With 32767 stored the next code would be
    // 32768, and the save ends here.
    if (last + 1 > NumeracaoEsgotada::MaiorCodigo)
        throw NumeracaoEsgotada();
    // Only the first code is kept. If 15 becomes 18 and then 19, replacedCode() still gives 15,
    // the one the row had before the save.
    if (Values::isNull(m_replacedCode))
        m_replacedCode = code;
    m_buffer[field] = last + 1;
    m_assigned.setBit(field);
    return true;
}

// Builds the message from the columns that the database named in its refusal. When it named none,
// or one that the set does not have, the refusal is returned unchanged, since a partial list of
// values would mislead.
AppError Recordset::repeatedValues(const AppError &refusal) const
{
    if (refusal.colunas().isEmpty() || m_buffer.isEmpty())
        return refusal;
    QStringList parts;
    for (const QString &named : refusal.colunas()) {
        const int f = fieldIndex(named);
        if (f < 0)
            return refusal;
        // The column as the program writes it, not folded to lower case by the server.
        QString column = m_fields.at(f);
        // Looks for the name as a whole word in the SELECT and the key columns, whatever its case,
        // and takes the spelling of the first match: a field named "codigo" is shown as "Codigo"
        // if the SELECT writes it so.
        const auto spelled = QRegularExpression(QStringLiteral("\\b(%1)\\b").arg(QRegularExpression::escape(column)),
                                                QRegularExpression::CaseInsensitiveOption)
                                 .match(m_source.sql + QLatin1Char(' ') + m_source.keyColumns.join(QLatin1Char(' ')));
        if (spelled.hasMatch())
            column = spelled.captured(1);
        const QVariant v = m_buffer.at(f);
        QString shown = Values::isNull(v) ? QStringLiteral("vazio") : Values::text(v);
        // Quotes go around texts only, which shows leading or trailing blanks and sets the text
        // "12" apart from the number 12.
        if (v.typeId() == QMetaType::QString)
            shown = QLatin1Char('"') + shown + QLatin1Char('"');
        parts << column + QLatin1Char(' ') + shown;
    }
    QString list = parts.first();
    // The last value is joined with "e" and the others with commas: three parts read "a, b e c".
    if (parts.size() > 1)
        list = parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + parts.last();
    // Number, cause and columns are carried over, so callers that decide by them see the same
    // refusal with a clearer text.
    return AppError(refusal.number(),
                    QStringLiteral("Já existe outro registro em %1 com %2. O registro não foi gravado; os dados digitados "
                                   "foram mantidos.")
                        .arg(m_source.table, list),
                    refusal.causa(), refusal.colunas());
}

// Wraps the set's own SELECT and filters it by key, so that joined or computed columns come back
// too, in the same order as the set's fields. No result is not an error: the callers then keep the
// values they already have.
std::optional<QVariantList> Recordset::reread(const QVariantList &keys) const
{
    // The saved row as the record source gives it: defaults the database filled in, values as stored.
    QString inner = m_source.sql.trimmed();
    // A semicolon would end the statement inside the parentheses of the subquery.
    while (inner.endsWith(QLatin1Char(';')))
        inner.chop(1);
    if (inner.isEmpty())
        return std::nullopt;
    QStringList conditions;
    for (const QString &k : m_source.keyColumns)
        conditions << k + QStringLiteral(" = ?");
    const QString sql = QStringLiteral("SELECT * FROM (%1) AS saved_row WHERE %2").arg(inner, conditions.join(QStringLiteral(" AND ")));
    try {
        // The SELECT's own placeholders stand inside the subquery, before the key conditions, so
        // its parameters must be bound first.
        QSqlQuery q = Database::run(sql, m_source.params + keys);
        if (q.record().count() != m_fields.size() || !Database::next(q))
            return std::nullopt;
        QVariantList row;
        for (int i = 0; i < m_fields.size(); ++i)
            row << Database::readValue(q, i);
        q.finish();
        return row;
    } catch (const AppError &) {
        // The row left the record source's filter, or the source cannot be wrapped: keep what was written.
        return std::nullopt;
    }
}

// Inserts only the fields that were set, then finds out the key the database gave, reads the row
// back by it and appends it. With the first and third of three fields set, the statement names two
// columns and binds two values. The pending state ends only after the INSERT has succeeded.
void Recordset::insertPending()
{
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_assigned.testBit(i))
            continue;
        columns << m_fields.at(i);
        marks << QStringLiteral("?");
        values << m_buffer.at(i);
    }
    // An INSERT with an empty column list is not valid SQL everywhere, so a row with nothing set
    // is written by its defaults alone.
    QString sql = columns.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_source.table)
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(m_source.table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const bool postgres = Database::engine() == Engine::PostgreSQL;
    // Returns every key column as stored, including those filled by a default or a sequence,
    // without a second query.
    if (postgres)
        sql += QStringLiteral(" RETURNING ") + m_source.keyColumns.join(QStringLiteral(", "));

    QSqlQuery q = Database::run(sql, values);
    QVariantList row = m_buffer;
    if (postgres) {
        if (Database::next(q)) {
            for (int k = 0; k < m_source.keyColumns.size(); ++k)
                row[fieldIndex(m_source.keyColumns.at(k))] = Database::readValue(q, k);
        }
    } else if (m_source.keyColumns.size() == 1) {
        // The other engine reports only the last generated number, which can stand for a single
        // key column at most. A key that the caller set himself is kept, and a key of several
        // columns is taken from the buffer as it is.
        const int keyField = fieldIndex(m_source.keyColumns.first());
        if (!m_assigned.testBit(keyField) || Values::isNull(row.at(keyField)))
            row[keyField] = q.lastInsertId();
    }
    q.finish();

    if (const auto saved = reread(keyValuesOf(row)))
        row = *saved;
    // The new row goes to the end whatever the SELECT's order; the next requery() puts it in its
    // place.
    m_rows.append(row);
    m_mode = EditMode::None;
    m_buffer.clear();
    m_assigned.clear();
    m_pos = int(m_rows.size()) - 1;
    m_currentDeleted = false;
    emit rowsChanged();
}

void Recordset::updatePending()
{
    // Optimistic locking: only the columns whose value changed are written, and the row is found by its key
    // and by those columns' values as this set read them. Another workstation's change to other columns
    // stays; a change to the same columns (or a deleted row) leaves nothing to update, and the save fails.
    const SqlDialect dialect(Database::engine());
    // The stored row is still as it was read, because edits go to the buffer. Its key, not the
    // edited one, finds the row, so a change of the key column itself also works.
    const QVariantList read = m_rows.row(m_pos);
    QStringList sets;
    QVariantList values;
    QStringList conditions;
    QVariantList readValues = keyValuesOf(read);
    for (const QString &k : m_source.keyColumns)
        conditions << k + QStringLiteral(" = ?");
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_assigned.testBit(i) || unchangedValue(read.at(i), m_buffer.at(i)))
            continue;
        sets << m_fields.at(i) + QStringLiteral(" = ?");
        values << m_buffer.at(i);
        // The conditions and the bound values must stay in step: a value read as Null adds a
        // condition but binds nothing. Changing a name from "A" to "B" on key 7 binds "B", then 7,
        // then "A".
        conditions << dialect.sameAsRead(m_fields.at(i), read.at(i));
        if (!Values::isNull(read.at(i)))
            readValues << read.at(i);
    }
    if (sets.isEmpty()) {
        // Nothing changed: nothing is written, and nobody else's change is overwritten. The row is shown as
        // it is stored now.
        const std::optional<QVariantList> saved = reread(keyValuesOf(read));
        if (saved)
            m_rows.replace(m_pos, *saved);
        endPending();
        emit rowsChanged();
        return;
    }
    values += readValues;
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(m_source.table, sets.join(QStringLiteral(", ")), conditions.join(QStringLiteral(" AND ")));
    QSqlQuery q = Database::run(sql, values);
    const int affected = q.numRowsAffected();
    q.finish();
    if (affected == 0) {
        // The row as it is now, if it still exists, is put aside for cancelUpdate(). The edit
        // itself stays pending with the typed values.
        m_storedNow = reread(keyValuesOf(read));
        throw RecordsetError::rowNotLocated();
    }

    QVariantList row = m_buffer;
    // Here the key comes from the buffer, since the UPDATE may have changed it and the old one
    // would find nothing.
    if (const auto saved = reread(keyValuesOf(row)))
        row = *saved;
    m_rows.replace(m_pos, row);
    endPending();
    emit rowsChanged();
}

// The row put aside by an earlier refusal is dropped as well; kept, a later cancel could put
// outdated values over a newer row.
void Recordset::endPending()
{
    m_mode = EditMode::None;
    m_buffer.clear();
    m_assigned.clear();
    m_storedNow.reset();
}

// The database goes first, so a refused deletion leaves the set unchanged. The row is matched by
// key alone: unlike a save, a deletion does not look at whether other columns have changed since
// the read.
void Recordset::deleteCurrent()
{
    requireNotPending();
    if (!hasCurrent())
        throw RecordsetError::noCurrentRecord();
    requireWritable();
    QStringList conditions;
    for (const QString &k : m_source.keyColumns)
        conditions << k + QStringLiteral(" = ?");
    QSqlQuery q = Database::run(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_source.table, conditions.join(QStringLiteral(" AND "))),
        keyValuesOf(m_pos));
    const int affected = q.numRowsAffected();
    q.finish();
    if (affected == 0)
        throw RecordsetError::rowDeleted();
    // The position stays. With row 2 of 5 removed, index 2 now holds the former row 3, and the
    // flag makes moveNext() stop there instead of skipping it.
    m_rows.removeAt(m_pos);
    m_currentDeleted = true;
    emit rowsChanged();
}

int Recordset::indexOf(const QString &field, const QVariant &value, int from) const
{
    return findRow(requireField(field), from, [&value](const QVariant &v) { return sameValue(v, value); });
}

int Recordset::findRow(int field, int from, const std::function<bool(const QVariant &)> &test) const
{
    if (field < 0 || field >= m_fields.size())
        return -1;
    // A look at each value, not a copy: a search through every row of a large set copies no text.
    for (qsizetype r = qMax(0, from); r < m_rows.size(); ++r) {
        if (test(m_rows.look(r, field)))
            return int(r);
    }
    return -1;
}

bool Recordset::findKey(const QVariant &value)
{
    requireNotPending();
    // Without key columns the first field serves, as in key(). A set not yet read has no fields at
    // all, so the search throws 3265 instead of returning false.
    const QString keyField = m_source.keyColumns.isEmpty() ? fieldName(0) : m_source.keyColumns.first();
    const int row = indexOf(keyField, value);
    if (row < 0)
        return false;
    setPosition(row);
    return true;
}

// Decides whether an edit writes a column, so it is stricter than sameValue(): a number against
// the text "12" is compared by its written form, and " 12" counts as a change.
bool Recordset::unchangedValue(const QVariant &read, const QVariant &value)
{
    // No box can tell an empty text from Null: a field left empty over a Null column changed nothing.
    const auto blank = [](const QVariant &v) {
        return Values::isNull(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    };
    // Settles every case with a blank on either side, so the comparisons below always have two
    // real values. A text of spaces is not blank.
    if (blank(read) || blank(value))
        return blank(read) && blank(value);
    // A truth value may be read as 0 or 1 and set as a bool, so both sides are reduced to true or
    // false first.
    if (read.typeId() == QMetaType::Bool || value.typeId() == QMetaType::Bool)
        return isTrue(read) == isTrue(value);
    // Both comparisons are needed. As doubles, 9007199254740992 and 9007199254740993 are equal and
    // only the integers differ; as integers, 1.2 and 1.4 are both 1 and only the doubles differ.
    if (Values::isNumber(read) && Values::isNumber(value))
        return read.toDouble() == value.toDouble() && read.toLongLong() == value.toLongLong();
    const auto asDateTime = [](const QVariant &v) {
        return v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
    };
    const bool readDate = read.typeId() == QMetaType::QDate || read.typeId() == QMetaType::QDateTime;
    const bool valueDate = value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
    if (readDate && valueDate)
        return asDateTime(read) == asDateTime(value);
    if (read.typeId() == value.typeId())
        return read == value;
    return read.toString() == value.toString();
}

// Two values that both read as numbers are compared as such, even when both are texts: "012"
// equals 12. Two Nulls match, and Null matches nothing else. Other texts must agree exactly,
// including their case.
bool Recordset::sameValue(const QVariant &a, const QVariant &b)
{
    const auto na = asNumber(a);
    const auto nb = asNumber(b);
    if (na && nb)
        return *na == *nb;
    const bool aNull = Values::isNull(a);
    const bool bNull = Values::isNull(b);
    if (aNull || bNull)
        return aNull && bNull;
    if (a.typeId() == b.typeId())
        return a == b;
    return a.toString() == b.toString();
}

// ---- columns read on demand ----

std::shared_ptr<Recordset> Recordset::createWithDetail(const RecordSource &source, const QStringList &detailColumns)
{
    auto rs = create(source);
    rs->m_detailColumns = detailColumns;
    // Rows read again, written or deleted: the current row's detail is read anew when next asked for.
    Recordset *r = rs.get();
    // The plain pointer is deliberate in effect: a shared pointer held by the set's own connection
    // would keep the set alive for ever. Being connected before any window can connect, this slot
    // also runs first, so a window that reads a detail column on rowsChanged() gets it fresh.
    connect(r, &Recordset::rowsChanged, r, [r] { r->m_detailKeys.clear(); });
    return rs;
}

// The list's own field wins when both name the same column, so each name has a single place where
// it is read and written.
int Recordset::detailIndex(const QString &field) const
{
    if (m_detailColumns.isEmpty() || fieldIndex(field) >= 0)
        return -1;
    for (int i = 0; i < m_detailColumns.size(); ++i) {
        if (m_detailColumns.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A new row has no stored detail, so its buffer answers even for columns not set, with Null. In an
// edit the buffer answers only for columns that were set; the others come from the table.
QVariant Recordset::detailValue(int detail) const
{
    if (m_mode == EditMode::Add || (m_mode == EditMode::InProgress && m_detailAssigned.testBit(detail)))
        return m_detailBuffer.at(detail);
    return storedDetail().at(detail);
}

// Keeps the detail of one row, recognised by its key, so that reading several columns in turn
// costs one query. The reference points to that cache: reading another row's detail changes what
// it refers to.
const QVariantList &Recordset::storedDetail() const
{
    if (!hasCurrent())
        throw RecordsetError::noCurrentRecord();
    const QVariantList keys = keyValuesOf(m_pos);
    bool cached = m_detailKeys.size() == keys.size() && !keys.isEmpty();
    for (int k = 0; k < keys.size() && cached; ++k)
        cached = sameValue(keys.at(k), m_detailKeys.at(k));
    if (!cached) {
        QStringList conditions;
        for (const QString &k : m_source.keyColumns)
            conditions << k + QStringLiteral(" = ?");
        QSqlQuery q = Database::run(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                        .arg(m_detailColumns.join(QStringLiteral(", ")), m_source.table,
                                             conditions.join(QStringLiteral(" AND "))),
                                    keys);
        QVariantList values;
        const bool found = Database::next(q);
        // A row deleted meanwhile gives Nulls, so that the list always has one entry per detail
        // column.
        for (int i = 0; i < m_detailColumns.size(); ++i)
            values << (found ? Database::readValue(q, i) : QVariant());
        q.finish();
        // Replaced only after the query has succeeded; a failed read cannot leave the new key
        // beside the old values.
        m_detailValues = values;
        m_detailKeys = keys;
    }
    return m_detailValues;
}

void Recordset::setDetailValue(int detail, const QVariant &value)
{
    // Must come before the assignment, because beginning an edit empties the detail buffer and its
    // bits.
    if (m_mode == EditMode::None)
        beginEdit();
    m_detailBuffer[detail] = value;
    m_detailAssigned.setBit(detail);
}

void Recordset::resetDetailPending()
{
    if (m_detailColumns.isEmpty())
        return;
    m_detailBuffer = QVariantList();
    for (int i = 0; i < m_detailColumns.size(); ++i)
        m_detailBuffer << QVariant();
    m_detailAssigned = QBitArray(int(m_detailColumns.size()));
}

// With `matchRead` false, after an insertion, every detail column that was set is written and the
// key alone finds the row. With true, unchanged columns are skipped and the others must still hold
// the value as read, or the save fails as the list's columns would.
void Recordset::writeDetail(const QVariantList &keys, bool matchRead)
{
    const SqlDialect dialect(Database::engine());
    QStringList sets;
    QVariantList values;
    QStringList conditions;
    QVariantList readValues;
    for (const QString &k : m_source.keyColumns)
        conditions << k + QStringLiteral(" = ?");
    for (int i = 0; i < m_detailColumns.size(); ++i) {
        if (!m_detailAssigned.testBit(i))
            continue;
        if (matchRead) {
            // Relies on the stored row still being current under its old key, so for an edit this
            // has to run before updatePending().
            const QVariant read = storedDetail().at(i);
            if (unchangedValue(read, m_detailBuffer.at(i)))
                continue;
            conditions << dialect.sameAsRead(m_detailColumns.at(i), read);
            if (!Values::isNull(read))
                readValues << read;
        }
        sets << m_detailColumns.at(i) + QStringLiteral(" = ?");
        values << m_detailBuffer.at(i);
    }
    if (sets.isEmpty())
        return;
    // The values follow the order of the question marks: the SET list, then the key conditions,
    // which were added first, then the values as read.
    QSqlQuery q = Database::run(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                    .arg(m_source.table, sets.join(QStringLiteral(", ")), conditions.join(QStringLiteral(" AND "))),
                                values + keys + readValues);
    const int affected = q.numRowsAffected();
    q.finish();
    if (affected == 0)
        throw RecordsetError::rowNotLocated();
}

void Recordset::updateWithDetail()
{
    // The list's columns go by the set's own insertion or update, the detail's by a second statement on the
    // same row, both in one transaction: a refusal of either leaves the row as it was and the pending row
    // with its values, to be corrected and saved again.
    // Through the program's statements, so that a COMMIT whose answer never comes is bounded and said.
    Database::run(QStringLiteral("BEGIN"));
    // insertPending() and updatePending() end the pending state before the COMMIT has been given,
    // so whatever they clear or move is copied here to be put back. The detail buffer needs no
    // copy: neither of them touches it.
    const EditMode mode = m_mode;
    const QVariantList buffer = m_buffer;
    const QBitArray assigned = m_assigned;
    const int pos = m_pos;
    const qsizetype count = m_rows.size();
    const QVariantList row = mode == EditMode::Add ? QVariantList() : m_rows.row(m_pos);
    try {
        if (mode == EditMode::Add) {
            // The insertion comes first, for the second statement needs a row to update, and the
            // row just appended holds the key that the database generated.
            insertPending();
            writeDetail(keyValuesOf(m_rows.size() - 1), false);
        } else {
            // The order is reversed for an edit: updatePending() may change the key, and its
            // signal empties the detail cache that this step compares with.
            writeDetail(keyValuesOf(row), true);
            updatePending();
        }
        Database::run(QStringLiteral("COMMIT"));
    } catch (const AppError &) {
        try {
            Database::run(QStringLiteral("ROLLBACK"));
        } catch (const AppError &) {
            // Nothing left to undo: the connection already ended the transaction.
        }
        // Tells whether the set had already taken on the new row. Only then did the windows hear
        // of a change that is now undone, and only then are they told again below.
        const bool changed = m_rows.size() != count || (mode != EditMode::Add && m_rows.row(pos) != row);
        if (m_rows.size() > count)
            m_rows.removeAt(m_rows.size() - 1);
        else if (mode != EditMode::Add)
            m_rows.replace(pos, row);
        // Everything is put back before the signal and the rethrow, so the windows see the pending
        // row again and update() can try the next free code with the same values.
        m_mode = mode;
        m_buffer = buffer;
        m_assigned = assigned;
        m_pos = pos;
        m_currentDeleted = false;
        if (changed)
            emit rowsChanged();
        throw;
    }
    // Cleared again although rowsChanged() did so: that signal came before the detail of a new row
    // was written, and a window may have read the detail in between.
    m_detailKeys.clear();
    m_detailBuffer.clear();
    m_detailAssigned.clear();
}

} // namespace talvora
