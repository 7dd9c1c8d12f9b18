#pragma once

#include <optional>

namespace talvora::KeyboardLocks {

// The state of Caps Lock and Num Lock where the windowing system tells it (X11); nullopt elsewhere,
// since Qt itself has no way to ask.
struct State
{
    std::optional<bool> capsLock;
    std::optional<bool> numLock;
};
State query();

} // namespace talvora::KeyboardLocks
