#pragma once

namespace talvora {

// Makes the settings window known to the window registry under its class name.
void registerSettingsWindows();

} // namespace talvora
