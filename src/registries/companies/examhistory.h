#pragma once

#include <QString>
#include <QStringList>

namespace talvora {

class GradeLista;

// The history of the documents the clinic holds for one employee, newest first, drawn from the seven
// document tables into a list grid; a double-click opens a document in its own window. The employee window
// hosts the grid and calls these with the employee it shows.
namespace ExamHistory {

// The kinds as the Tipo column writes them, in the order documents of one date stand in.
const QStringList &kinds();
// The class of the window that opens a kind's documents; "" for a kind that has none.
QString windowOf(const QString &kind);

inline const QString MensagemAtestadoClinico = QStringLiteral("Esta tela ainda nao esta disponivel para visualizacao.");

// The one query of the history: every document of employee ? of company ? (the pair bound in that order
// for each of the seven tables), giving id, event date, kind, description, result, yes/no result, status.
QString query();

// The grid's six headers, its 250-twip rows and its column shares, with the header and one empty row.
void ConfiguraGridExames(GradeLista *grid);
void AjustaColunasGridExames(GradeLista *grid);
// Rebuilds the grid with the employee's documents; with employee code 0 no query runs. A query that
// cannot be run leaves the empty grid, without a message.
void CarregaGridExames(GradeLista *grid, qint32 codFuncionario, qint32 codEmpresa);

void gridExames_Click(GradeLista *grid);
void gridExames_DblClick(GradeLista *grid);
// Connects the grid's click and double-click to the two handlers above.
void ligaGridExames(GradeLista *grid);

} // namespace ExamHistory
} // namespace talvora
