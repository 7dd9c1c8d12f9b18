#pragma once

#include <QString>
#include <QtGlobal>

// S-1000 (evtInfoEmpregador): a client company made known to eSocial as an employer, always as an inclusion
// valid from the month of generation; kept in Registro_InfoEmpregador, one row per company.
namespace talvora::modESocial {

// The event text, or "ERRO: Empresa nao encontrada.", "ERRO: CNPJ/CPF da empresa nao preenchido." or
// "ERRO: Erro ao montar XML: " and the failure that stopped the build. The company's only checks.
QString MontaXMLS1000(qint32 codEmpresa);

// Builds the event and stores it with the status "Gerado" and the month of its validity in the company's
// Registro_InfoEmpregador row, adding the row when there is none. False, with nothing stored, when the build
// gave "ERRO:" or storing failed; `recusa`, when given, then receives the builder's refusal without its
// "ERRO: " (TextoDaFalha), for the window to show as it is, and stays as it was when storing failed.
bool SalvaXMLS1000(qint32 codEmpresa, QString *recusa = nullptr);

} // namespace talvora::modESocial
