#include "common/esocialevents.h"

namespace talvora::ESocialEvents {

namespace {
Operations &installed()
{
    static Operations ops;
    return ops;
}

template<typename F>
void take(F &target, const F &given)
{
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
