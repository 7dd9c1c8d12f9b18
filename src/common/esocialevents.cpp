/*
 * Keeps one table of operations for the whole process, filled by install() and read by callers,
 * and asks it whether an event row is busy before a command touches that row.
 */
#include "common/esocialevents.h"

#include "platform/messagebox.h"

namespace talvora::ESocialEvents {

namespace {
Operations &installed()
{
    // Built at the first call, so it is ready whatever the order of start-up.
    static Operations ops;
    return ops;
}

template<typename F>
void take(F &target, const F &given)
{
    // An empty std::function tests false: installing ValidaS2190 alone leaves the S-2220 entries
    // as they were.
    if (given)
        target = given;
}
} // namespace

void install(const Operations &operations)
{
    Operations &ops = installed();
    take(ops.ValidaS2220, operations.ValidaS2220);
    take(ops.MontaXMLS2220, operations.MontaXMLS2220);
    take(ops.SalvaXMLS2220, operations.SalvaXMLS2220);
    take(ops.ValidaS2190, operations.ValidaS2190);
    take(ops.SalvaXMLS2190, operations.SalvaXMLS2190);
    take(ops.SalvaXMLS1000, operations.SalvaXMLS1000);
    take(ops.EventoEmTroca, operations.EventoEmTroca);
}

bool recusaEmTroca(const QString &tabela, qint32 id)
{
    const Operations &ops = installed();
    if (!ops.EventoEmTroca || !ops.EventoEmTroca(tabela, id))
        return false;
    msgBox(TextoEmTroca, MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
    return true;
}

const Operations &operations()
{
    return installed();
}

void reset()
{
    installed() = Operations{};
}

} // namespace talvora::ESocialEvents
