#include "foundation/schemaupgrade.h"

#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/sqldialect.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

namespace talvora::SchemaUpgrade {

namespace {

// The first form of the settings table had at most this many columns and no version column.
constexpr int FirstFormColumns = 7;
constexpr int FirstFormVersion = 14;
constexpr int FirstStep = 10;
constexpr int LastStep = 169;

struct NewColumn
{
    const char *name;
    ColumnType type;
    int width = 0;
};

struct Operation
{
    enum Kind {
        AddColumns,         // several columns: one statement on PostgreSQL, one per column on SQLite
        Widen,              // a text column gets wider (nothing to do on SQLite)
        CreateCertificateKinds,
    };
    Kind kind;
    const char *table = "";
    QList<NewColumn> columns;
};

struct Step
{
    int version;
    QList<Operation> operations;
    int setsVersion;  // 0: the step leaves the stored version as it is
    int next;
};

Operation add(const char *table, QList<NewColumn> columns)
{
    return Operation{Operation::AddColumns, table, std::move(columns)};
}

Operation widen(const char *table, const char *column, int width)
{
    return Operation{Operation::Widen, table, {NewColumn{column, ColumnType::Text, width}}};
}

NewColumn varchar(const char *name, int width)
{
    return NewColumn{name, ColumnType::Text, width};
}

NewColumn integer(const char *name)
{
    return NewColumn{name, ColumnType::Integer};
}

const QList<Step> &steps()
{
    static const QList<Step> all{
        {10,
         {add("ASO", {varchar("med_coordenador", 200), varchar("med_coordenador_crm", 10)}),
          add("Cadastro", {integer("med_coordenador")}), add("Cadastro_Medicos", {integer("coordenador")})},
         0,
         14},
        {14,
         {add("ASO", {integer("Resultado_Branco")}), add("Utilitarios", {integer("VersaoDB")}),
          add("ASO", {varchar("riscos_detalhe", 250)})},
         15,
         15},
        {15,
         {add("ASO", {varchar("peso", 10), varchar("altura", 10), varchar("PA", 10), varchar("FC", 10),
                      varchar("historia_ocupacional", 250), varchar("segmento_cefalico", 150), varchar("pulmao", 150),
                      varchar("coracao", 150), varchar("abdomen", 150), varchar("coluna", 1), varchar("MMSS", 1),
                      varchar("MMII", 1), varchar("equilibrio", 1), varchar("tremor", 1), varchar("circulatorio", 1),
                      varchar("conclusao", 250)})},
         16,
         16},
        {16,
         {add("ASO", {varchar("exame_branco", 1)}), Operation{Operation::CreateCertificateKinds, "ASO_Tipos", {}}},
         161,
         161},
        {161, {widen("Cadastro_Medicos", "CRM", 15)}, 162, 162},
        {162,
         {add("ASO", {varchar("desc_fisicos", 250)}), add("ASO", {varchar("desc_quimicos", 250)}),
          add("ASO", {varchar("desc_biologicos", 250)}), add("ASO", {varchar("desc_ergonomicos", 250)}),
          add("ASO", {varchar("desc_acidentes", 250)}), add("ASO", {varchar("empresa_cnpj", 15)})},
         163,
         163},
        {163, {widen("ASO", "empresa_cnpj", 18), widen("ASO", "funcao", 150)}, 164, 164},
        {164, {add("Cadastro_Medicos", {varchar("cpf_medico", 14)})}, 165, 165},
        {165, {add("Utilitarios", {varchar("background", 250)})}, 166, 166},
        {166,
         {add("ASO", {varchar("protocolo_esocial", 40)}),
          add("ASO", {NewColumn{"data_geracao_esocial", ColumnType::DateTime}})},
         167,
         167},
        {167,
         {add("Cadastro_Empresas", {varchar("certificado_arquivo", 250)}),
          add("Cadastro_Empresas", {varchar("certificado_senha", 250)})},
         168,
         168},
        {168, {add("Cadastro_Empresas", {integer("certificado_ambiente")})}, 169, 169},
        {169, {add("Utilitarios", {integer("config_inicial_concluida")})}, 170, 170},
    };
    return all;
}

const Step *stepOf(int version)
{
    for (const Step &s : steps())
        if (s.version == version)
            return &s;
    return nullptr;
}

QSet<QString> lowered(const QStringList &names)
{
    QSet<QString> set;
    for (const QString &n : names)
        set.insert(n.toLower());
    return set;
}

// The version the database stands at: the first row's VersaoDB, or the first form's when the settings table
// is still of that form. Throws AppError when it cannot be read as a 16-bit number.
int storedVersion()
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT * FROM Utilitarios"));
    const QSqlRecord record = q.record();
    if (record.count() <= FirstFormColumns)
        return FirstFormVersion;
    const int index = record.indexOf(QStringLiteral("VersaoDB"));
    if (index < 0)
        throw AppError(0, QStringLiteral("A tabela Utilitarios não tem a coluna VersaoDB."));
    if (!Database::next(q))
        throw AppError(0, QStringLiteral("A tabela Utilitarios não tem linha."));
    const QVariant value = Database::readValue(q, index);
    if (value.isNull())
        throw AppError::invalidNull();
    bool ok = false;
    const qlonglong version = value.toLongLong(&ok);
    if (!ok)
        throw AppError::typeMismatch();
    if (version < -32768 || version > 32767)
        throw AppError::overflow();
    return int(version);
}

class StepRunner
{
public:
    explicit StepRunner(Engine engine) : m_engine(engine), m_dialect(engine) {}

    int statements() const { return m_statements; }

    void runStep(const Step &step)
    {
        for (const Operation &op : step.operations) {
            switch (op.kind) {
            case Operation::AddColumns: addColumns(op); break;
            case Operation::Widen: widenColumn(op); break;
            case Operation::CreateCertificateKinds: createCertificateKinds(); break;
            }
        }
        if (step.setsVersion > 0)
            exec(QStringLiteral("UPDATE Utilitarios SET VersaoDB = ?"), {step.setsVersion});
    }

private:
    void exec(const QString &sql, const QVariantList &params = {})
    {
        Database::run(sql, params);
        ++m_statements;
        // The login window is not shown yet; only let the window system repaint between statements.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    QString declaration(const NewColumn &c) const
    {
        return QString::fromLatin1(c.name) + QLatin1Char(' ') + m_dialect.typeName(c.type, c.width);
    }

    // A column that an earlier attempt (of this program or an older one) already added is not added again,
    // so a step that was half applied outside a transaction completes instead of failing at every start.
    void addColumns(const Operation &op)
    {
        const QString table = QString::fromLatin1(op.table);
        const QSet<QString> present = lowered(Schema::existingColumns(table));
        QStringList missing;
        for (const NewColumn &c : op.columns)
            if (!present.contains(QString::fromLatin1(c.name).toLower()))
                missing << declaration(c);
        if (missing.isEmpty())
            return;
        if (m_engine == Engine::PostgreSQL) {
            exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, missing.join(QStringLiteral(", ADD COLUMN "))));
            return;
        }
        for (const QString &column : missing)
            exec(m_dialect.addColumn(table, column));
    }

    void widenColumn(const Operation &op)
    {
        if (m_engine != Engine::PostgreSQL)
            return;  // SQLite does not enforce widths
        const NewColumn &c = op.columns.first();
        if (currentWidth(QString::fromLatin1(op.table), QString::fromLatin1(c.name)) >= c.width)
            return;  // already as wide: never narrow a column
        exec(m_dialect.changeColumnType(QString::fromLatin1(op.table), QString::fromLatin1(c.name), c.type, c.width));
    }

    // The width of a varchar column on PostgreSQL; a large number for an unbounded text, 0 when the column is
    // missing (the change then fails as it should). The query is gone before any change runs: PostgreSQL cannot
    // release a prepared statement once a failure has aborted the transaction.
    static int currentWidth(const QString &table, const QString &column)
    {
        QSqlQuery q = Database::run(QStringLiteral("SELECT data_type, character_maximum_length FROM information_schema.columns "
                                                   "WHERE table_schema = current_schema() AND table_name = ? AND column_name = ?"),
                                    {table.toLower(), column.toLower()});
        if (!Database::next(q))
            return 0;
        const bool bounded = q.value(0).toString() == QLatin1String("character varying") && !q.value(1).isNull();
        return bounded ? q.value(1).toInt() : std::numeric_limits<int>::max();
    }

    static QSet<int> certificateKinds()
    {
        QSet<int> present;
        QSqlQuery q = Database::run(QStringLiteral("SELECT id FROM ASO_Tipos"));
        while (Database::next(q))
            present.insert(Database::readValue(q, 0).toInt());
        return present;
    }

    void createCertificateKinds()
    {
        const Schema::TableDef *kinds = Schema::table(QStringLiteral("ASO_Tipos"));
        if (!Schema::tableExists(kinds->name))
            exec(Schema::createTableStatement(*kinds, m_engine));
        const QSet<int> present = certificateKinds();
        for (const QVariantList &row : Schema::referenceRows(kinds->name))
            if (!present.contains(row.at(0).toInt()))
                exec(QStringLiteral("INSERT INTO ASO_Tipos (id, exame) VALUES (?, ?)"), row);
    }

    Engine m_engine;
    SqlDialect m_dialect;
    int m_statements = 0;
};

void warn(const QString &text)
{
    qWarning().noquote() << QStringLiteral("Atualização do banco de dados: %1").arg(text);
}

} // namespace

Report executa()
{
    Report report;
    Engine engine = Engine::SQLite;
    try {
        Database::connection();
        engine = Database::engine();
        report.startVersion = storedVersion();
    } catch (const AppError &error) {
        report.failed = true;
        report.error = error.description();
        warn(QStringLiteral("a versão do banco de dados não pôde ser lida: %1").arg(error.description()));
        return report;
    }

    int version = report.startVersion;
    while (version >= FirstStep && version <= LastStep) {
        const Step *step = stepOf(version);
        if (!step)
            break;
        StepRunner runner(engine);
        try {
            Schema::Transaction transaction;
            runner.runStep(*step);
            transaction.commit();
        } catch (const AppError &error) {
            report.failed = true;
            report.error = error.description();
            report.version = version;
            warn(QStringLiteral("o passo %1 foi desfeito e será repetido no próximo início: %2").arg(version).arg(error.description()));
            return report;
        }
        report.steps << version;
        report.statements += runner.statements();
        version = step->next;
    }
    report.version = version;

    // Columns that later versions read but no step adds: an upgraded database ends equal to a new one.
    if (version == Schema::CurrentVersion) {
        try {
            report.ensureStatements = Schema::ensureSchema();
        } catch (const AppError &error) {
            report.failed = true;
            report.error = error.description();
            warn(QStringLiteral("as tabelas não puderam ser completadas: %1").arg(error.description()));
        }
    }
    return report;
}

void verificaAtualizacoes()
{
    executa();
}

} // namespace talvora::SchemaUpgrade
