#pragma once

namespace talvora {

// Makes the exam catalogue known to the window registry under its class name.
void registerCatalogueWindows();

} // namespace talvora
