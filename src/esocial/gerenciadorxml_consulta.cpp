/*
 * Turns the manager's filters into one UNION ALL statement with its bound values, runs it and
 * hands out the rows. sqlEventosXML writes a SELECT for each table that fits the filters and adds
 * every criterion together with its value, so that placeholders and `params` keep the same order.
 * leEventosXML runs the statement and reads the columns by position, so the SELECT list and its
 * indexes must change together. consultaEventosXML only gathers those records into a list.
 */
#include "esocial/gerenciadorxml_consulta.h"

#include "platform/brformat.h"
#include "platform/database.h"
#include "platform/sqldialect.h"

#include <QSqlQuery>
#include <QStringList>

namespace talvora {

namespace {

// The table and the code go into the SQL text unbound, so they must stay constants of the program.
struct Parte
{
    const char *tabela;
    const char *codigo;
    bool registros;      // the names come from the registries (joined), not from the row itself
    bool temFuncionario; // the table holds an employee
};

// In the order in which equal moments are listed.
constexpr Parte Partes[] = {
    {"ASO", "S-2220", false, true},
    {"Exame_Toxicologico", "S-2221", true, true},
    {"Acidente_Trabalho", "S-2210", true, true},
    {"Registro_Preliminar", "S-2190", true, true},
    {"Registro_InfoEmpregador", "S-1000", true, false},
};

// Midnight at the start of the typed day, moved by `diasDepois`; an invalid moment, meaning no
// bound, when the text is not a date. "31/01/2024" with 1 gives 01/02/2024 00:00.
QDateTime inicioDoDia(const QString &texto, int diasDepois)
{
    const std::optional<QDate> data = BrFormat::parseDate(texto.trimmed());
    if (!data)
        return QDateTime();
    return QDateTime(data->addDays(diasDepois), QTime(0, 0));
}

} // namespace

QString sqlEventosXML(const FiltroEventosXML &filtro, QVariantList &params)
{
    params.clear();
    const QDateTime de = inicioDoDia(filtro.dataDe, 0);
    // The bound is the next midnight, compared with <, so the whole last day counts, whatever its
    // time of day.
    const QDateTime ateExclusive = inicioDoDia(filtro.dataAte, 1);
    QStringList partes;
    int ordem = 0;
    for (const Parte &parte : Partes) {
        // Counted before the skip, so a table keeps its number in `parte` whichever others are
        // left out.
        ++ordem;
        if (!parte.temFuncionario && filtro.codFuncionario > 0)
            continue;
        const QString t = QStringLiteral("t");
        QString empresa = QStringLiteral("t.empresa_nome");
        QString funcionario = QStringLiteral("t.funcionario_nome");
        QString juncoes;
        if (parte.registros) {
            empresa = QStringLiteral("c.Razao_Social");
            // The inner join leaves out a row whose company is not in Cadastro; the same holds for
            // the employee below.
            juncoes = QStringLiteral(" INNER JOIN Cadastro c ON t.empresa_codigo = c.Codigo");
            if (parte.temFuncionario) {
                funcionario = QStringLiteral("f.Nome");
                juncoes += QStringLiteral(" INNER JOIN Cadastro_Funcionario f ON t.funcionario_codigo = f.Cod_Func"
                                          " AND t.empresa_codigo = f.Empresa");
            } else {
                // Every part of a UNION needs the same columns, so a blank name fills the place.
                funcionario = QStringLiteral("''");
            }
        }
        QStringList criterios{QStringLiteral("t.status_esocial IS NOT NULL")};
        if (filtro.codEmpresa > 0) {
            criterios << QStringLiteral("t.empresa_codigo = ?");
            params << filtro.codEmpresa;
        }
        if (filtro.codFuncionario > 0) {
            // Two placeholders, two values: company 3 with its employee 15 binds 3, 15, 3, the
            // first from the company filter.
            criterios << QStringLiteral("t.funcionario_codigo = ?") << QStringLiteral("t.empresa_codigo = ?");
            params << filtro.codFuncionario << filtro.empresaDoFuncionario;
        }
        if (de.isValid()) {
            criterios << QStringLiteral("t.data_geracao_esocial >= ?");
            params << de;
        }
        if (ateExclusive.isValid()) {
            criterios << QStringLiteral("t.data_geracao_esocial < ?");
            params << ateExclusive;
        }
        if (!filtro.status.isEmpty()) {
            criterios << QStringLiteral("t.status_esocial = ?");
            params << filtro.status;
        }
        // The single arg() call replaces all markers in one pass, so a percent sign inside an
        // argument is not taken for another marker.
        partes << QStringLiteral("SELECT t.id AS id, %1 AS empresa_nome, %2 AS funcionario_nome, "
                                 "t.id_evento_esocial AS id_evento_esocial, t.status_esocial AS status_esocial, "
                                 "t.protocolo_esocial AS protocolo_esocial, t.nr_recibo AS nr_recibo, "
                                 "t.data_geracao_esocial AS data_geracao_esocial, '%3' AS tipo_evento, "
                                 "%4 AS parte FROM %5 %6%7 WHERE %8")
                      .arg(empresa, funcionario, QString::fromLatin1(parte.codigo), QString::number(ordem),
                           QString::fromLatin1(parte.tabela), t, juncoes, criterios.join(QStringLiteral(" AND ")));
    }
    // The order applies to the whole union and therefore names the output columns, not those of a
    // table.
    const SqlDialect dialect(Database::engine());
    return partes.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY ")
           + dialect.orderDescending(QStringLiteral("data_geracao_esocial"), SqlDialect::Nulls::Last)
           + QStringLiteral(", parte, id DESC");
}

void leEventosXML(const FiltroEventosXML &filtro, const std::function<void(const EventoXML &)> &cada)
{
    QVariantList params;
    const QString sql = sqlEventosXML(filtro, params);
    QSqlQuery q = Database::run(sql, params);
    Database::Rows rows(q);
    // One record serves all rows: `cada` must copy what it wants to keep, and every field has to
    // be set again for each row.
    EventoXML e;
    while (rows.next()) {
        e.id = rows.value(0).toInt();
        e.empresaNome = rows.value(1).toString();
        e.funcionarioNome = rows.value(2).toString();
        e.idEvento = rows.value(3).toString();
        e.status = rows.value(4).toString();
        e.protocolo = rows.value(5).toString();
        e.recibo = rows.value(6).toString();
        const QVariant data = rows.value(7);
        // The type of the value decides: a plain date becomes the start of its day, and the last
        // branch clears the moment left by the row before.
        if (data.typeId() == QMetaType::QDateTime)
            e.dataGeracao = data.toDateTime();
        else if (data.typeId() == QMetaType::QDate)
            e.dataGeracao = data.toDate().startOfDay();
        else
            e.dataGeracao = QDateTime();
        e.tipoEvento = rows.value(8).toString();
        cada(e);
    }
}

QList<EventoXML> consultaEventosXML(const FiltroEventosXML &filtro)
{
    QList<EventoXML> eventos;
    leEventosXML(filtro, [&eventos](const EventoXML &e) { eventos.append(e); });
    return eventos;
}

} // namespace talvora
