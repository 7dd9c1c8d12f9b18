/*
 * Writes test rows to the database and reads them back, building SQL with bound parameters from
 * maps of column names to values. The functions that add a single row fill a map with defaults,
 * lay the caller's `more` over it and hand it to insertRow(), while addEmployees() repeats one
 * prepared statement inside a transaction. storedRow() and rowExists() share one query builder.
 * Table and column names go into the SQL text as they are, so they must come from the test code
 * itself.
 */
#include "support/registryfixture.h"

#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/database.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace talvora::test::Fixture {

namespace {

// The type comes from the column's entry in the schema definition. Text and memo columns, and a
// column the schema does not know, get a string null.
QVariant typedNull(const QString &table, const QString &column)
{
    const Schema::ColumnDef *c = Schema::column(table, column);
    if (!c)
        return QVariant(QMetaType::fromType<QString>());
    switch (c->type) {
    case ColumnType::Integer: return QVariant(QMetaType::fromType<int>());
    case ColumnType::Double:
    case ColumnType::Currency: return QVariant(QMetaType::fromType<double>());
    case ColumnType::Date: return QVariant(QMetaType::fromType<QDate>());
    case ColumnType::DateTime: return QVariant(QMetaType::fromType<QDateTime>());
    case ColumnType::Text:
    case ColumnType::Memo: break;
    }
    return QVariant(QMetaType::fromType<QString>());
}

// Only an invalid QVariant is replaced. A valid one that holds a null, such as
// QVariant(QString()), goes on with its own type.
QVariant bound(const QString &table, const QString &column, const QVariant &value)
{
    return value.isValid() ? value : typedNull(table, column);
}

QSqlQuery select(const QString &table, const QVariantMap &where)
{
    // Conditions and parameters grow in the same loop, so each mark meets its own value. An empty
    // `where` leaves the clause out and selects the whole table.
    QStringList conditions;
    QVariantList params;
    for (auto it = where.cbegin(); it != where.cend(); ++it) {
        conditions << it.key() + QStringLiteral(" = ?");
        params << bound(table, it.key(), it.value());
    }
    QString sql = QStringLiteral("SELECT * FROM %1").arg(table);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return Database::run(sql, params);
}

} // namespace

void insertRow(const QString &table, const QVariantMap &values)
{
    QStringList columns;
    QStringList marks;
    QVariantList params;
    // The map is walked in key order and the three lists grow together, which keeps names, marks
    // and values in step: Ativo = 1 and Codigo = 7 give "(Ativo, Codigo) VALUES (?, ?)" with 1 and
    // 7 bound.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
        params << bound(table, it.key(), it.value());
    }
    Database::run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                  params);
}

QVariantMap storedRow(const QString &table, const QVariantMap &where)
{
    QSqlQuery q = select(table, where);
    QVariantMap row;
    // The query has no ORDER BY, so when several rows match, the database decides which comes
    // first; name enough columns to pick out one row.
    if (q.next()) {
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i).toLower(), Database::readValue(q, i));
    }
    return row;
}

bool rowExists(const QString &table, const QVariantMap &where)
{
    return select(table, where).next();
}

QString companyCnpj(int codigo)
{
    // Code 7 gives "07.222.333/0001-07". Only the last two digits of the code are used, so 7 and
    // 107 share a number, and the final pair is the code again, not computed check digits.
    return QStringLiteral("%1.222.333/0001-%2").arg(codigo % 100, 2, 10, QLatin1Char('0')).arg(codigo % 100, 2, 10, QLatin1Char('0'));
}

void addCompany(int codigo, const QString &fantasia, const QVariantMap &more)
{
    QVariantMap values{
        {QStringLiteral("Codigo"), codigo},
        {QStringLiteral("Nome_Fantasia"), fantasia},
        {QStringLiteral("Razao_Social"), fantasia + QStringLiteral(" LTDA")},
        {QStringLiteral("Endereco"), QStringLiteral("RUA %1").arg(codigo)},
        {QStringLiteral("CGC_CPF"), companyCnpj(codigo)},
        {QStringLiteral("Categoria"), QStringLiteral("FOR")},
        {QStringLiteral("Ativo"), 1},
    };
    // insert() replaces the value of a key already there, so `more` wins over the defaults. Keys
    // are compared by case: "codigo" would stand beside "Codigo" and name the column twice in the
    // INSERT, so use the spelling above.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    insertRow(QStringLiteral("Cadastro"), values);
}

void addEmployee(int codFunc, int empresa, const QString &nome, const QVariantMap &more)
{
    QVariantMap values{
        {QStringLiteral("Cod_Func"), codFunc},
        {QStringLiteral("Empresa"), empresa},
        {QStringLiteral("nome"), nome},
    };
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    insertRow(QStringLiteral("Cadastro_Funcionario"), values);
}

void addEmployees(int empresa, int count, int firstCode)
{
    // commit() is reached only when every row went in; a failed row throws out of the loop before
    // it.
    Schema::Transaction transaction;
    QSqlQuery insert(Database::connection());
    insert.prepare(QStringLiteral("INSERT INTO Cadastro_Funcionario (Cod_Func, Empresa, nome) VALUES (?, ?, ?)"));
    for (int code = firstCode; code < firstCode + count; ++code) {
        // Each exec() sets the bind position back to the start, so these three calls fill the
        // marks in order again for every row.
        insert.addBindValue(code);
        insert.addBindValue(empresa);
        // Code 42 gives "FUNCIONARIO 000042"; the leading zeros make the names sort in the order
        // of the codes, up to 999999.
        insert.addBindValue(QStringLiteral("FUNCIONARIO %1").arg(code, 6, 10, QLatin1Char('0')));
        if (!insert.exec())
            throw Database::toAppError(insert.lastError());
    }
    transaction.commit();
}

void addDoctor(int codMedico, const QString &nome, bool coordenador, const QVariantMap &more)
{
    QVariantMap values{
        {QStringLiteral("CodMedico"), codMedico},
        {QStringLiteral("nome"), nome},
        {QStringLiteral("CRM"), QStringLiteral("CRM-%1").arg(codMedico)},
        {QStringLiteral("coordenador"), coordenador ? 1 : 0},
    };
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    insertRow(QStringLiteral("Cadastro_Medicos"), values);
}

int addExam(const QString &descricao, const QVariantMap &more)
{
    QVariantMap values{{QStringLiteral("Descricao"), descricao}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    insertRow(QStringLiteral("Cadastro_Exames"), values);
    // The new number is read back as the highest one with this description, so an older exam of
    // the same name does not get in the way. `more` must leave Descricao alone, or the lookup
    // misses the new row; MAX over no rows is Null, which becomes 0.
    QSqlQuery q = Database::run(QStringLiteral("SELECT MAX(CodExame) FROM Cadastro_Exames WHERE Descricao = ?"), {descricao});
    return q.next() ? q.value(0).toInt() : 0;
}

World buildWorld()
{
    // Rows come after those they refer to: the doctors before the company that names one as
    // coordinator, the companies before their employees.
    addDoctor(World::DrAntonio, QStringLiteral("DR. ANTONIO"), true);
    addDoctor(World::DraBeatriz, QStringLiteral("DRA. BEATRIZ"), true);
    addDoctor(World::DrCarlos, QStringLiteral("DR. CARLOS"), false);
    addCompany(World::Alfa, QStringLiteral("ALFA"), {{QStringLiteral("med_coordenador"), World::DraBeatriz}});
    // BETA stores an explicit 0, while GAMA below leaves the column out and gets what the table
    // gives by default.
    addCompany(World::Beta, QStringLiteral("BETA"), {{QStringLiteral("med_coordenador"), 0}});
    addCompany(World::Gama, QStringLiteral("GAMA"));
    addEmployee(1, World::Alfa, QStringLiteral("ANA SOUZA"), {{QStringLiteral("CPF"), QStringLiteral("111.111.111-11")}});
    addEmployee(2, World::Alfa, QStringLiteral("BRUNO LIMA"));
    addEmployee(3, World::Alfa, QStringLiteral("CARLA DIAS"));
    addEmployee(1, World::Beta, QStringLiteral("DANIEL ROCHA"));
    addEmployee(2, World::Beta, QStringLiteral("ELISA MOURA"));
    World world;
    // The order of this list fixes the order of `exams`: index 0 is AUDIOMETRIA, index 2
    // HEMOGRAMA.
    for (const char *exam : {"AUDIOMETRIA", "ACUIDADE VISUAL", "HEMOGRAMA"})
        world.exams << addExam(QString::fromLatin1(exam));
    return world;
}

} // namespace talvora::test::Fixture
