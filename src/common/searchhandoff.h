#pragma once

#include <QString>
#include <QtGlobal>

// What the search window hands back to the window that asked for a pick. The search writes the values when
// it closes; the record or document window activated next takes them and clears them. All of it lives on
// the user-interface thread for the whole run.
namespace talvora::SearchHandoff {

// A window waits for a pick: set by the caller just before it opens the search, cleared by the search.
extern bool PesquisaAtiva;

// What the pending pick is for: 1 a client company, 2 an employee, 0 a record of the window itself.
extern qint16 TipoPesquisa;

// The first two fields of the picked row as text; the first is the record's code, "" when nothing is pending.
extern QString RetornoPesquisa1;
extern QString RetornoPesquisa2;

// Back to the values at the start of the run (tests).
void reset();

} // namespace talvora::SearchHandoff
