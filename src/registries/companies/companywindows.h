#pragma once

namespace talvora {

// The client-company window, the employee window and the employee browser, made known to the window registry.
void registerCompanyWindows();

} // namespace talvora
