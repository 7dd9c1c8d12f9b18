/*
 * Tests the database schema on each engine that TestDb::addEngines supplies. Free helpers read
 * rows, the engine's own catalogue and the published eSocial code tables, and the tests compare
 * what they return with the Schema definition and with fixed expected values. Tests either build a
 * complete starting database first or begin from an empty or hand-made old one and let
 * Schema::ensureSchema fill in the rest. The connection behind Database::run is shared by helpers
 * and tests, so init must provide a fresh database before a test body runs.
 */
#include "foundation/databasecreation.h"
#include "foundation/operatorpassword.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/passwordhash.h"
#include "platform/sqldialect.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

using namespace talvora;
using namespace talvora::test;

namespace {

bool isPostgres()
{
    return Database::engine() == Engine::PostgreSQL;
}

// Copies the whole result into memory, one list per record, passing each value through
// Database::readValue so that tests see what callers of that conversion see. No match gives an
// empty list, so a caller that goes straight to [0] needs a query sure to return a row.
QList<QVariantList> rows(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q = Database::run(sql, params);
    QList<QVariantList> result;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << Database::readValue(q, i);
        result << row;
    }
    return result;
}

// The table name is put into the SQL text because an identifier cannot be bound as a parameter. An
// aggregate without GROUP BY returns exactly one record even for an empty table, which is why the
// result of next() needs no check.
qlonglong count(const QString &table)
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    q.next();
    return q.value(0).toLongLong();
}

// The declared type of every column, as the database's own catalogue gives it, by lower-case name.
QHash<QString, QString> catalogueTypes(const QString &table)
{
    QHash<QString, QString> types;
    if (isPostgres()) {
        // PostgreSQL stores unquoted names in lower case and compares strings exactly, so the
        // bound name has to be lowered or no row would match. The current_schema() condition keeps
        // a table of the same name in another schema out of the result.
        QSqlQuery q = Database::run(QStringLiteral("SELECT column_name, data_type, character_maximum_length "
                                                   "FROM information_schema.columns "
                                                   "WHERE table_schema = current_schema() AND table_name = ?"),
                                    {table.toLower()});
        while (q.next()) {
            QString type = q.value(1).toString();
            // Only types with a declared length have a value here: a 40-character column becomes
            // "character varying(40)", while "integer" or "text" stays bare. expectedCatalogueType
            // builds its strings in this same form.
            if (!q.value(2).isNull())
                type += QStringLiteral("(%1)").arg(q.value(2).toInt());
            types.insert(q.value(0).toString().toLower(), type);
        }
    } else {
        // SQLite reports the type as it was written in CREATE TABLE, so both sides of the
        // comparison are put in upper case.
        QSqlQuery q = Database::run(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
        while (q.next())
            types.insert(q.value(0).toString().toLower(), q.value(1).toString().toUpper());
    }
    return types;
}

// Counterpart of catalogueTypes: the two must produce the same spelling for the same column.
// SQLite repeats the declaration, so Schema::declaredType serves there; PostgreSQL answers with
// its own type names, which are therefore written out below and must follow any new ColumnType.
QString expectedCatalogueType(const Schema::ColumnDef &c)
{
    if (!isPostgres())
        return Schema::declaredType(c, Engine::SQLite).toUpper();
    switch (c.type) {
    case ColumnType::Integer: return QStringLiteral("integer");
    case ColumnType::Text: return QStringLiteral("character varying(%1)").arg(c.width);
    case ColumnType::Memo: return QStringLiteral("text");
    case ColumnType::Double: return QStringLiteral("double precision");
    case ColumnType::Currency: return QStringLiteral("numeric");
    case ColumnType::Date: return QStringLiteral("date");
    case ColumnType::DateTime: return QStringLiteral("timestamp without time zone");
    }
    return {};
}

// A value that fits the column, to insert a row without naming its key.
QVariant sampleValue(const Schema::ColumnDef &c)
{
    // One-character strings fit a text column of any width, and 1.5 has an exact binary form, so
    // no column needs truncation or rounding. A new ColumnType needs a case here too, or the
    // insert would get an invalid value.
    switch (c.type) {
    case ColumnType::Integer: return 1;
    case ColumnType::Text: return QStringLiteral("x");
    case ColumnType::Memo: return QStringLiteral("x");
    case ColumnType::Double:
    case ColumnType::Currency: return 1.5;
    case ColumnType::Date: return QDate(2024, 3, 5);
    case ColumnType::DateTime: return QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    }
    return {};
}

// The published table in "code;description" form, with double quotes around a field that holds ";".
QList<QStringList> readReference(const QString &path)
{
    QFile file(path);
    // An unreadable file gives the same empty list as an empty one; the calling test tells this
    // apart from a real table by asking for more than 20 entries.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The decoder drops a leading byte order mark by default. Left in, the mark would stick to the
    // first field and the heading would no longer equal "code" below.
    const QString content = QStringDecoder(QStringDecoder::Utf8).decode(file.readAll());
    QList<QStringList> result;
    // Lines are split before quotes are looked at, so a quoted field must end on its own line and
    // the quoted state starts afresh on each. Blank lines, and the empty piece after a final line
    // break, are skipped.
    for (const QString &line : content.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList fields;
        QString field;
        bool quoted = false;
        for (int i = 0; i < line.size(); ++i) {
            const QChar ch = line.at(i);
            if (quoted) {
                // The bound on i + 1 comes before the look ahead, so a quote at the end of the
                // line is taken as the closing one. The extra step over the second quote keeps it
                // from closing the field.
                if (ch == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else if (ch == QLatin1Char('"')) {
                    quoted = false;
                } else {
                    field += ch;
                }
            } else if (ch == QLatin1Char('"')) {
                quoted = true;
            } else if (ch == QLatin1Char(';')) {
                fields << field;
                field.clear();
            } else if (ch != QLatin1Char('\r')) {
                // Carriage returns outside quotes never reach this point, so files with Windows
                // line ends give the same last field as those without.
                field += ch;
            }
        }
        // No semicolon follows the last field, so it is added here. A line that ends in a
        // semicolon therefore still gets an empty final field.
        fields << field;
        result << fields;
    }
    // The first entry goes only when both headings match exactly, so a file without a heading
    // loses no code.
    if (!result.isEmpty() && result.first() == QStringList{QStringLiteral("code"), QStringLiteral("description")})
        result.removeFirst();
    return result;
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    // These are Qt Test's global data rows: every test function below runs once for each engine
    // added, and once per engine and row where it has data of its own.
    void initTestCase_data() { TestDb::addEngines(); }
    // Hashing time grows with the iteration count, and a starting database stores a hashed
    // administrator password. The count is lowered once, before any test builds such a database.
    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    // Qt Test calls this before each test function and each of its data rows, so rows, dropped
    // indexes and message box answers of one run do not reach the next.
    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
    }

    void everyTableHasTheColumnsAndTypesOfTheDefinition()
    {
        createStartingDatabase();
        QSqlDatabase db = Database::connection();
        // Equal table counts here, together with the check of each defined table below, also rule
        // out a table that the definition does not know.
        QCOMPARE(SqlDialect(Database::engine()).tables(db).size(), Schema::tables().size());
        for (const Schema::TableDef &table : Schema::tables()) {
            // Names are lowered because PostgreSQL returns them folded. The comparison is of
            // ordered lists, so the position of a column counts as well as its name.
            QStringList expected = table.columnNames();
            QStringList found = Schema::existingColumns(table.name);
            for (QString &n : expected)
                n = n.toLower();
            for (QString &n : found)
                n = n.toLower();
            QCOMPARE(found, expected);
            const QHash<QString, QString> types = catalogueTypes(table.name);
            for (const Schema::ColumnDef &c : table.columns)
                QVERIFY2(types.value(c.name.toLower()) == expectedCatalogueType(c),
                         qPrintable(QStringLiteral("%1.%2: %3").arg(table.name, c.name, types.value(c.name.toLower()))));
        }
    }

    void firstRows()
    {
        createStartingDatabase(QStringLiteral("s3nh@"));

        const QList<QVariantList> settings =
            rows(QStringLiteral("SELECT VersaoDB, config_inicial_concluida, data_aceite_termos FROM Utilitarios"));
        QCOMPARE(settings.size(), 1);
        // The same version at which the upgrade tests end, so a new database has no upgrade step
        // to run. A change of the current version has to be made in both places.
        QCOMPARE(settings[0][0].toInt(), 170);
        // Accepts both 0 and null, since toInt() turns a null into 0. For the acceptance date
        // below, a null must arrive as an invalid QVariant.
        QVERIFY(settings[0][1].toInt() != 1);
        QVERIFY(!settings[0][2].isValid());

        const QList<QVariantList> operators = rows(QStringLiteral("SELECT CodOperador, nome, Senha, InAtivo FROM Operador"));
        QCOMPARE(operators.size(), 1);
        QCOMPARE(operators[0][0].toInt(), 1);
        QCOMPARE(operators[0][1].toString(), QStringLiteral("ADMINISTRADOR"));
        QVERIFY(operators[0][2].toString().startsWith(QLatin1String(PasswordHash::Prefix)));
        QCOMPARE(OperatorPassword::check(QStringLiteral("s3nh@"), operators[0][2].toString()), OperatorPassword::Check::Correct);
        QCOMPARE(operators[0][3].toInt(), 0);

        const QList<QVariantList> clinics =
            rows(QStringLiteral("SELECT Emp_Codigo, Nome_Fantasia, Razao_Social, Ativo FROM Cadastro_Empresas"));
        QCOMPARE(clinics.size(), 1);
        QCOMPARE(clinics[0][0].toInt(), 1);
        QVERIFY(!clinics[0][1].toString().trimmed().isEmpty());  // the login lists the clinic by this name
        QVERIFY(!clinics[0][2].toString().trimmed().isEmpty());
        QCOMPARE(clinics[0][3].toInt(), 1);

        const QList<QVariantList> kinds = rows(QStringLiteral("SELECT id, exame FROM ASO_Tipos ORDER BY id"));
        const QList<QVariantList> expectedKinds{{0, "Admissional"}, {1, "Mudança"},   {2, "Demissional"},
                                                {3, "Retorno"},     {4, "Periódico"}, {5, "Outros"}};
        // QCOMPARE leaves the test on failure, so the size check keeps the indexes in range. The
        // ORDER BY is what makes a comparison by position valid.
        QCOMPARE(kinds.size(), expectedKinds.size());
        for (int i = 0; i < kinds.size(); ++i) {
            QCOMPARE(kinds[i][0].toInt(), expectedKinds[i][0].toInt());
            QCOMPARE(kinds[i][1].toString(), expectedKinds[i][1].toString());
        }

        QStringList risks;
        for (const QVariantList &r : rows(QStringLiteral("SELECT risco FROM Cadastro_RiscosOcupacionais")))
            risks << r[0].toString();
        // Sorted here and not by the query, so the result does not depend on the collation of the
        // database. The parentheses around the expected list keep its commas from splitting the
        // macro's arguments.
        risks.sort();
        QCOMPARE(risks, (QStringList{"Acidentes", "Biologicos", "Ergonomicos", "Fisicos", "Psicossociais", "Quimicos"}));

        for (const char *empty : {"Cadastro", "Cadastro_Funcionario", "ASO", "Atestado_Clinico_Ocupacional", "Config_eSocial"})
            QCOMPARE(count(QString::fromLatin1(empty)), 0);
    }

    void eSocialCodeTablesMatchThePublishedTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("reference");
        QTest::newRow("13 parte do corpo") << "ESocial_Tabela13_PartesCorpo" << "tabela13_parte_corpo_atingida.csv";
        // The pairing is by row and not by number: the row labelled 15 checks the stored table
        // whose name says 16 against the reference file whose name says 15.
        QTest::newRow("14 agente causador") << "ESocial_Tabela14_AgentesCausadores" << "tabela14_agente_causador_acidente.csv";
        QTest::newRow("15 situacao geradora")
            << "ESocial_Tabela16_SituacaoGeradora" << "tabela15_situacao_geradora_acidente_e_doenca.csv";
        QTest::newRow("17 natureza da lesao") << "ESocial_Tabela17_NaturezaLesao" << "tabela17_natureza_lesao.csv";
    }
    void eSocialCodeTablesMatchThePublishedTables()
    {
        QFETCH(QString, table);
        QFETCH(QString, reference);
        const QString path = QStringLiteral(TALVORA_SHARED_DIR "/esocial/tabelas/") + reference;
        if (!QFile::exists(path))
            QSKIP("the published eSocial tables are not beside the checkout");
        createStartingDatabase();
        const QList<QStringList> expected = readReference(path);
        // Without this bound, a reference file that cannot be read and a stored table left empty
        // would agree with each other.
        QVERIFY(expected.size() > 20);
        const QList<QVariantList> stored = rows(QStringLiteral("SELECT codigo, descricao FROM %1 ORDER BY codigo").arg(table));
        // Equal sizes and a match for every published code together show that the stored table has
        // no extra entries. A code stored twice would collapse in byCode and leave some published
        // code unfound.
        QCOMPARE(stored.size(), expected.size());
        QHash<QString, QString> byCode;
        for (const QVariantList &r : stored)
            byCode.insert(r[0].toString(), r[1].toString());
        for (const QStringList &r : expected) {
            QVERIFY2(byCode.contains(r[0]), qPrintable(r[0]));
            QCOMPARE(byCode.value(r[0]), r[1]);
        }
    }

    void autoNumbersNeverReuseANumber_data()
    {
        QTest::addColumn<QString>("table");
        // Rows come from the definition itself, so a new table with an automatic number is tested
        // without an edit here. It also means that Schema::table finds the name and
        // autoNumberColumn is not null in the test.
        for (const Schema::TableDef &t : Schema::tables())
            if (t.autoNumberColumn())
                QTest::newRow(qPrintable(t.name)) << t.name;
    }
    void autoNumbersNeverReuseANumber()
    {
        QFETCH(QString, table);
        createStartingDatabase();
        const Schema::TableDef *t = Schema::table(table);
        const QString counter = t->autoNumberColumn()->name;
        const Schema::ColumnDef *other = nullptr;
        // The insert names just the first column that is not a key. The database then has to
        // supply the number, and the remaining columns must accept being left out.
        for (const Schema::ColumnDef &c : t->columns)
            if (c.key == Schema::KeyKind::None) {
                other = &c;
                break;
            }
        QVERIFY(other);
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, other->name);
        const QString highest = QStringLiteral("SELECT MAX(%1) FROM %2").arg(counter, table);
        Database::run(insert, {sampleValue(*other)});
        Database::run(insert, {sampleValue(*other)});
        // In a table that starts empty the inserts get 1 and 2; 2 is deleted and the next insert
        // must get 3. A plain SQLite INTEGER PRIMARY KEY would give 2 again, as it takes the
        // highest present number plus one. The check asks for at least 2 because a table may
        // already hold first rows.
        const int last = rows(highest)[0][0].toInt();
        QVERIFY(last >= 2);
        Database::run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, counter), {last});
        Database::run(insert, {sampleValue(*other)});
        QCOMPARE(rows(highest)[0][0].toInt(), last + 1);
    }

    void keysMadeByTheWindowsRefuseADuplicate_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QVariantList>("first");
        QTest::addColumn<QVariantList>("duplicate");
        QTest::addColumn<QVariantList>("distinct");
        // Starts at 2 because the starting database already holds operator 1.
        QTest::newRow("operator") << "INSERT INTO Operador (CodOperador, nome) VALUES (?, ?)" << QVariantList{2, "A"}
                                  << QVariantList{2, "B"} << QVariantList{3, "B"};
        QTest::newRow("doctor") << "INSERT INTO Cadastro_Medicos (CodMedico, nome) VALUES (?, ?)" << QVariantList{1, "A"}
                                << QVariantList{1, "B"} << QVariantList{2, "B"};
        QTest::newRow("client company") << "INSERT INTO Cadastro (Codigo, Nome_Fantasia) VALUES (?, ?)"
                                        << QVariantList{1, "A"} << QVariantList{1, "B"} << QVariantList{2, "B"};
        // The key is the pair of code and company: code 1 twice in company 1 is refused, while
        // code 1 in company 2 is accepted.
        QTest::newRow("employee code within its company")
            << "INSERT INTO Cadastro_Funcionario (Cod_Func, Empresa, nome) VALUES (?, ?, ?)" << QVariantList{1, 1, "A"}
            << QVariantList{1, 1, "B"} << QVariantList{1, 2, "B"};
    }
    void keysMadeByTheWindowsRefuseADuplicate()
    {
        QFETCH(QString, insert);
        QFETCH(QVariantList, first);
        QFETCH(QVariantList, duplicate);
        QFETCH(QVariantList, distinct);
        createStartingDatabase();
        Database::run(insert, first);
        bool refused = false;
        try {
            Database::run(insert, duplicate);
        } catch (const AppError &) {
            refused = true;
        }
        QVERIFY(refused);
        // The accepted row differs from the refused one in the key alone, which shows that the key
        // caused the refusal.
        Database::run(insert, distinct);
    }

    void valuesComeBackAsTheyWereStored()
    {
        createStartingDatabase();
        const QDate day(2024, 3, 5);
        // The seconds are not zero, so storage that kept only hours and minutes would be noticed.
        const QDateTime moment(QDate(2024, 3, 5), QTime(14, 30, 7));
        // PostgreSQL refuses text longer than its column, so storing the longest hash proves the
        // width of Senha there. SQLite does not enforce widths and shows only that the text
        // returns whole.
        const QString longHash = QString(PasswordHash::MaxLength, QLatin1Char('h'));
        const QString longSecret = QString(250, QLatin1Char('s'));
        Database::run(QStringLiteral("INSERT INTO ASO (data_exame, data_geracao_esocial) VALUES (?, ?)"), {day, moment});
        Database::run(QStringLiteral("UPDATE Utilitarios SET data_aceite_termos = ?"), {moment});
        Database::run(QStringLiteral("UPDATE Operador SET Senha = ? WHERE CodOperador = 1"), {longHash});
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET certificado_senha = ?"), {longSecret});

        const QVariantList aso = rows(QStringLiteral("SELECT data_exame, data_geracao_esocial FROM ASO"))[0];
        // The type is checked before the value because SQLite has no date type and toDate() would
        // also accept a string. The conversion has to happen in Database::readValue.
        QCOMPARE(aso[0].typeId(), QMetaType::QDate);
        QCOMPARE(aso[0].toDate(), day);
        QCOMPARE(aso[1].typeId(), QMetaType::QDateTime);
        QCOMPARE(aso[1].toDateTime(), moment);
        QCOMPARE(rows(QStringLiteral("SELECT data_aceite_termos FROM Utilitarios"))[0][0].toDateTime(), moment);
        QCOMPARE(rows(QStringLiteral("SELECT Senha FROM Operador"))[0][0].toString(), longHash);
        QCOMPARE(rows(QStringLiteral("SELECT certificado_senha FROM Cadastro_Empresas"))[0][0].toString(), longSecret);
    }

    void ensureSchemaCompletesAnOldDatabase()
    {
        // The old tables lack columns and have narrow ones: six characters for Senha, twenty for a
        // description. ensureSchema must add and widen without touching the stored operator.
        Database::run(QStringLiteral("CREATE TABLE Operador (CodOperador INTEGER PRIMARY KEY, nome VARCHAR(40), Senha VARCHAR(6))"));
        Database::run(QStringLiteral("INSERT INTO Operador (CodOperador, nome, Senha) VALUES (1, 'ADM', 'abc')"));
        Database::run(QStringLiteral("CREATE TABLE ESocial_Tabela13_PartesCorpo (codigo VARCHAR(10), descricao VARCHAR(20))"));

        // The result counts the changes made: above 0 here, 1 when a single index is missing, and
        // 0 once nothing is left to do.
        QVERIFY(Schema::ensureSchema() > 0);

        for (const Schema::TableDef &table : Schema::tables())
            QCOMPARE(Schema::existingColumns(table.name).size(), table.columns.size());
        QCOMPARE(count(QStringLiteral("Operador")), 1);
        QCOMPARE(count(QStringLiteral("ASO_Tipos")), 6);  // created now, so filled
        QCOMPARE(count(QStringLiteral("Cadastro_RiscosOcupacionais")), 6);
        QVERIFY(count(QStringLiteral("ESocial_Tabela14_AgentesCausadores")) > 100);
        QCOMPARE(count(QStringLiteral("ESocial_Tabela13_PartesCorpo")), 0);  // an existing table keeps its rows
        // Hashes fit where the old form kept six characters; long descriptions fit.
        const QString longHash = QString(PasswordHash::MaxLength, QLatin1Char('h'));
        Database::run(QStringLiteral("UPDATE Operador SET Senha = ?"), {longHash});
        QCOMPARE(rows(QStringLiteral("SELECT Senha FROM Operador"))[0][0].toString(), longHash);
        Database::run(QStringLiteral("INSERT INTO ESocial_Tabela13_PartesCorpo (codigo, descricao) VALUES (?, ?)"),
                      {QStringLiteral("1"), QString(300, QLatin1Char('d'))});

        QCOMPARE(Schema::ensureSchema(), 0);
    }

    // The indexes come with their tables, and an index missing from an older database is made.
    void indexesCreatedWhenMissing()
    {
        // Reads the catalogue again at each call, so the same lambda sees the index go after the
        // DROP and come back after ensureSchema.
        const auto present = [] {
            QSqlDatabase db = Database::connection();
            QStringList names;
            for (const QString &n : SqlDialect(Database::engine()).indexes(db))
                names << n.toLower();
            return names;
        };
        QVERIFY(Schema::ensureSchema() > 0);
        QVERIFY(!Schema::indexes().isEmpty());
        for (const Schema::IndexDef &index : Schema::indexes())
            QVERIFY2(present().contains(index.name.toLower()), qPrintable(index.name));
        QCOMPARE(Schema::ensureSchema(), 0);

        Database::run(QStringLiteral("DROP INDEX ix_cadastro_funcionario_empresa_nome"));
        QVERIFY(!present().contains(QStringLiteral("ix_cadastro_funcionario_empresa_nome")));
        QCOMPARE(Schema::ensureSchema(), 1);
        QVERIFY(present().contains(QStringLiteral("ix_cadastro_funcionario_empresa_nome")));
        QCOMPARE(Schema::ensureSchema(), 0);
    }
};

// The Q_OBJECT class stands in a .cpp file, so the moc output has to be included after it, or the
// program would not link.
TALVORA_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
