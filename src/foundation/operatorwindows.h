#pragma once

namespace talvora {

// Makes the operator register known to the window registry, for the menus and the toolbar.
void registerOperatorWindows();

} // namespace talvora
