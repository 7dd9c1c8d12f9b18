#pragma once

namespace talvora {

// The client-company and employee windows, made known to the window registry.
void registerCompanyWindows();

} // namespace talvora
