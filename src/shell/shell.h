#pragma once

namespace talvora::Shell {

// Makes the main window and the shared screens known to the window registry. Start-up (and every test
// executable) calls it once, before any window asks for the main window.
void registerWindows();

} // namespace talvora::Shell
