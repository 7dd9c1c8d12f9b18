#pragma once

#include <QString>
#include <QtGlobal>

// S-2220 (evtMonit): the occupational health examination of one saved ASO certificate.
namespace talvora::modESocial {

// The pending items of the ASO row, each ending in ";", "" when the event can be built; one sentence ending
// in "." when the row is not found; "Erro ao validar dados do ASO: " and the failure when a read fails.
QString ValidaS2220(qint32 idASO);

// The event text, or "ERRO: " followed by the pending items or by the failure that stopped the build.
QString MontaXMLS2220(qint32 idASO);

// Builds the event and stores it in the ASO row with the status "Gerado". False when the build gave
// "ERRO:", the row is gone, or storing failed.
bool SalvaXMLS2220(qint32 idASO);

} // namespace talvora::modESocial
