// A set of a wide table that holds its list columns for every row and reads the others of the current row
// by its key: what it reads, when, and that a save writes both parts or neither.

#include "common/recordset.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/sqldialect.h"
#include "support/faults.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

using namespace talvora;
using namespace talvora::test;

namespace {

void createDocuments()
{
    const SqlDialect d(Database::engine());
    Database::run(QStringLiteral("CREATE TABLE Documento_Teste (id %1, Nome %2, Emissao %3, Obs %4, Pago %3, Valor %5)")
                      .arg(d.autoNumberKey(), d.typeName(ColumnType::Text, 40), d.typeName(ColumnType::Date),
                           d.typeName(ColumnType::Text, 10), d.typeName(ColumnType::Double)));
}

int insertDocument(const QString &nome, const QVariant &emissao, const QVariant &obs, const QVariant &valor = QVariant())
{
    const QString returning = Database::engine() == Engine::PostgreSQL ? QStringLiteral(" RETURNING id") : QString();
    QSqlQuery q = Database::run(QStringLiteral("INSERT INTO Documento_Teste (Nome, Emissao, Obs, Valor) VALUES (?, ?, ?, ?)")
                                    + returning,
                                {nome, emissao, obs, valor});
    if (Database::engine() == Engine::PostgreSQL) {
        q.next();
        return q.value(0).toInt();
    }
    return q.lastInsertId().toInt();
}

const QStringList Detail{QStringLiteral("Obs"), QStringLiteral("Pago"), QStringLiteral("Valor")};

std::shared_ptr<Recordset> openDocuments()
{
    auto rs = Recordset::createWithDetail({QStringLiteral("SELECT id, Nome, Emissao FROM Documento_Teste "
                                                          "ORDER BY Emissao NULLS FIRST, id"),
                                           {}, QStringLiteral("Documento_Teste"), {QStringLiteral("id")}},
                                          Detail);
    rs->requery();
    return rs;
}

QVariant stored(int id, const QString &column)
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT %1 FROM Documento_Teste WHERE id = ?").arg(column), {id});
    return q.next() ? Database::readValue(q, 0) : QVariant();
}

// The database refuses the text "RECUSADO" in Obs, on insertion and on update.
void refuseObs()
{
    if (Database::engine() == Engine::PostgreSQL) {
        Database::run(QStringLiteral("CREATE FUNCTION recusa_obs() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                     "IF NEW.obs = 'RECUSADO' THEN RAISE EXCEPTION 'obs recusada'; END IF; "
                                     "RETURN NEW; END $$"));
        Database::run(QStringLiteral("CREATE TRIGGER recusa_obs BEFORE INSERT OR UPDATE ON Documento_Teste "
                                     "FOR EACH ROW EXECUTE FUNCTION recusa_obs()"));
    } else {
        for (const char *event : {"INSERT", "UPDATE"})
            Database::run(QStringLiteral("CREATE TRIGGER recusa_obs_%1 BEFORE %1 ON Documento_Teste WHEN NEW.Obs = 'RECUSADO' "
                                         "BEGIN SELECT RAISE(ABORT, 'obs recusada'); END")
                              .arg(QString::fromLatin1(event)));
    }
}

} // namespace

class TestRecordsetDetail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
        createDocuments();
    }

    // The rows hold the list alone, ordered with the undated first on both engines; the detail of the row
    // moved to comes by name, typed as the list's own values are.
    void rowsHoldTheListAndTheCurrentRowItsDetail()
    {
        const int b = insertDocument(QStringLiteral("B"), QDate(2024, 5, 2), QStringLiteral("OBS B"), 10.5);
        const int a = insertDocument(QStringLiteral("A"), QDate(2024, 5, 1), QVariant());
        const int c = insertDocument(QStringLiteral("C"), QVariant(), QStringLiteral("OBS C"));
        const auto rs = openDocuments();
        QCOMPARE(rs->fieldCount(), 3);
        QCOMPARE(rs->fieldIndex(QStringLiteral("Obs")), -1);
        QCOMPARE(rs->recordCount(), 3);
        QCOMPARE(rs->valueAt(0, 0).toInt(), c);
        QCOMPARE(rs->valueAt(1, 0).toInt(), a);
        QCOMPARE(rs->valueAt(2, 0).toInt(), b);
        QCOMPARE(rs->value(QStringLiteral("obs")).toString(), QStringLiteral("OBS C"));
        rs->moveNext();
        QVERIFY(!rs->value(QStringLiteral("Obs")).isValid());
        rs->moveNext();
        QCOMPARE(rs->value(QStringLiteral("Obs")).toString(), QStringLiteral("OBS B"));
        QCOMPARE(rs->value(QStringLiteral("Valor")).toDouble(), 10.5);
        QCOMPARE(rs->value(QStringLiteral("Emissao")).toDate(), QDate(2024, 5, 2));
        // A column neither part names is not in the set.
        bool refused = false;
        try {
            rs->value(QStringLiteral("Inexistente"));
        } catch (const AppError &e) {
            refused = e.number() == 3265;
        }
        QVERIFY(refused);
        // Past the end there is no current row to read a detail of.
        rs->moveNext();
        refused = false;
        try {
            rs->value(QStringLiteral("Obs"));
        } catch (const AppError &e) {
            refused = e.number() == 3021;
        }
        QVERIFY(refused);
    }

    // Read once per row, and again after the rows were read again (another workstation changed it).
    void theDetailIsReadAgainAfterARequery()
    {
        const int a = insertDocument(QStringLiteral("A"), QDate(2024, 5, 1), QStringLiteral("ANTES"));
        const auto rs = openDocuments();
        QCOMPARE(rs->value(QStringLiteral("Obs")).toString(), QStringLiteral("ANTES"));
        Database::run(QStringLiteral("UPDATE Documento_Teste SET Obs = 'DEPOIS' WHERE id = ?"), {a});
        QCOMPARE(rs->value(QStringLiteral("Obs")).toString(), QStringLiteral("ANTES"));
        rs->requery();
        QCOMPARE(rs->value(QStringLiteral("Obs")).toString(), QStringLiteral("DEPOIS"));
    }

    // An edit of both parts reaches the database in one update; the set shows the values written.
    void anEditWritesTheListAndTheDetail()
    {
        const int a = insertDocument(QStringLiteral("A"), QDate(2024, 5, 1), QStringLiteral("VELHA"), 1.0);
        insertDocument(QStringLiteral("B"), QDate(2024, 5, 2), QStringLiteral("OUTRA"));
        const auto rs = openDocuments();
        rs->setValue(QStringLiteral("Obs"), QStringLiteral("NOVA"));
        QCOMPARE(rs->value(QStringLiteral("Obs")).toString(), QStringLiteral("NOVA"));
        QCOMPARE(rs->value(QStringLiteral("Valor")).toDouble(), 1.0);
        rs->setValue(QStringLiteral("Nome"), QStringLiteral("AA"));
        rs->setValue(QStringLiteral("Pago"), QDate(2024, 6, 1));
        rs->update();
        QVERIFY(!rs->isPending());
        QCOMPARE(stored(a, QStringLiteral("Obs")).toString(), QStringLiteral("NOVA"));
        QCOMPARE(stored(a, QStringLiteral("Nome")).toString(), QStringLiteral("AA"));
        QCOMPARE(stored(a, QStringLiteral("Pago")).toDate(), QDate(2024, 6, 1));
        QCOMPARE(stored(a, QStringLiteral("Valor")).toDouble(), 1.0);
        QCOMPARE(rs->value(QStringLiteral("Nome")).toString(), QStringLiteral("AA"));
        QCOMPARE(rs->value(QStringLiteral("Obs")).toString(), QStringLiteral("NOVA"));
        // An edit of the detail alone.
        rs->setValue(QStringLiteral("Obs"), QVariant());
        rs->update();
        QVERIFY(!stored(a, QStringLiteral("Obs")).isValid());
        QCOMPARE(stored(a, QStringLiteral("Nome")).toString(), QStringLiteral("AA"));
    }

    // Two workstations on one certificate: a change to other detail columns is kept, a change to the same
    // column refuses the save with the typed value kept, as for the list's columns.
    void anEditOfTheDetailDoesNotOverwriteAnotherWorkstation()
    {
        const int a = insertDocument(QStringLiteral("A"), QDate(2024, 5, 1), QStringLiteral("VELHA"), 1.0);
        const auto rs = openDocuments();
        QCOMPARE(rs->value(QStringLiteral("Obs")).toString(), QStringLiteral("VELHA"));
        OtherWorkstation other;
        other.exec(QStringLiteral("UPDATE Documento_Teste SET Valor = ? WHERE id = ?"), {2.5, a});
        rs->setValue(QStringLiteral("Obs"), QStringLiteral("MINHA"));
        rs->update();
        QCOMPARE(stored(a, QStringLiteral("Obs")).toString(), QStringLiteral("MINHA"));
        QCOMPARE(stored(a, QStringLiteral("Valor")).toDouble(), 2.5);

        QCOMPARE(rs->value(QStringLiteral("Obs")).toString(), QStringLiteral("MINHA"));
        other.exec(QStringLiteral("UPDATE Documento_Teste SET Obs = ? WHERE id = ?"), {QStringLiteral("DELA"), a});
        rs->setValue(QStringLiteral("Obs"), QStringLiteral("OUTRA"));
        try {
            rs->update();
            QFAIL("the save overwrote another workstation's change");
        } catch (const AppError &e) {
            QCOMPARE(e.number(), -2147217864);
        }
        QVERIFY(rs->isPending());
        QCOMPARE(rs->value(QStringLiteral("Obs")).toString(), QStringLiteral("OUTRA"));
        QCOMPARE(stored(a, QStringLiteral("Obs")).toString(), QStringLiteral("DELA"));
    }

    // A new row starts with an empty detail and is written whole, its number coming back.
    void aNewRowIsWrittenWithItsDetail()
    {
        insertDocument(QStringLiteral("A"), QDate(2024, 5, 1), QStringLiteral("DE A"));
        const auto rs = openDocuments();
        QCOMPARE(rs->value(QStringLiteral("Obs")).toString(), QStringLiteral("DE A"));
        rs->addNew();
        QVERIFY(!rs->value(QStringLiteral("Obs")).isValid());
        rs->setValue(QStringLiteral("Nome"), QStringLiteral("NOVO"));
        rs->setValue(QStringLiteral("Obs"), QStringLiteral("DO NOVO"));
        rs->update();
        QCOMPARE(rs->recordCount(), 2);
        const int id = rs->value(QStringLiteral("id")).toInt();
        QVERIFY(id > 0);
        QCOMPARE(stored(id, QStringLiteral("Obs")).toString(), QStringLiteral("DO NOVO"));
        QCOMPARE(rs->value(QStringLiteral("Obs")).toString(), QStringLiteral("DO NOVO"));
        // A cancelled edit leaves nothing pending for the next one.
        rs->setValue(QStringLiteral("Obs"), QStringLiteral("ESQUECIDA"));
        rs->cancelUpdate();
        QCOMPARE(rs->value(QStringLiteral("Obs")).toString(), QStringLiteral("DO NOVO"));
        rs->setValue(QStringLiteral("Nome"), QStringLiteral("OUTRO"));
        rs->update();
        QCOMPARE(stored(id, QStringLiteral("Obs")).toString(), QStringLiteral("DO NOVO"));
    }

    // A refused detail leaves the row as stored, in the database and in the set, and the pending row with
    // its values to be corrected and saved again.
    void aRefusedDetailWritesNothing_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("edit") << false;
        QTest::newRow("new row") << true;
    }
    void aRefusedDetailWritesNothing()
    {
        QFETCH(bool, adding);
        const int a = insertDocument(QStringLiteral("A"), QDate(2024, 5, 1), QStringLiteral("VELHA"));
        refuseObs();
        const auto rs = openDocuments();
        if (adding)
            rs->addNew();
        rs->setValue(QStringLiteral("Nome"), QStringLiteral("MUDOU"));
        rs->setValue(QStringLiteral("Obs"), QStringLiteral("RECUSADO"));
        bool refused = false;
        try {
            rs->update();
        } catch (const AppError &) {
            refused = true;
        }
        QVERIFY(refused);
        QVERIFY(rs->isPending());
        QCOMPARE(rs->editMode(), adding ? Recordset::EditMode::Add : Recordset::EditMode::InProgress);
        QCOMPARE(rs->value(QStringLiteral("Nome")).toString(), QStringLiteral("MUDOU"));
        QCOMPARE(rs->recordCount(), 1);
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT id FROM Documento_Teste")), QList<int>{a});
        QCOMPARE(stored(a, QStringLiteral("Nome")).toString(), QStringLiteral("A"));
        QCOMPARE(stored(a, QStringLiteral("Obs")).toString(), QStringLiteral("VELHA"));
        // Corrected, it saves.
        rs->setValue(QStringLiteral("Obs"), QStringLiteral("CERTA"));
        rs->update();
        QVERIFY(!rs->isPending());
        QCOMPARE(rs->recordCount(), adding ? 2 : 1);
        const int id = rs->value(QStringLiteral("id")).toInt();
        QCOMPARE(stored(id, QStringLiteral("Obs")).toString(), QStringLiteral("CERTA"));
        QCOMPARE(stored(id, QStringLiteral("Nome")).toString(), QStringLiteral("MUDOU"));
    }

    // A row deleted by another workstation shows an empty detail instead of the previous row's.
    void aVanishedRowHasAnEmptyDetail()
    {
        insertDocument(QStringLiteral("A"), QDate(2024, 5, 1), QStringLiteral("DE A"));
        const int b = insertDocument(QStringLiteral("B"), QDate(2024, 5, 2), QStringLiteral("DE B"));
        const auto rs = openDocuments();
        QCOMPARE(rs->value(QStringLiteral("Obs")).toString(), QStringLiteral("DE A"));
        Database::run(QStringLiteral("DELETE FROM Documento_Teste WHERE id = ?"), {b});
        rs->moveNext();
        QVERIFY(!rs->value(QStringLiteral("Obs")).isValid());
    }
};

TALVORA_TEST_MAIN(TestRecordsetDetail)
#include "tst_recordsetdetail.moc"
