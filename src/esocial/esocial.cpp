#include "esocial/esocial.h"

#include "common/esocialevents.h"
#include "esocial/s2220.h"

namespace talvora::ESocial {

void installEvents()
{
    ESocialEvents::Operations ops;
    ops.ValidaS2220 = &modESocial::ValidaS2220;
    ops.MontaXMLS2220 = &modESocial::MontaXMLS2220;
    ops.SalvaXMLS2220 = &modESocial::SalvaXMLS2220;
    ESocialEvents::install(ops);
}

} // namespace talvora::ESocial
