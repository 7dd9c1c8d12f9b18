/*
 * Tests SchemaUpgrade::executa on old databases built by SQL, on each engine that TestDb supplies.
 * buildOldDatabase takes today's Schema definition and removes or narrows what later steps bring,
 * a test runs the upgrade, and the report, a catalogue snapshot and verifyEqualsTheDefinition show
 * the result. The failure tests check that a refused step leaves structure and stored version as
 * they were, and that a later run finishes the work. addedBySteps and the expected step lists have
 * to agree with the steps of the upgrade itself.
 */
#include "foundation/databasecreation.h"
#include "foundation/operatorpassword.h"
#include "foundation/schemadefinition.h"
#include "foundation/schemaupgrade.h"
#include "platform/database.h"
#include "platform/sqldialect.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QRegularExpression>
#include <QSqlQuery>

using namespace talvora;
using namespace talvora::test;

namespace {

bool isPostgres()
{
    return Database::engine() == Engine::PostgreSQL;
}

// The columns that each upgrade step adds, by the version of the step.
struct Added
{
    int step;
    const char *table;
    QStringList columns;
};
const QList<Added> &addedBySteps()
{
    // A step carries the version of the database it starts from, so the columns beside 10 are
    // still absent at version 10. A column added by a step but left out of this list would already
    // stand in the old database, and the step would not be put to the test for it.
    static const QList<Added> all{
        {10, "ASO", {"med_coordenador", "med_coordenador_crm"}},
        {10, "Cadastro", {"med_coordenador"}},
        {10, "Cadastro_Medicos", {"coordenador"}},
        {14, "ASO", {"Resultado_Branco", "riscos_detalhe"}},
        {14, "Utilitarios", {"VersaoDB"}},
        {15,
         "ASO",
         {"peso", "altura", "PA", "FC", "historia_ocupacional", "segmento_cefalico", "pulmao", "coracao", "abdomen",
          "coluna", "MMSS", "MMII", "equilibrio", "tremor", "circulatorio", "conclusao"}},
        {16, "ASO", {"exame_branco"}},
        {162, "ASO", {"desc_fisicos", "desc_quimicos", "desc_biologicos", "desc_ergonomicos", "desc_acidentes", "empresa_cnpj"}},
        {164, "Cadastro_Medicos", {"cpf_medico"}},
        {165, "Utilitarios", {"background"}},
        {166, "ASO", {"protocolo_esocial", "data_geracao_esocial"}},
        {167, "Cadastro_Empresas", {"certificado_arquivo", "certificado_senha"}},
        {168, "Cadastro_Empresas", {"certificado_ambiente"}},
        {169, "Utilitarios", {"config_inicial_concluida"}},
    };
    return all;
}

struct Fixture
{
    // The tests fill this struct by position, as in Fixture{161, false, true, {}, {}}, so the
    // order of the members matters and a new one belongs at the end.
    int version = 0;
    bool firstForm = false;      // a settings table of seven columns without VersaoDB
    // The settings row exists but holds no version. It has no effect together with firstForm,
    // whose insert does not name VersaoDB.
    bool nullVersion = false;
    QStringList missingTables;   // old tables left out
    QStringList alreadyAdded;    // "Table.column" of a later step already present (a half-applied step)
};

// An old database built by SQL: the tables that the steps touch, shaped as they stood at `version`.
void buildOldDatabase(const Fixture &f)
{
    // Tables start as copies of the current definition and lose the columns that the steps from
    // f.version onward add. A column of the definition that neither a step nor a rule below
    // mentions is thus present at every version.
    const Engine engine = Database::engine();
    for (const char *name : {"Utilitarios", "Operador", "ASO", "Cadastro", "Cadastro_Medicos", "Cadastro_Empresas"}) {
        const QString tableName = QString::fromLatin1(name);
        if (f.missingTables.contains(tableName))
            continue;
        Schema::TableDef table = *Schema::table(tableName);
        QStringList drop;
        // At version 162, ASO loses the columns of steps 162 and 166 and keeps exame_branco of
        // step 16. The comparison includes f.version itself because that step has not run yet.
        // Entries in alreadyAdded must use the spelling of the list above, since contains()
        // compares case.
        for (const Added &a : addedBySteps())
            if (a.step >= f.version && tableName == QLatin1String(a.table))
                for (const QString &c : a.columns)
                    if (!f.alreadyAdded.contains(tableName + QLatin1Char('.') + c))
                        drop << c.toLower();
        if (tableName == QLatin1String("Utilitarios")) {
            drop << QStringLiteral("data_aceite_termos");  // no step adds it
            if (f.firstForm)
                drop << QStringLiteral("versaodb");
            else
                drop.removeAll(QStringLiteral("versaodb"));  // a stored version needs its column
            // Two columns that the definition does not have: the upgrade must work with them
            // present, and verifyEqualsTheDefinition looks only for defined columns, so they do
            // not disturb it.
            table.columns.append(Schema::ColumnDef{QStringLiteral("impressora"), ColumnType::Text, 100, Schema::KeyKind::None, false, {}});
            table.columns.append(Schema::ColumnDef{QStringLiteral("Empresa"), ColumnType::Integer, 0, Schema::KeyKind::None, false, {}});
        }
        QList<Schema::ColumnDef> kept;
        // Taken by value so that the widths can be changed for this fixture alone.
        for (Schema::ColumnDef c : table.columns) {
            if (drop.contains(c.name.toLower()))
                continue;
            const QString key = tableName + QLatin1Char('.') + c.name;
            // Step 161 widens this column from 10 to 15, so a database at 161 still has the narrow
            // one.
            if (key == QLatin1String("Cadastro_Medicos.CRM") && f.version <= 161)
                c.width = 10;
            // The column itself arrives with step 162, so at 162 and below it has already been
            // dropped unless alreadyAdded names it; the narrow width counts at 163.
            if (key == QLatin1String("ASO.empresa_cnpj") && f.version <= 163)
                c.width = 15;
            if (key == QLatin1String("ASO.funcao") && f.version <= 163)
                c.width = 50;
            // Narrow at every version, so each fixture with an operator table needs this column
            // widened to reach the definition.
            if (key == QLatin1String("Operador.Senha"))
                c.width = 6;
            kept << c;
        }
        table.columns = kept;
        Database::run(Schema::createTableStatement(table, engine));
    }
    // At version 16 and below the table is left out, and the upgrade has to create and fill it:
    // verifyEqualsTheDefinition asks for six rows.
    if (f.version > 16) {
        Database::run(Schema::createTableStatement(*Schema::table(QStringLiteral("ASO_Tipos")), engine));
        for (const QVariantList &row : Schema::referenceRows(QStringLiteral("ASO_Tipos")))
            Database::run(QStringLiteral("INSERT INTO ASO_Tipos (id, exame) VALUES (?, ?)"), row);
    }
    if (f.firstForm)
        Database::run(QStringLiteral("INSERT INTO Utilitarios (logomarca, ferramentas) VALUES (?, ?)"), {QStringLiteral("c:\\logo.jpg"), 0});
    else
        Database::run(QStringLiteral("INSERT INTO Utilitarios (VersaoDB, ferramentas) VALUES (?, ?)"),
                      {f.nullVersion ? QVariant() : QVariant(f.version), 0});
    if (!f.missingTables.contains(QStringLiteral("Operador")))
        Database::run(QStringLiteral("INSERT INTO Operador (CodOperador, nome, Senha) VALUES (1, 'ADMINISTRADOR', 'abc')"));
    // The CRM has ten characters and fills the old width completely, so the widening runs over a
    // value of full length.
    if (!f.missingTables.contains(QStringLiteral("Cadastro_Medicos")))
        Database::run(QStringLiteral("INSERT INTO Cadastro_Medicos (CodMedico, nome, CRM) VALUES (1, 'DR. A', '1234567890')"));
}

// Every column of every table with the type the database's catalogue gives it.
QStringList snapshot()
{
    // Lines look like "cadastro_medicos.crm character varying 10". A type without a length ends in
    // a space, as in "integer ", and verifyEqualsTheDefinition relies on that. Only structure is
    // recorded, not rows, which is why tests check the stored version separately.
    QStringList lines;
    QSqlDatabase db = Database::connection();
    for (const QString &table : SqlDialect(Database::engine()).tables(db)) {
        // The SQLite query selects NULL as a third column so that both engines return the same
        // shape and one loop reads either.
        QSqlQuery q = isPostgres()
                          ? Database::run(QStringLiteral("SELECT column_name, data_type, character_maximum_length "
                                                         "FROM information_schema.columns "
                                                         "WHERE table_schema = current_schema() AND table_name = ? "
                                                         "ORDER BY ordinal_position"),
                                          {table.toLower()})
                          : Database::run(QStringLiteral("SELECT name, type, NULL FROM pragma_table_info(?)"), {table});
        while (q.next())
            lines << QStringLiteral("%1.%2 %3 %4").arg(table.toLower(), q.value(0).toString().toLower(), q.value(1).toString(),
                                                     q.value(2).isNull() ? QString() : q.value(2).toString());
    }
    return lines;
}

int settingsVersion()
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT VersaoDB FROM Utilitarios"));
    // Gives -1 when there is no settings row, but 0 when the row holds a null, since toInt() turns
    // null into 0.
    return q.next() ? q.value(0).toInt() : -1;
}

int postgresWidth(const QString &table, const QString &column)
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT character_maximum_length FROM information_schema.columns "
                                               "WHERE table_schema = current_schema() AND table_name = ? AND column_name = ?"),
                                {table.toLower(), column.toLower()});
    // Here -1 means that no such column was found; a column without a declared length gives 0.
    return q.next() ? q.value(0).toInt() : -1;
}

bool hasColumn(const QString &table, const QString &column)
{
    // Case is ignored because PostgreSQL reports names in lower case while the tests use the
    // spelling of the definition.
    for (const QString &c : Schema::existingColumns(table))
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An upgraded database holds every table and column of a new one, with the same types and widths.
void verifyEqualsTheDefinition()
{
    const QStringList present = snapshot();
    for (const Schema::TableDef &table : Schema::tables()) {
        for (const Schema::ColumnDef &c : table.columns) {
            // The final space ends the column name, so "aso.pa " cannot match a longer name that
            // begins the same way. The escape is needed because the dot would otherwise match any
            // character.
            const QString prefix = QStringLiteral("%1.%2 ").arg(table.name.toLower(), c.name.toLower());
            const QStringList found = present.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
            QVERIFY2(found.size() == 1, qPrintable(prefix));
            // SQLite does not enforce widths, and changing one is no statement there, so an
            // upgraded column may still declare its old type. Only its presence is compared.
            if (!isPostgres())
                continue;
            // Built in the form of a snapshot line after its prefix, including the final space
            // where there is no width. A change to the format in snapshot() has to be repeated
            // here.
            QString expected;
            switch (c.type) {
            case ColumnType::Integer: expected = QStringLiteral("integer "); break;
            case ColumnType::Text: expected = QStringLiteral("character varying %1").arg(c.width); break;
            case ColumnType::Memo: expected = QStringLiteral("text "); break;
            case ColumnType::Double: expected = QStringLiteral("double precision "); break;
            case ColumnType::Currency: expected = QStringLiteral("numeric "); break;
            case ColumnType::Date: expected = QStringLiteral("date "); break;
            case ColumnType::DateTime: expected = QStringLiteral("timestamp without time zone "); break;
            }
            QCOMPARE(found.first().mid(prefix.size()), expected);
        }
    }
    // The indexes that lists read by, the employees' names among them, come with the upgrade too.
    QSqlDatabase db = Database::connection();
    QStringList indexes;
    for (const QString &name : SqlDialect(Database::engine()).indexes(db))
        indexes << name.toLower();
    for (const Schema::IndexDef &index : Schema::indexes())
        QVERIFY2(indexes.contains(index.name.toLower()), qPrintable(index.name));
    QVERIFY(indexes.contains(QStringLiteral("ix_cadastro_funcionario_nome")));
    QSqlQuery kinds = Database::run(QStringLiteral("SELECT COUNT(*) FROM ASO_Tipos"));
    QVERIFY(kinds.next());
    QCOMPARE(kinds.value(0).toInt(), 6);
    QCOMPARE(settingsVersion(), 170);
}

// Puts one number before a list and fills no gaps: range(14, {15, 16}) gives 14, 15, 16.
QList<int> range(int from, QList<int> rest)
{
    QList<int> all{from};
    all << rest;
    return all;
}

// The last run of steps, shared by the expectations below. After step 16 the next one is 161, and
// step 169 leads to version 170, which has no step of its own.
const QList<int> From161{161, 162, 163, 164, 165, 166, 167, 168, 169};

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngines(); }
    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
    }

    void oldDatabaseReachesTheCurrentVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("firstForm");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("sqliteStatements");  // -1: not counted
        QTest::addColumn<int>("postgresStatements");
        QTest::newRow("10") << 10 << false << range(10, QList<int>{14, 15, 16} + From161) << -1 << -1;
        QTest::newRow("14 stored") << 14 << false << range(14, QList<int>{15, 16} + From161) << -1 << -1;
        // Without a VersaoDB column there is nothing to read, and the upgrade must treat the
        // database as version 14; the test also expects that number as startVersion.
        QTest::newRow("seven columns without a version") << 14 << true << range(14, QList<int>{15, 16} + From161) << -1 << -1;
        QTest::newRow("15") << 15 << false << range(15, QList<int>{16} + From161) << -1 << -1;
        // The difference is 26 - 3 = 23. A step that gains or loses a statement changes these
        // counts, while the rows with -1 stay valid.
        QTest::newRow("161, twenty-six statements") << 161 << false << From161 << 23 << 26;  // SQLite: three width changes are no statement
        QTest::newRow("169") << 169 << false << QList<int>{169} << 2 << 2;
    }
    void oldDatabaseReachesTheCurrentVersion()
    {
        QFETCH(int, version);
        QFETCH(bool, firstForm);
        QFETCH(QList<int>, steps);
        QFETCH(int, sqliteStatements);
        QFETCH(int, postgresStatements);
        buildOldDatabase(Fixture{version, firstForm, false, {}, {}});

        // The report has to show the starting version, the steps in the order they ran and the
        // final version. Steps and the completion that follows them are counted separately, in
        // statements and ensureStatements.
        const SchemaUpgrade::Report report = SchemaUpgrade::executa();
        QVERIFY2(!report.failed, qPrintable(report.error));
        QCOMPARE(report.startVersion, version);
        QCOMPARE(report.steps, steps);
        QCOMPARE(report.version, 170);
        const int statements = isPostgres() ? postgresStatements : sqliteStatements;
        if (statements >= 0)
            QCOMPARE(report.statements, statements);
        QVERIFY(report.ensureStatements > 0);  // data_aceite_termos and the tables of later versions
        verifyEqualsTheDefinition();
        QCOMPARE(MessageBoxes::shown().size(), 0);

        // The CRM takes its new width; the stored doctor and the operator are kept.
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET CRM = ?"), {QStringLiteral("123456789012345")});
        // The count must still be 1: the old operator is neither lost nor joined by a new
        // administrator.
        QSqlQuery q = Database::run(QStringLiteral("SELECT COUNT(*) FROM Operador"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);

        // A second run starts at 170 and must find nothing to do, neither a step nor a completion,
        // so the program can call the upgrade at every start.
        const SchemaUpgrade::Report again = SchemaUpgrade::executa();
        QCOMPARE(again.steps, QList<int>());
        QCOMPARE(again.statements + again.ensureStatements, 0);
    }

    void currentDatabaseRunsNoStatement()
    {
        Database::connection();
        {
            // The inner block ends the Transaction object after its commit, so the snapshot and
            // the upgrade work on a finished database.
            Schema::Transaction transaction;
            DatabaseCreation::createStartingDatabase(Administrator{QStringLiteral("A"), QStringLiteral("b")});
            transaction.commit();
        }
        const QStringList before = snapshot();
        const SchemaUpgrade::Report report = SchemaUpgrade::executa();
        QVERIFY(!report.failed);
        QCOMPARE(report.startVersion, 170);
        QCOMPARE(report.steps, QList<int>());
        QCOMPARE(report.statements + report.ensureStatements, 0);
        QCOMPARE(snapshot(), before);
    }

    void versionWithoutAStepRunsNothing_data()
    {
        QTest::addColumn<int>("version");
        // The values lie in the gaps between steps (11, 13, 17, 100, 160), above the current
        // version (171) and below the first step (9).
        for (int v : {11, 13, 17, 100, 160, 171, 9})
            QTest::newRow(qPrintable(QString::number(v))) << v;
    }
    void versionWithoutAStepRunsNothing()
    {
        QFETCH(int, version);
        buildOldDatabase(Fixture{version, false, false, {}, {}});
        const QStringList before = snapshot();
        const SchemaUpgrade::Report report = SchemaUpgrade::executa();
        QVERIFY(!report.failed);
        QCOMPARE(report.steps, QList<int>());
        // The completion must stay out too, although it would have work: the fixture always lacks
        // data_aceite_termos. An unknown version is no failure, but nothing in the database may
        // change.
        QCOMPARE(report.statements + report.ensureStatements, 0);
        QCOMPARE(settingsVersion(), version);
        QCOMPARE(snapshot(), before);
    }

    void unreadableVersionChangesNothing()
    {
        buildOldDatabase(Fixture{161, false, true, {}, {}});
        const QStringList before = snapshot();
        // Registered before the run because the warning is logged during it. The test also fails
        // if no such message comes, and the empty message box list shows that the user is not
        // interrupted.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Atualização do banco de dados: .*versão")));
        const SchemaUpgrade::Report report = SchemaUpgrade::executa();
        QVERIFY(report.failed);
        QCOMPARE(report.steps, QList<int>());
        QCOMPARE(snapshot(), before);
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    void refusedStepIsUndoneAndRunsWholeOnceMended()
    {
        // Step 10 changes three tables; the third is missing, so the first two changes must not stay.
        buildOldDatabase(Fixture{10, false, false, {QStringLiteral("Cadastro_Medicos")}, {}});
        const QStringList before = snapshot();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Atualização do banco de dados: o passo 10 ")));
        const SchemaUpgrade::Report refused = SchemaUpgrade::executa();
        QVERIFY(refused.failed);
        QCOMPARE(refused.version, 10);
        QCOMPARE(refused.steps, QList<int>());
        // Both engines can roll back changes to tables, so the columns that step 10 had already
        // added to ASO and Cadastro must be gone and the structure equal to the one before.
        QCOMPARE(snapshot(), before);
        QVERIFY(!hasColumn(QStringLiteral("ASO"), QStringLiteral("med_coordenador")));
        QCOMPARE(settingsVersion(), 10);
        QCOMPARE(MessageBoxes::shown().size(), 0);

        // The table is made as it stood before step 10, without coordenador and cpf_medico and
        // with the narrow CRM, so the later steps have their work to do on it.
        Database::run(QStringLiteral("CREATE TABLE Cadastro_Medicos (CodMedico INTEGER PRIMARY KEY, nome VARCHAR(150), "
                                     "CRM VARCHAR(10), UF_CRM VARCHAR(2))"));
        const SchemaUpgrade::Report mended = SchemaUpgrade::executa();
        QVERIFY2(!mended.failed, qPrintable(mended.error));
        // The stored version stayed at 10, so the second run has to begin with the refused step
        // itself and not with the one after it.
        QCOMPARE(mended.steps.first(), 10);
        verifyEqualsTheDefinition();
    }

    void postgresRefusingTheWiderCrmKeepsVersion161()
    {
        if (!isPostgres())
            QSKIP("SQLite does not enforce widths: the change is no statement there");
        buildOldDatabase(Fixture{161, false, false, {}, {}});
        // PostgreSQL refuses to change the type of a column that a view uses, which makes step 161
        // fail without altering the table. Dropping the view later removes the only obstacle.
        Database::run(QStringLiteral("CREATE VIEW medicos_crm AS SELECT CodMedico, CRM FROM Cadastro_Medicos"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Atualização do banco de dados: o passo 161 ")));
        const SchemaUpgrade::Report refused = SchemaUpgrade::executa();
        QVERIFY(refused.failed);
        QCOMPARE(settingsVersion(), 161);
        QCOMPARE(postgresWidth(QStringLiteral("Cadastro_Medicos"), QStringLiteral("CRM")), 10);
        QCOMPARE(MessageBoxes::shown().size(), 0);

        Database::run(QStringLiteral("DROP VIEW medicos_crm"));
        const SchemaUpgrade::Report mended = SchemaUpgrade::executa();
        QVERIFY(!mended.failed);
        // The whole list from 161 is expected, since the refused run recorded no step as done.
        QCOMPARE(mended.steps, From161);
        QCOMPARE(postgresWidth(QStringLiteral("Cadastro_Medicos"), QStringLiteral("CRM")), 15);
    }

    void stepHalfAppliedByAnOlderProgramIsCompleted()
    {
        // Step 162 adds six columns to ASO and two of them are already there. It must add the
        // other four and not stop at a column that exists, and the steps after it must still run.
        buildOldDatabase(Fixture{162, false, false, {}, {QStringLiteral("ASO.desc_fisicos"), QStringLiteral("ASO.desc_quimicos")}});
        const SchemaUpgrade::Report report = SchemaUpgrade::executa();
        QVERIFY2(!report.failed, qPrintable(report.error));
        QCOMPARE(report.steps.first(), 162);
        QCOMPARE(report.version, 170);
        verifyEqualsTheDefinition();
    }
};

TALVORA_TEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
