#pragma once

#include <QString>
#include <QtGlobal>

// S-2210 (evtCAT): the communication of a work accident (CAT), from one Acidente_Trabalho row, stored back in
// that row.
namespace talvora::modESocial {

// The pending items of the accident row, each ending in ";", "" when the event can be built;
// "Acidente não encontrado (id=N)." when there is no such row; "Erro ao validar dados do acidente: " and the
// failure when a read fails.
QString ValidaS2210(qint32 idCAT);

// The event text, or "ERRO: " followed by the pending items or by the failure that stopped the build.
QString MontaXMLS2210(qint32 idCAT);

// Builds the event and stores it in the accident row with the status "Gerado". False when the build gave
// "ERRO:", the row is gone, or storing failed.
bool SalvaXMLS2210(qint32 idCAT);

} // namespace talvora::modESocial
