/*
 * Drives a Recordset over small tables on each configured engine and compares what the set shows
 * with what the database holds. A test builds its table, fills it with plain SQL that bypasses the
 * set, opens the set from a RecordSource, then moves, edits or deletes through it. Results are
 * read back through the same set and, where storage matters, through a second set or a direct
 * query. Refusals are checked by error number, and the state left behind is checked with them. The
 * closing test puts one set behind two DataControl objects to check who keeps it alive.
 */
#include "common/datacontrol.h"
#include "common/recordset.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/sqldialect.h"
#include "platform/values.h"
#include "support/faults.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QSignalSpy>

using namespace talvora;
using namespace talvora::test;

namespace {

// Mixed-case names, as the program's tables have them: PostgreSQL folds them, the set must not care.
void createPeople()
{
    const SqlDialect d(Database::engine());
    // The dialect supplies the type names, so one statement serves both engines. Codigo and Ativo
    // are plain integers; a truth value is therefore stored as a number.
    Database::run(QStringLiteral("CREATE TABLE Pessoa_Teste (Codigo INTEGER PRIMARY KEY, Nome %1, Ativo INTEGER, "
                                 "Nascimento %2, Chegada %3, Saldo %4, Valor %5)")
                      .arg(d.typeName(ColumnType::Text, 40), d.typeName(ColumnType::Date),
                           d.typeName(ColumnType::DateTime), d.typeName(ColumnType::Double),
                           d.typeName(ColumnType::Currency)));
}

// Arguments left out go in as Null, except ativo, which is 0. Saldo and Valor are not in the
// statement, so they stay Null until a test updates them.
void insertPerson(int codigo, const QString &nome, const QVariant &ativo = 0, const QVariant &nascimento = QVariant(),
                  const QVariant &chegada = QVariant())
{
    Database::run(QStringLiteral("INSERT INTO Pessoa_Teste (Codigo, Nome, Ativo, Nascimento, Chegada) VALUES (?, ?, ?, ?, ?)"),
                  {codigo, nome, ativo, nascimento, chegada});
}

// Situacao has a default that no test writes, so finding 'Gerado' in the set shows that the stored
// row was read back after the insert.
void createAutoNumbered()
{
    const SqlDialect d(Database::engine());
    Database::run(QStringLiteral("CREATE TABLE Nota_Teste (id %1, Texto %2, Situacao %3 DEFAULT 'Gerado')")
                      .arg(d.autoNumberKey(), d.typeName(ColumnType::Text, 40), d.typeName(ColumnType::Text, 10)));
}

// The ORDER BY makes row positions predictable, and the column order is relied on too: Nome is
// field 1 and Nascimento field 3. The table name and key column make the set writable;
// pendingRowRules opens one without them.
RecordSource people()
{
    return {QStringLiteral("SELECT Codigo, Nome, Ativo, Nascimento, Chegada, Saldo, Valor FROM Pessoa_Teste ORDER BY Codigo"),
            {}, QStringLiteral("Pessoa_Teste"), {QStringLiteral("Codigo")}};
}

// Reads the table itself, so a test can tell a row gone from the set from a row gone from the
// database.
QList<int> storedCodes()
{
    return TestDb::integers(QStringLiteral("SELECT Codigo FROM Pessoa_Teste ORDER BY Codigo"));
}

// Turns a thrown AppError into its number, so that a refusal can be compared in one line; 0 means
// the action went through. Other exception types are not caught here.
int errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const AppError &e) {
        return e.number();
    }
    return 0;
}

} // namespace

class TestRecordset : public QObject
{
    Q_OBJECT

private slots:
    // Global data: Qt Test repeats each test function for each engine row added here, on top of
    // the function's own data rows.
    void initTestCase_data() { TestDb::addEngines(); }

    // Runs before each data row, not once per function. The tests create their tables without IF
    // NOT EXISTS, so a table left from the previous row would make the next CREATE TABLE fail.
    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
    }

    // The same types from both engines: dates as QDate/QDateTime, truth values true when non-zero, and
    // written values come back the same way.
    void valuesAreTheSameOnBothEngines()
    {
        createPeople();
        const QDateTime arrival(QDate(2026, 12, 17), QTime(10, 30, 5));
        insertPerson(1, QStringLiteral("Ana"), 1, QDate(1980, 2, 29), arrival);
        insertPerson(2, QStringLiteral("Bia"), 0);
        // Ativo is set to 7 behind the set's back, to have a true value other than 1.
        Database::run(QStringLiteral("UPDATE Pessoa_Teste SET Ativo = 7 WHERE Codigo = 2"));

        auto rs = Recordset::open(people());
        QCOMPARE(rs->recordCount(), 2);
        QCOMPARE(rs->fieldIndex(QStringLiteral("NASCIMENTO")), 3);
        // The type is checked apart from the value because toDate() would also convert a text such
        // as "1980-02-29" and hide a date that came back as text.
        QCOMPARE(rs->value(QStringLiteral("nascimento")).typeId(), int(QMetaType::QDate));
        QCOMPARE(rs->value(QStringLiteral("Nascimento")).toDate(), QDate(1980, 2, 29));
        QCOMPARE(rs->value(QStringLiteral("Chegada")).typeId(), int(QMetaType::QDateTime));
        QCOMPARE(rs->value(QStringLiteral("Chegada")).toDateTime(), arrival);
        QVERIFY(isTrue(rs->value(QStringLiteral("Ativo"))));
        QCOMPARE(rs->value(QStringLiteral("Codigo")).toInt(), 1);
        rs->moveNext();
        QVERIFY(isTrue(rs->value(QStringLiteral("Ativo"))));  // 7 reads as true
        // A Null column comes back as an invalid QVariant, not as an empty or default date.
        QVERIFY(!rs->value(QStringLiteral("Nascimento")).isValid());

        // Written through the set: a date, a date and time, a truth value, a text with quotes.
        rs->setValue(QStringLiteral("Nascimento"), QDate(2001, 1, 31));
        // Midnight is the telling case: the value must come back as a date and time, not shrink to
        // a plain date.
        rs->setValue(QStringLiteral("Chegada"), QDateTime(QDate(2025, 1, 3), QTime(0, 0)));
        rs->setValue(QStringLiteral("Ativo"), false);
        // The quote and the semicolon must be stored as ordinary characters; spliced into the
        // statement, the quote would end the literal early.
        rs->setValue(QStringLiteral("Nome"), QStringLiteral("d'Ávila'; DROP TABLE Pessoa_Teste"));
        rs->update();
        // Comparing whole variants checks the type along with the value, since a QDate and a
        // QDateTime variant do not compare equal.
        QCOMPARE(rs->value(QStringLiteral("Nascimento")), QVariant(QDate(2001, 1, 31)));
        QCOMPARE(rs->value(QStringLiteral("Chegada")), QVariant(QDateTime(QDate(2025, 1, 3), QTime(0, 0))));
        QVERIFY(!isTrue(rs->value(QStringLiteral("Ativo"))));

        // A second set reads from the database, so these checks do not depend on values that the
        // first set still holds in memory.
        auto again = Recordset::open(people());
        again->moveLast();
        QCOMPARE(again->value(QStringLiteral("Nome")).toString(), QStringLiteral("d'Ávila'; DROP TABLE Pessoa_Teste"));
        QCOMPARE(again->value(QStringLiteral("Nascimento")), QVariant(QDate(2001, 1, 31)));
        QCOMPARE(again->value(QStringLiteral("Ativo")).toInt(), 0);
    }

    void moves_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("moves");  // F first, L last, N next, P previous
        // Positions count from 0; -1 is before the first row and the row count is after the last.
        // With 3 rows, "LN" goes 0, 2, 3.
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("bof");
        QTest::addColumn<bool>("eof");
        QTest::newRow("opens on the first row") << 3 << "" << 0 << false << false;
        QTest::newRow("next past the last") << 3 << "LN" << 3 << false << true;
        // The second N has nowhere to go: the position stays 3 instead of growing to 4, so a
        // single step back would reach the last row.
        QTest::newRow("next stays after the last") << 3 << "LNN" << 3 << false << true;
        QTest::newRow("previous before the first") << 3 << "P" << -1 << true << false;
        QTest::newRow("previous stays before the first") << 3 << "PP" << -1 << true << false;
        // P goes from 0 to -1 and N returns to 0, so before-the-first counts as one step away from
        // the first row.
        QTest::newRow("back from before the first") << 3 << "PN" << 0 << false << false;
        QTest::newRow("last") << 3 << "L" << 2 << false << false;
        QTest::newRow("empty set is both ends") << 0 << "" << 0 << true << true;
        // Both ends stay true on an empty set whatever the position is: it opens at 0 and is at -1
        // after this sequence.
        QTest::newRow("moves on an empty set") << 0 << "FNLP" << -1 << true << true;
    }
    void moves()
    {
        QFETCH(int, rows);
        QFETCH(QString, moves);
        QFETCH(int, position);
        QFETCH(bool, bof);
        QFETCH(bool, eof);
        createPeople();
        for (int i = 1; i <= rows; ++i)
            insertPerson(i * 10, QStringLiteral("P%1").arg(i));
        auto rs = Recordset::open(people());
        // Attached after the open, so it counts the signals of the moves below and none from the
        // opening.
        QSignalSpy moved(rs.get(), &Recordset::moveComplete);
        for (const QChar m : moves) {
            switch (m.toLatin1()) {
            case 'F': rs->moveFirst(); break;
            case 'L': rs->moveLast(); break;
            case 'N': rs->moveNext(); break;
            case 'P': rs->movePrevious(); break;
            }
        }
        // One signal per call, even for a move that has nowhere to go: "LNN" gives three, and so
        // do four calls on an empty set give four.
        QCOMPARE(moved.count(), moves.size());
        QCOMPARE(rs->position(), position);
        QCOMPARE(rs->isBOF(), bof);
        QCOMPARE(rs->isEOF(), eof);
        QCOMPARE(rs->hasCurrent(), !bof && !eof);
        // At either end, reading a value must raise 3021 rather than return an empty value that
        // could pass for a Null.
        if (!rs->hasCurrent())
            QCOMPARE(errorOf([&] { rs->value(QStringLiteral("Nome")); }), 3021);
    }

    void findKey_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("position");  // -1: not found, the set stays where it was
        QTest::newRow("number") << QVariant(12) << 1;
        // The key column is an integer, so the text must be compared as a number: " 12", "00012"
        // and 12.0 all find the row with key 12.
        QTest::newRow("search hand-off text with its blank") << QVariant(QStringLiteral(" 12")) << 1;
        QTest::newRow("leading zeros") << QVariant(QStringLiteral("00012")) << 1;
        QTest::newRow("decimal form") << QVariant(12.0) << 1;
        QTest::newRow("absent key") << QVariant(QStringLiteral("13")) << -1;
        // A text that is no number is a miss like any other: findKey returns false and does not
        // throw.
        QTest::newRow("not a number") << QVariant(QStringLiteral("doze")) << -1;
    }
    void findKey()
    {
        QFETCH(QVariant, value);
        QFETCH(int, position);
        createPeople();
        insertPerson(3, QStringLiteral("A"));
        insertPerson(12, QStringLiteral("B"));
        insertPerson(120, QStringLiteral("C"));
        auto rs = Recordset::open(people());
        // Starting at position 2 makes the search find a row before the current one, and makes a
        // miss visible, since the position must still be 2.
        rs->moveLast();
        QCOMPARE(rs->findKey(value), position >= 0);
        QCOMPARE(rs->position(), position >= 0 ? position : 2);
    }

    void requeryKeepsTheCurrentRow()
    {
        createPeople();
        for (int i = 1; i <= 4; ++i)
            insertPerson(i, QStringLiteral("P%1").arg(i));
        auto rs = Recordset::open(people());
        // Position 2 holds key 3. After key 1 is deleted the rows are 2, 3, 4, so key 3 sits at
        // position 1; a requery that kept the position would show key 4.
        rs->moveTo(2);  // key 3
        Database::run(QStringLiteral("DELETE FROM Pessoa_Teste WHERE Codigo = 1"));
        rs->requery();
        QCOMPARE(rs->recordCount(), 3);
        QCOMPARE(rs->value(QStringLiteral("Codigo")).toInt(), 3);
        // The current row went away: the same place, or the last row when the set got shorter.
        Database::run(QStringLiteral("DELETE FROM Pessoa_Teste WHERE Codigo >= 3"));
        // Key 3 was at position 1 and one row is left, so that place no longer exists and the set
        // falls back to the last row, key 2.
        rs->requery();
        QCOMPARE(rs->value(QStringLiteral("Codigo")).toInt(), 2);
    }

    void autoNumberComesBack()
    {
        createAutoNumbered();
        const RecordSource source{QStringLiteral("SELECT id, Texto, Situacao FROM Nota_Teste ORDER BY id"), {},
                                  QStringLiteral("Nota_Teste"), {QStringLiteral("id")}};
        // This row takes number 1 outside the set, so the set's first insert must come back as 2;
        // a number counted by the set from its own inserts would be 1.
        Database::run(QStringLiteral("INSERT INTO Nota_Teste (Texto) VALUES (?)"), {QStringLiteral("antes")});
        auto rs = Recordset::open(source);
        rs->addNew();
        rs->setValue(QStringLiteral("Texto"), QStringLiteral("primeira"));
        rs->update();
        const int first = rs->value(QStringLiteral("id")).toInt();
        QCOMPARE(first, 2);
        // The row as stored: the database's default is there too.
        QCOMPARE(rs->value(QStringLiteral("Situacao")).toString(), QStringLiteral("Gerado"));
        rs->addNew();
        rs->setValue(QStringLiteral("Texto"), QStringLiteral("segunda"));
        rs->update();
        QCOMPARE(rs->value(QStringLiteral("id")).toInt(), 3);
        QCOMPARE(rs->recordCount(), 3);
        // The saved row is appended and stays current: three rows, position 2.
        QCOMPARE(rs->position(), 2);
        // An autonumber never reuses a number.
        rs->deleteCurrent();
        rs->addNew();
        // Saving a new row with no value set still inserts it. Number 3 went with the deleted row,
        // so the new one gets 4.
        rs->update();
        QCOMPARE(rs->value(QStringLiteral("id")).toInt(), 4);
    }

    void deletionRepositions_data()
    {
        QTest::addColumn<int>("deleted");   // position of the deleted row among keys 1..3
        QTest::addColumn<int>("nextKey");   // key after moveNext; 0: past the end
        QTest::newRow("first") << 0 << 2;
        QTest::newRow("middle") << 1 << 3;
        QTest::newRow("last") << 2 << 0;
    }
    void deletionRepositions()
    {
        QFETCH(int, deleted);
        QFETCH(int, nextKey);
        createPeople();
        for (int i = 1; i <= 3; ++i)
            insertPerson(i, QStringLiteral("P%1").arg(i));
        auto rs = Recordset::open(people());
        rs->moveTo(deleted);
        rs->deleteCurrent();
        // Deleting leaves the set between rows: nothing is current until the next move, and a
        // second delete raises 3021 instead of taking the neighbouring row.
        QVERIFY(!rs->hasCurrent());
        QCOMPARE(errorOf([&] { rs->deleteCurrent(); }), 3021);
        QCOMPARE(rs->recordCount(), 2);
        QCOMPARE(storedCodes().size(), 2);
        // Moves to the row that followed the deleted one without skipping it: with position 0
        // deleted, keys 2 and 3 remain and the move lands on 2, not 3.
        rs->moveNext();
        if (nextKey == 0)
            QVERIFY(rs->isEOF());
        else
            QCOMPARE(rs->value(QStringLiteral("Codigo")).toInt(), nextKey);
    }

    void pendingRowRules()
    {
        createPeople();
        insertPerson(1, QStringLiteral("Ana"));
        insertPerson(2, QStringLiteral("Bia"));
        auto rs = Recordset::open(people());
        QCOMPARE(errorOf([&] { rs->value(QStringLiteral("NaoExiste")); }), 3265);

        // An open edit holds the row: a window sharing the set cannot move it away.
        rs->beginEdit();
        rs->setValue(QStringLiteral("Nome"), QStringLiteral("Ana Maria"));
        QCOMPARE(errorOf([&] { rs->moveNext(); }), 3219);
        QCOMPARE(errorOf([&] { rs->requery(); }), 3219);
        QCOMPARE(errorOf([&] { rs->addNew(); }), 3219);
        // Three refused calls must leave the typed value in place, still open for saving.
        QCOMPARE(rs->value(QStringLiteral("Nome")).toString(), QStringLiteral("Ana Maria"));
        rs->cancelUpdate();
        QCOMPARE(rs->value(QStringLiteral("Nome")).toString(), QStringLiteral("Ana"));

        // A dropped new row gives the row that was current before it back.
        rs->moveLast();
        rs->addNew();
        // A new row counts as current before it is saved, so its columns can be read; they are
        // invalid until set.
        QVERIFY(rs->hasCurrent());
        QVERIFY(!rs->value(QStringLiteral("Codigo")).isValid());
        QCOMPARE(errorOf([&] { rs->moveFirst(); }), 3219);
        rs->cancelUpdate();
        QCOMPARE(rs->value(QStringLiteral("Codigo")).toInt(), 2);
        QCOMPARE(rs->recordCount(), 2);

        // A set without a table is read-only.
        auto readOnly = Recordset::open({QStringLiteral("SELECT Codigo, Nome FROM Pessoa_Teste"), {}, {}, {}});
        // The refusal comes at the first setValue, before there is an edit that could not be
        // saved.
        QCOMPARE(errorOf([&] { readOnly->setValue(QStringLiteral("Nome"), QStringLiteral("x")); }), 3251);
        QCOMPARE(errorOf([&] { readOnly->deleteCurrent(); }), 3251);
    }

    void failedWritesKeepThePendingRow()
    {
        createPeople();
        insertPerson(1, QStringLiteral("Ana"));
        auto rs = Recordset::open(people());

        // A duplicate key: the new row stays open with its values, and saves once the conflict is gone.
        rs->addNew();
        rs->setValue(QStringLiteral("Codigo"), 1);
        rs->setValue(QStringLiteral("Nome"), QStringLiteral("Outra"));
        QVERIFY(errorOf([&] { rs->update(); }) != 0);
        // The failed insert must leave the mode at Add, so that the corrected save below inserts
        // again rather than updating some stored row.
        QCOMPARE(rs->editMode(), Recordset::EditMode::Add);
        QCOMPARE(rs->value(QStringLiteral("Nome")).toString(), QStringLiteral("Outra"));
        rs->setValue(QStringLiteral("Codigo"), 2);
        rs->update();
        QCOMPARE(storedCodes(), (QList<int>{1, 2}));

        // The row was deleted by another workstation meanwhile.
        rs->moveFirst();
        // No beginEdit here: setting a value opens the edit by itself, as the InProgress mode
        // below shows.
        rs->setValue(QStringLiteral("Nome"), QStringLiteral("Ana Paula"));
        Database::run(QStringLiteral("DELETE FROM Pessoa_Teste WHERE Codigo = 1"));
        // The save finds no row for key 1. It must report that, since an UPDATE that matches
        // nothing is no error in SQL.
        QCOMPARE(errorOf([&] { rs->update(); }), -2147217864);
        QCOMPARE(rs->editMode(), Recordset::EditMode::InProgress);
        rs->cancelUpdate();
        // Cancelling returns to the values the set read, though the stored row is gone; a delete
        // then fails for the same reason as the save.
        QCOMPARE(rs->value(QStringLiteral("Nome")).toString(), QStringLiteral("Ana"));
        QCOMPARE(errorOf([&] { rs->deleteCurrent(); }), -2147217864);
    }

    // Two workstations hold the same row; this one saves after the other. It sets every column, the ones it
    // did not change at their read values, as a record form does: only what it changed is written, found by
    // the key and the values it read, so a change to other columns merges and one to the same column is
    // refused, keeping what this workstation typed.
    void twoWorkstationsEditOneRow_data()
    {
        QTest::addColumn<int>("row");            // 1: every column filled; 2: Null but the key and Ativo
        QTest::addColumn<QString>("otherColumn");  // empty: the other workstation changes nothing
        QTest::addColumn<QVariant>("otherValue");
        QTest::addColumn<QString>("ownColumn");  // empty: this workstation changes nothing
        QTest::addColumn<QVariant>("ownValue");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QVariant>("storedOwn");  // the own column as stored at the end

        const QVariant anaB = QStringLiteral("Ana (B)");
        QTest::newRow("other column merges") << 1 << "Nome" << anaB << "Ativo" << QVariant(0) << false << QVariant(0);
        QTest::newRow("same column refused") << 1 << "Nome" << anaB << "Nome" << QVariant(QStringLiteral("Ana (A)")) << true << anaB;
        // With no own column the final check on storedOwn is skipped; what counts is that "Ana
        // (B)" survives although this workstation set Nome back to "Ana".
        QTest::newRow("nothing changed writes nothing") << 1 << "Nome" << anaB << "" << QVariant() << false << anaB;
        QTest::newRow("date matched as read") << 1 << "Nome" << anaB << "Nascimento" << QVariant(QDate(1981, 3, 1)) << false
                                              << QVariant(QDate(1981, 3, 1));
        const QDateTime later(QDate(2026, 12, 18), QTime(8, 0, 1));
        QTest::newRow("date and time matched as read") << 1 << "Nome" << anaB << "Chegada" << QVariant(later) << false
                                                       << QVariant(later);
        // The value read is 0.1 + 0.2, which is not exactly 0.3 as a double. Matching it by a
        // rounded text would miss the row and refuse a rightful save.
        QTest::newRow("fraction matched as read") << 1 << "Nome" << anaB << "Saldo" << QVariant(7.25) << false << QVariant(7.25);
        QTest::newRow("amount matched as read") << 1 << "Nome" << anaB << "Valor" << QVariant(10.5) << false << QVariant(10.5);
        // Nascimento was read as Null, and in SQL a comparison with = NULL matches no row, so the
        // condition needs a Null test.
        QTest::newRow("Null matched as Null") << 2 << "Ativo" << QVariant(1) << "Nascimento" << QVariant(QDate(2000, 1, 2))
                                              << false << QVariant(QDate(2000, 1, 2));
        // The form gives back an empty text for the Null Nome. Counted as a change, it would clash
        // with the "Bia" stored meanwhile.
        QTest::newRow("empty text over Null is no change") << 2 << "Nome" << QVariant(QStringLiteral("Bia")) << "Nome"
                                                           << QVariant(QString()) << false << QVariant(QStringLiteral("Bia"));
        QTest::newRow("same date refused") << 1 << "Nascimento" << QVariant(QDate(1970, 1, 1)) << "Nascimento"
                                           << QVariant(QDate(1981, 3, 1)) << true << QVariant(QDate(1970, 1, 1));
        QTest::newRow("Null filled meanwhile refused") << 2 << "Saldo" << QVariant(5.5) << "Saldo" << QVariant(6.5) << true
                                                       << QVariant(5.5);
    }
    void twoWorkstationsEditOneRow()
    {
        QFETCH(int, row);
        QFETCH(QString, otherColumn);
        QFETCH(QVariant, otherValue);
        QFETCH(QString, ownColumn);
        QFETCH(QVariant, ownValue);
        QFETCH(bool, refused);
        QFETCH(QVariant, storedOwn);
        createPeople();
        insertPerson(1, QStringLiteral("Ana"), 1, QDate(1980, 2, 29), QDateTime(QDate(2026, 12, 17), QTime(10, 30, 5)));
        Database::run(QStringLiteral("UPDATE Pessoa_Teste SET Saldo = ?, Valor = ? WHERE Codigo = 1"), {0.1 + 0.2, 1234.5678});
        Database::run(QStringLiteral("INSERT INTO Pessoa_Teste (Codigo, Ativo) VALUES (2, 0)"));

        auto rs = Recordset::open(people());
        // The set must read the row before the other workstation writes; otherwise it would hold
        // the new values and there would be no conflict to test.
        QVERIFY(rs->findKey(row));
        OtherWorkstation other;
        if (!otherColumn.isEmpty())
            other.exec(QStringLiteral("UPDATE Pessoa_Teste SET %1 = ? WHERE Codigo = ?").arg(otherColumn), {otherValue, row});

        // Starts at 1 to leave the key alone; field 1 is Nome, the one text column.
        for (int f = 1; f < rs->fieldCount(); ++f) {
            const QVariant read = rs->value(f);
            // A text box shows Null as an empty text, and gives that back.
            rs->setValue(rs->fieldName(f), Values::isNull(read) && f == 1 ? QVariant(QString()) : read);
        }
        // Comes after the loop, which would otherwise put the read value back over the change.
        if (!ownColumn.isEmpty())
            rs->setValue(ownColumn, ownValue);
        const int error = errorOf([&] { rs->update(); });

        auto stored = Recordset::open(people());
        QVERIFY(stored->findKey(row));
        // The other workstation's value must survive in both outcomes, merged or refused.
        if (!otherColumn.isEmpty())
            QCOMPARE(stored->value(otherColumn), otherValue);
        if (!ownColumn.isEmpty())
            QCOMPARE(stored->value(ownColumn), storedOwn);
        if (refused) {
            QCOMPARE(error, -2147217864);
            QCOMPARE(rs->editMode(), Recordset::EditMode::InProgress);
            QCOMPARE(rs->value(ownColumn), ownValue);
            // Dropped, the edit leaves the row as stored now, for the next edit to start from.
            rs->cancelUpdate();
            // No requery is made here: cancelling after a refusal is enough to show the other
            // workstation's value.
            QCOMPARE(rs->value(otherColumn), otherValue);
            return;
        }
        QCOMPARE(error, 0);
        QVERIFY(!rs->isPending());
        // The set shows the row as stored now, the other workstation's change included.
        for (int f = 0; f < rs->fieldCount(); ++f)
            QCOMPARE(rs->value(f), stored->value(f));
    }

    // A read error in the middle of the rows: the set reports it and never takes the rows read before it
    // for the whole table. On SQLite a damaged page; on PostgreSQL a value the server fails to compute.
    void readErrorInTheMiddleOfTheRows()
    {
        QFETCH_GLOBAL(QString, engine);
        createPeople();
        // Padding makes the table span many pages, so that a damaged one can lie among readable
        // rows. With "P3000 " in front it is 36 characters, within the 40 of the column.
        const QString filler(30, QLatin1Char('x'));
        // One transaction around the 3000 inserts spares a commit for each of them.
        Database::run(QStringLiteral("BEGIN"));
        for (int i = 1; i <= 3000; ++i)
            insertPerson(i, QStringLiteral("P%1 ").arg(i) + filler);
        Database::run(QStringLiteral("COMMIT"));

        RecordSource source = people();
        if (engine == QLatin1String("sqlite"))
            damageTablePage(QStringLiteral("Pessoa_Teste"));
        else
            source.sql = QStringLiteral("SELECT Codigo, CASE WHEN Codigo = 1530 THEN Nome || (1 / (Codigo - 1530)) ELSE Nome END AS Nome "
                                        "FROM Pessoa_Teste");

        int error = 0;
        std::shared_ptr<Recordset> rs;
        try {
            // errorOf is not used because the failure message needs the set: if the open wrongly
            // succeeds, it tells how many rows were taken as the whole table.
            rs = Recordset::open(source);
        } catch (const AppError &e) {
            error = e.number();
        }
        QVERIFY2(error != 0, rs ? qPrintable(QStringLiteral("%1 rows read as the whole table").arg(rs->recordCount())) : "");
        if (engine == QLatin1String("sqlite"))
            QCOMPARE(error, 11);  // "database disk image is malformed"
    }

    // A window and the search window hold one set; whichever closes first, the other goes on with it.
    void sharedOwnership_data()
    {
        QTest::addColumn<bool>("windowClosesFirst");
        QTest::newRow("window closes first") << true;
        QTest::newRow("search closes first") << false;
    }
    void sharedOwnership()
    {
        QFETCH(bool, windowClosesFirst);
        createPeople();
        for (int i = 1; i <= 3; ++i)
            insertPerson(i, QStringLiteral("P%1").arg(i));
        // A weak pointer observes the set without keeping it alive, so it can tell when the last
        // owner has let go.
        std::weak_ptr<Recordset> watch;
        auto *window = new DataControl;
        auto *search = new DataControl;
        {
            // The local pointer ends with this block; from then on the two controls are the set's
            // owners.
            auto rs = Recordset::open(people());
            watch = rs;
            window->setRecordset(rs);
            search->setRecordset(window->recordset());
        }
        QSignalSpy windowMoves(window, &DataControl::moveComplete);
        search->recordset()->moveNext();
        // The move was made through the search control, yet the window signals it and shows key 2:
        // they share one current row, not two copies.
        QCOMPARE(windowMoves.count(), 1);
        QCOMPARE(window->recordset()->value(QStringLiteral("Codigo")).toInt(), 2);

        DataControl *first = windowClosesFirst ? window : search;
        DataControl *second = windowClosesFirst ? search : window;
        delete first;
        QVERIFY(!watch.expired());
        second->recordset()->moveLast();
        QCOMPARE(second->recordset()->value(QStringLiteral("Codigo")).toInt(), 3);
        // The remaining control must still be able to write to the database, not just move: key 3
        // is deleted from the table.
        second->recordset()->deleteCurrent();
        QCOMPARE(storedCodes(), (QList<int>{1, 2}));
        delete second;
        // With both controls gone the set must be freed; a leftover owner would keep it alive.
        QVERIFY(watch.expired());
    }
};

TALVORA_TEST_MAIN(TestRecordset)
#include "tst_recordset.moc"
