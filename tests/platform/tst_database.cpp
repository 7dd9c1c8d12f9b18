#include "platform/apperror.h"
#include "platform/connectionstring.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/sqldialect.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QRegularExpression>
#include <QSqlError>

using namespace talvora;
using namespace talvora::test;

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngines(); }
    void init() { TALVORA_FRESH_DATABASE(); }

    // Bound values come back as they went in, whatever the engine stores: dates as dates, truth values
    // as 0 and 1, quotes and wildcards as plain characters.
    void boundValuesComeBackUnchanged_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("column");
        const QDateTime moment(QDate(2026, 12, 17), QTime(23, 59, 58));
        QTest::newRow("date and time") << QVariant(moment) << QVariant(moment) << "quando";
        QTest::newRow("date and time at midnight") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(0, 0)))
                                                   << QVariant(QDateTime(QDate(2026, 1, 2), QTime(0, 0))) << "quando";
        QTest::newRow("date") << QVariant(QDate(1999, 2, 28)) << QVariant(QDate(1999, 2, 28)) << "dia";
        QTest::newRow("truth value") << QVariant(true) << QVariant(1) << "numero";
        QTest::newRow("quotes and wildcards") << QVariant(QStringLiteral("d'Ávila 100% _x_ \"a\"; --"))
                                              << QVariant(QStringLiteral("d'Ávila 100% _x_ \"a\"; --")) << "nome";
        QTest::newRow("null") << QVariant() << QVariant() << "nome";
        QTest::newRow("decimal") << QVariant(1234.56) << QVariant(1234.56) << "valor";
    }
    void boundValuesComeBackUnchanged()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QFETCH(QString, column);
        const SqlDialect d(Database::engine());
        Database::run(QStringLiteral("CREATE TABLE Valores (id %1, nome %2, numero %3, valor %4, quando %5, dia %6)")
                          .arg(d.autoNumberKey(), d.typeName(ColumnType::Text, 60), d.typeName(ColumnType::Integer),
                               d.typeName(ColumnType::Double), d.typeName(ColumnType::DateTime),
                               d.typeName(ColumnType::Date)));
        Database::run(QStringLiteral("INSERT INTO Valores (%1) VALUES (?)").arg(column), {value});
        QSqlQuery q = Database::run(QStringLiteral("SELECT %1 FROM Valores").arg(column));
        QVERIFY(q.next());
        const QVariant read = Database::readValue(q, 0);
        if (!expected.isValid()) {
            QVERIFY(!read.isValid());
            return;
        }
        QCOMPARE(read.typeId() == QMetaType::QDate || read.typeId() == QMetaType::QDateTime,
                 expected.typeId() == QMetaType::QDate || expected.typeId() == QMetaType::QDateTime);
        if (expected.typeId() == QMetaType::QDateTime)
            QCOMPARE(read.toDateTime(), expected.toDateTime());
        else if (expected.typeId() == QMetaType::QDate)
            QCOMPARE(read.toDate(), expected.toDate());
        else if (expected.typeId() == QMetaType::Double)
            QCOMPARE(read.toDouble(), expected.toDouble());
        else
            QCOMPARE(read.toString(), expected.toString());
    }

    void autoNumberNeverReusesANumber()
    {
        const SqlDialect d(Database::engine());
        Database::run(QStringLiteral("CREATE TABLE Numeros (id %1, nome %2)").arg(d.autoNumberKey(), d.typeName(ColumnType::Text, 10)));
        Database::run(QStringLiteral("INSERT INTO Numeros (id, nome) VALUES (?, ?)"), {7, QStringLiteral("semeado")});
        if (const QString reset = d.resetAutoNumber(QStringLiteral("Numeros"), QStringLiteral("id")); !reset.isEmpty())
            Database::run(reset);
        Database::run(QStringLiteral("INSERT INTO Numeros (nome) VALUES (?)"), {QStringLiteral("a")});
        Database::run(QStringLiteral("DELETE FROM Numeros WHERE id = 8"));
        Database::run(QStringLiteral("INSERT INTO Numeros (nome) VALUES (?)"), {QStringLiteral("b")});
        QSqlQuery q = Database::run(QStringLiteral("SELECT id FROM Numeros ORDER BY id"));
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        QCOMPARE(ids, (QList<int>{7, 9}));
    }

    void widthChangeAndTables()
    {
        const SqlDialect d(Database::engine());
        Database::run(QStringLiteral("CREATE TABLE Cadastro_Medicos (CodMedico INTEGER PRIMARY KEY, CRM %1)")
                          .arg(d.typeName(ColumnType::Text, 5)));
        if (const QString change = d.changeColumnType(QStringLiteral("Cadastro_Medicos"), QStringLiteral("CRM"),
                                                      ColumnType::Text, 15);
            !change.isEmpty())
            Database::run(change);
        Database::run(d.addColumn(QStringLiteral("Cadastro_Medicos"), QStringLiteral("cpf_medico"), ColumnType::Text, 14));
        Database::run(QStringLiteral("INSERT INTO Cadastro_Medicos (CodMedico, CRM, cpf_medico) VALUES (?, ?, ?)"),
                      {1, QStringLiteral("123456789012345"), QStringLiteral("123.456.789-01")});
        QSqlDatabase db = Database::connection();
        const QStringList tables = d.tables(db);
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables.first().toLower(), QStringLiteral("cadastro_medicos"));
    }

    void failuresCarryTheDatabaseNumberAndText()
    {
        try {
            Database::run(QStringLiteral("SELECT * FROM Tabela_Que_Nao_Existe"));
            QFAIL("no error");
        } catch (const AppError &e) {
            QVERIFY(e.number() != 0);
            QVERIFY(e.description().contains(QStringLiteral("Tabela_Que_Nao_Existe"), Qt::CaseInsensitive));
            // The number is shown on its own line by the data-error message: the text does not repeat it.
            QVERIFY2(!e.description().contains(QRegularExpression(QStringLiteral("\\([0-9A-Z]{5}\\)$"))),
                     qPrintable(e.description()));
        }
    }
};

TALVORA_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
