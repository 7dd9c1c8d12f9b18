#pragma once

#include <QString>
#include <QtGlobal>

// S-2221 (evtToxic): the toxicology exam of a professional driver, from one Exame_Toxicologico row.
namespace talvora::modESocial {

// The pending items of the exam row, each ending in ";", "" when the event can be built; one sentence
// ending in "." when the row is not found; "Erro ao validar dados do exame toxicológico: " and the failure
// when a read fails.
QString ValidaS2221(qint32 idExame);

// The event text, or "ERRO: " followed by the pending items or by the failure that stopped the build.
QString MontaXMLS2221(qint32 idExame);

// Builds the event and stores it in the exam row with the status "Gerado". False when the build gave
// "ERRO:", the row is gone, or storing failed.
bool SalvaXMLS2221(qint32 idExame);

} // namespace talvora::modESocial
