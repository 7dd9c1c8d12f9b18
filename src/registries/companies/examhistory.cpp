/*
 * Gathers the documents of one employee from seven tables into a list grid and opens the one that
 * is double-clicked. The load binds the employee and company codes once per table and keeps each
 * document's id as the key of its row. On a double-click, the key and the Tipo text of the row
 * lead through the Kinds table to a window, which then loads that record. The kind texts in Kinds
 * and in the query must therefore stay equal, or a row opens nothing.
 */
#include "registries/companies/examhistory.h"

#include "common/gradelista.h"
#include "common/windowcalls.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/values.h"
#include "shell/menucommands.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

namespace talvora::ExamHistory {

namespace {

struct Kind
{
    const char *tipo;
    const char *window;  // "" when the kind has none
};

// In the order of the query's selections, which is also the order of documents of one date.
const Kind Kinds[] = {
    {"ASO", "frmASO"},
    {"Encaminhamento", "frmEncaminhamento"},
    {"Atestado Clinico", ""},
    {"Audiometria", "frmAudiometria"},
    {"Acuidade Visual", "frmAcuidadeVisual"},
    {"Exame Toxicologico", "frmExameToxicologico"},
    {"CAT", "frmAcidenteTrabalho"},
};

// Must equal the number of selections in query(): each has two placeholders, so the load binds 7 x
// 2 = 14 values. A table added to the query needs this count raised with it.
constexpr int SelectionCount = 7;

// Column of the query's result.
enum Column { ColId, ColData, ColTipo, ColDescricao, ColResultado, ColSimNao, ColStatus };

QString dateCell(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return BrFormat::date(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return BrFormat::date(v.toDateTime().date());
    // A Null date is neither type, so a document without a date shows an empty cell.
    return QString();
}

} // namespace

const QStringList &kinds()
{
    static const QStringList all = [] {
        QStringList k;
        for (const Kind &kind : Kinds)
            k << QString::fromLatin1(kind.tipo);
        return k;
    }();
    return all;
}

QString windowOf(const QString &kind)
{
    for (const Kind &k : Kinds)
        if (kind == QLatin1String(k.tipo))
            return QString::fromLatin1(k.window);
    // A kind that is not in the table gives the same empty text as one that has no window, so
    // callers cannot tell the two apart.
    return QString();
}

QString query()
{
    // Every column holds one type in all seven selections (PostgreSQL refuses to unite an integer with a
    // text): numbers become their digits, and a yes/no result travels in a column of its own, so that it is
    // written as every truth value of the program is. Documents without a date come last; those of one date
    // stand in the order of the kinds, the newest row first.
    const auto where = QStringLiteral(" WHERE funcionario_codigo = ? AND empresa_codigo = ?");
    // The first selection names the columns of the whole union; the others only have to match it
    // in number, order and type. The figure in ordem repeats the kind's place in Kinds, from 1 for
    // ASO to 7 for CAT.
    const QStringList selections{
        QStringLiteral("SELECT id, data_exame AS data_evento, 1 AS ordem, 'ASO' AS tipo, CAST(tipo_exame AS TEXT) AS descricao, "
                       "CAST(NULL AS TEXT) AS resultado, apto AS sim_nao, CAST(status_esocial AS TEXT) AS status FROM ASO"),
        QStringLiteral("SELECT id, data_exame, 2, 'Encaminhamento', 'Encaminhamento para Exames', CAST(justificativa AS TEXT), "
                       "CAST(NULL AS INTEGER), CAST(NULL AS TEXT) FROM Encaminhamento"),
        QStringLiteral("SELECT id, data_exame, 3, 'Atestado Clinico', 'Atestado Clinico Ocupacional', '', "
                       "CAST(NULL AS INTEGER), CAST(NULL AS TEXT) FROM Atestado_Clinico_Ocupacional"),
        QStringLiteral("SELECT id, data_exame, 4, 'Audiometria', CAST(tipo_exame AS TEXT), CAST(parecer_audiologico AS TEXT), "
                       "CAST(NULL AS INTEGER), CAST(NULL AS TEXT) FROM Atestado_Audiometria"),
        QStringLiteral("SELECT id, data_exame, 5, 'Acuidade Visual', 'Acuidade Visual', CAST(acuidade_long_resultado AS TEXT), "
                       "CAST(NULL AS INTEGER), CAST(NULL AS TEXT) FROM Atestado_Acuidade_Visual"),
        QStringLiteral("SELECT id, data_coleta, 6, 'Exame Toxicologico', 'Exame Toxicologico do Motorista', CAST(NULL AS TEXT), "
                       "apto, CAST(status_esocial AS TEXT) FROM Exame_Toxicologico"),
        QStringLiteral("SELECT id, dt_acid, 7, 'CAT', 'Comunicacao de Acidente de Trabalho', CAST(tp_acid AS TEXT), "
                       "CAST(NULL AS INTEGER), CAST(status_esocial AS TEXT) FROM Acidente_Trabalho"),
    };
    QStringList bound;
    for (const QString &s : selections)
        bound << s + where;
    // PostgreSQL puts Nulls first in a descending sort, so the CASE sorts before the date: 0 for
    // dated rows, 1 for undated ones. Two ASOs of one day with ids 5 and 8 come out as 8, then 5.
    return QStringLiteral("SELECT id, data_evento, tipo, descricao, resultado, sim_nao, status FROM (")
           + bound.join(QStringLiteral(" UNION ALL "))
           + QStringLiteral(") historico ORDER BY CASE WHEN data_evento IS NULL THEN 1 ELSE 0 END, data_evento DESC, ordem, id DESC");
}

void ConfiguraGridExames(GradeLista *grid)
{
    // The five shares add up to 100.
    grid->configura({QStringLiteral("Data"), QStringLiteral("Tipo"), QStringLiteral("Descricao"), QStringLiteral("Resultado"),
                     QStringLiteral("Status eSocial")},
                    {12, 15, 33, 25, 15}, 250);
    grid->grade()->setFormatter(1, dateCell);
    AjustaColunasGridExames(grid);
}

void AjustaColunasGridExames(GradeLista *grid)
{
    grid->ajustaColunas();
}

void CarregaGridExames(GradeLista *grid, qint32 codFuncionario, qint32 codEmpresa)
{
    // The former state is kept and put back at the end, so a caller that had already stopped the
    // drawing does not find it switched on again.
    const bool drawing = grid->updatesEnabled();
    grid->setUpdatesEnabled(false);
    ConfiguraGridExames(grid);
    QList<GradeListaModel::Row> rows;
    if (codFuncionario != 0) {
        try {
            QVariantList params;
            for (int i = 0; i < SelectionCount; ++i)
                params << codFuncionario << codEmpresa;
            QSqlQuery q = Database::run(query(), params);
            while (Database::next(q)) {
                GradeListaModel::Row row;
                row.key = Database::readValue(q, ColId).toLongLong();
                const QVariant simNao = Database::readValue(q, ColSimNao);
                QVariant resultado = Database::readValue(q, ColResultado);
                // Only the ASO and toxicology selections can fill the yes/no column. When it holds
                // a value, that value replaces the text result as a true or false: 0 is false, any
                // other number true.
                if (!Values::isNull(simNao))
                    resultado = QVariant(simNao.toLongLong() != 0);
                row.cells = {Database::readValue(q, ColData), Database::readValue(q, ColTipo), Database::readValue(q, ColDescricao),
                             resultado, Database::readValue(q, ColStatus)};
                rows << row;
            }
        } catch (const AppError &) {
            // A history that cannot be read stays empty, without a message.
            rows.clear();
        }
    }
    // Also reached with code 0 and after a failed query, then with no rows, so the former
    // employee's documents do not remain.
    grid->preenche(std::move(rows));
    grid->setUpdatesEnabled(drawing);
}

void gridExames_Click(GradeLista *grid)
{
    grid->clique();
}

void gridExames_DblClick(GradeLista *grid)
{
    const int linha = grid->linhaAtual();
    // Row 0 is the header, so documents start at row 1 and a grid of fewer than two rows has none.
    if (grid->linhas() < 2 || linha < 1)
        return;
    const qint64 id = grid->chave(linha);
    if (id == 0)
        return;
    const QString tipo = grid->texto(linha, 2).trimmed();
    // Tested before the window is looked up: this kind has no window, and the lookup would end the
    // handler without a word to the operator.
    if (tipo == QLatin1String("Atestado Clinico")) {
        msgBox(MensagemAtestadoClinico, MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atencao!"));
        return;
    }
    const QString window = windowOf(tipo);
    if (window.isEmpty())
        return;
    // A kind whose window the program does not have yet gets the notice of a function not yet available.
    QWidget *opened = MenuCommands::openWindow(window, MenuCommands::Show::NoFocus);
    if (!opened)
        return;
    WindowCalls::call(opened, "AbreRegistro", {qint32(id)});
    WindowCalls::giveFocus(opened);
}

void ligaGridExames(GradeLista *grid)
{
    // The grid is both sender and context, so the connections end with it. Calling this twice for
    // one grid would run each handler twice per click.
    QObject::connect(grid, &GradeLista::clicked, grid, [grid] { gridExames_Click(grid); });
    QObject::connect(grid, &GradeLista::doubleClicked, grid, [grid] { gridExames_DblClick(grid); });
}

} // namespace talvora::ExamHistory
