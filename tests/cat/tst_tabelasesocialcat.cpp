/*
 * Checks that the lookup lists of the work accident record are read in code order from their
 * database tables, and that a stored code finds its position in such a list. Each test starts from
 * a fresh database, creates the tables it needs and compares the "code - description" lines of
 * LeTabelaESocial with what the tables hold. Tests that alter one table pick it by position in
 * TabelasESocial, so they depend on that order: positions 1, 2 and 3 must stay tables 13, 14 and
 * 17.
 */
#include "cat/listascat.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QSqlQuery>
#include <algorithm>

using namespace talvora;
using namespace talvora::AcidenteTrabalho;
using namespace talvora::test;

namespace {

// Creating a table also leaves rows in it: readsEachTableInCodeOrder inserts none and still
// requires each list to have lines.
void createLookupTables()
{
    for (const TabelaESocial &t : TabelasESocial)
        Schema::createTable(*Schema::table(QString::fromLatin1(t.tabela)));
}

} // namespace

// The lookup lists read from the database, on each engine.
class TestTabelasESocialCAT : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
    }

    void readsEachTableInCodeOrder()
    {
        createLookupTables();
        for (const TabelaESocial &t : TabelasESocial) {
            QStringList esperados;
            QSqlQuery q = Database::run(QStringLiteral("SELECT codigo, descricao FROM %1").arg(QString::fromLatin1(t.tabela)));
            QList<std::pair<QString, QString>> linhas;
            while (Database::next(q))
                linhas.append({Database::readValue(q, 0).toString(), Database::readValue(q, 1).toString()});
            // Sorted here and not by ORDER BY, so the expected order does not depend on the
            // collation of the engine. Pairs compare by code first, then by description.
            std::sort(linhas.begin(), linhas.end());
            for (const auto &[codigo, descricao] : linhas)
                esperados << codigo + QStringLiteral(" - ") + descricao;
            // Without this check two empty lists would compare equal and the test would prove
            // nothing.
            QVERIFY2(!esperados.isEmpty(), t.tabela);
            QCOMPARE(LeTabelaESocial(t), esperados);
        }
        QVERIFY(MessageBoxes::shown().isEmpty());
    }

    void nullColumnsGiveEmptyTexts()
    {
        createLookupTables();
        // The rows that came with the table go first, so the two inserted below are the whole list
        // and their positions are known.
        Database::run(QStringLiteral("DELETE FROM ESocial_Tabela13_PartesCorpo"));
        Fixture::insertRow(QStringLiteral("ESocial_Tabela13_PartesCorpo"),
                           {{QStringLiteral("codigo"), QStringLiteral("753030000")}, {QStringLiteral("descricao"), QVariant()}});
        Fixture::insertRow(QStringLiteral("ESocial_Tabela13_PartesCorpo"),
                           {{QStringLiteral("codigo"), QStringLiteral("")}, {QStringLiteral("descricao"), QStringLiteral("SEM CODIGO")}});
        const QStringList itens = LeTabelaESocial(TabelasESocial.at(1));
        QCOMPARE(itens, (QStringList{QStringLiteral(" - SEM CODIGO"), QStringLiteral("753030000 - ")}));
        // A null text finds the row whose code is empty. That row is at 0 because an empty code
        // sorts before "753030000".
        QCOMPARE(SelecionaComboPorCodigo(itens, QString()), 0);
        QCOMPARE(SelecionaComboPorCodigo(itens, QStringLiteral("753030000")), 1);
    }

    // A database where a code table keeps its codes as numbers: 1.0 must still find the stored code "1".
    void numericCodesReadAsWholeNumbers()
    {
        // Made by hand instead of through createLookupTables, because codigo must be a
        // floating-point column here.
        Database::run(QStringLiteral("CREATE TABLE ESocial_Tabela14_AgentesCausadores (codigo %1, descricao %2)")
                          .arg(Database::engine() == Engine::PostgreSQL ? QStringLiteral("double precision") : QStringLiteral("REAL"),
                               Database::engine() == Engine::PostgreSQL ? QStringLiteral("varchar(60)") : QStringLiteral("TEXT")));
        // Code 2 is stored before code 1, so a list left in insertion order would fail.
        Database::run(QStringLiteral("INSERT INTO ESocial_Tabela14_AgentesCausadores (codigo, descricao) VALUES (?, ?)"),
                      {2.0, QStringLiteral("MAQUINA")});
        Database::run(QStringLiteral("INSERT INTO ESocial_Tabela14_AgentesCausadores (codigo, descricao) VALUES (?, ?)"),
                      {1.0, QStringLiteral("ESCADA")});
        const QStringList itens = LeTabelaESocial(TabelasESocial.at(2));
        QCOMPARE(itens, (QStringList{QStringLiteral("1 - ESCADA"), QStringLiteral("2 - MAQUINA")}));
        QCOMPARE(SelecionaComboPorCodigo(itens, QStringLiteral("1")), 0);
    }

    void missingTableGivesAnEmptyListSilently()
    {
        createLookupTables();
        Database::run(QStringLiteral("DROP TABLE ESocial_Tabela17_NaturezaLesao"));
        QVERIFY(LeTabelaESocial(TabelasESocial.at(3)).isEmpty());
        // One missing table must not stop the others from being read.
        QVERIFY(!LeTabelaESocial(TabelasESocial.at(0)).isEmpty());
        QVERIFY(MessageBoxes::shown().isEmpty());
    }
};

TALVORA_TEST_MAIN(TestTabelasESocialCAT)
#include "tst_tabelasesocialcat.moc"
