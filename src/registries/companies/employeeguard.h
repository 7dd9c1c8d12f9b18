#pragma once

#include <QString>
#include <QStringList>

namespace talvora {

// Whether an employee may be deleted: while a document or an eSocial admission names the employee (the
// pair of codes), deleting would leave those rows to the next employee given the same code.
namespace EmployeeGuard {

inline const QString MensagemExclusaoRecusada =
    QStringLiteral("Não é possível excluir este funcionário pois já existem Exames/ASOs cadastrados para ele!");

// The tables whose rows name an employee by both codes.
const QStringList &tabelasDependentes();

// True when a row of a document table names employee `codFunc` of company `codEmpresa`. Throws AppError
// when the database cannot answer.
bool funcionarioTemDocumentos(qint32 codFunc, qint32 codEmpresa);

// The guard as the deleting windows apply it: false, after the refusal (exclamation, "Atenção!"), while
// documents name the employee; false after MensagemErroDados when the database cannot answer.
bool podeExcluirFuncionario(qint32 codFunc, qint32 codEmpresa);

} // namespace EmployeeGuard
} // namespace talvora
