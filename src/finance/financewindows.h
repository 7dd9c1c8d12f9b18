#pragma once

namespace talvora {

// The finance windows, made known to the window registry.
void registerFinanceWindows();

} // namespace talvora
