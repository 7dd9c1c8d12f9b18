#include "esocial/esocial.h"

#include "common/esocialevents.h"
#include "esocial/s1000.h"
#include "esocial/s2190.h"
#include "esocial/s2220.h"

namespace talvora::ESocial {

void installEvents()
{
    ESocialEvents::Operations ops;
    ops.ValidaS2220 = &modESocial::ValidaS2220;
    ops.MontaXMLS2220 = &modESocial::MontaXMLS2220;
    ops.SalvaXMLS2220 = &modESocial::SalvaXMLS2220;
    ops.ValidaS2190 = &modESocial::ValidaS2190;
    ops.SalvaXMLS2190 = &modESocial::SalvaXMLS2190;
    ops.SalvaXMLS1000 = &modESocial::SalvaXMLS1000;
    ESocialEvents::install(ops);
}

} // namespace talvora::ESocial
