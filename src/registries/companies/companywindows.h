#pragma once

namespace talvora {

// The client-company window, made known to the window registry.
void registerCompanyWindows();

} // namespace talvora
