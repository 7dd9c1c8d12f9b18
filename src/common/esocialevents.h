#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// The eSocial event operations that the client-company and ASO windows call. The eSocial library comes after
// those windows' libraries, so it installs its operations here at start-up and the windows reach them
// through this table. An operation not installed yet is empty: its caller makes its own checks and then
// answers with the program's notice that the function is not available.
namespace talvora::ESocialEvents {

struct Operations
{
    // "" when an S-2220 can be built from the ASO row, else the pending items, each ending in ";".
    std::function<QString(qint32 asoId)> ValidaS2220;
    // The event text, or a text beginning with "ERRO:".
    std::function<QString(qint32 asoId)> MontaXMLS2220;
    std::function<bool(qint32 asoId)> SalvaXMLS2220;

    std::function<QString(qint32 codFuncionario, qint32 codEmpresa)> ValidaS2190;
    std::function<bool(qint32 codFuncionario, qint32 codEmpresa)> SalvaXMLS2190;

    // True when stored. On false, `recusa` receives the builder's own refusal, written for the operator, and
    // stays as it was when the failure has none (the event could not be stored).
    std::function<bool(qint32 codEmpresa, QString *recusa)> SalvaXMLS1000;

    // True while the event row `id` of the event table `tabela` is being sent or queried, here or at another
    // workstation: the row must not be rewritten or deleted meanwhile.
    std::function<bool(const QString &tabela, qint32 id)> EventoEmTroca;
};

// What a command says when it would rewrite or delete the row of an event being sent or queried.
inline const QString TextoEmTroca =
    QStringLiteral("O evento está sendo transmitido ou consultado; aguarde a resposta do eSocial.");

// True, after saying so ("Atenção!"), when the event row `id` of `tabela` is being sent or queried; false
// otherwise, and when no eSocial operations are installed.
bool recusaEmTroca(const QString &tabela, qint32 id);

// Installs the operations given; those left empty keep what was installed before, so that each event's
// library installs its own.
void install(const Operations &operations);
const Operations &operations();
// Back to nothing installed (tests).
void reset();

} // namespace talvora::ESocialEvents
