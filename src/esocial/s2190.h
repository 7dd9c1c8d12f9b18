#pragma once

#include <QString>
#include <QtGlobal>

// S-2190 (evtAdmPrelim): the preliminary admission of one employee of a client company, kept in
// Registro_Preliminar, one row per employee and company (employee codes restart in every company).
namespace talvora::modESocial {

// The pending items of the employee, each ending in ";", "" when the event can be built;
// "Funcionario nao encontrado." when the company has no employee of that code; "Erro ao validar dados do
// funcionario: " and the failure when a read fails.
QString ValidaS2190(qint32 codFunc, qint32 codEmpresa);

// The event text, or "ERRO: " followed by the pending items, or "ERRO: Erro ao montar XML: " and the failure
// that stopped the build (a company that is not registered, for one).
QString MontaXMLS2190(qint32 codFunc, qint32 codEmpresa);

// Builds the event and stores it with the status "Gerado" in the pair's Registro_Preliminar row, adding the
// row when there is none. False, with nothing stored, when the build gave "ERRO:" or storing failed.
bool SalvaXMLS2190(qint32 codFunc, qint32 codEmpresa);

} // namespace talvora::modESocial
