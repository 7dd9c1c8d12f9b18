/*
 * Keeps one function for the whole process: setEnabler replaces it, enable calls it or, while
 * empty, does nothing.
 */
#include "common/navigation.h"

namespace talvora::Navigation {

namespace {
Enabler &stored()
{
    static Enabler enabler;
    return enabler;
}
} // namespace

void setEnabler(Enabler enabler)
{
    stored() = std::move(enabler);
}

void enable(bool enabled)
{
    if (stored())
        stored()(enabled);
}

} // namespace talvora::Navigation
