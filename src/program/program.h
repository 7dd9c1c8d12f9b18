#pragma once

namespace talvora::Program {

// Makes every window of the program known to the window registry. Start-up and every test executable
// call it once, before any window asks for another.
void registerAllWindows();

} // namespace talvora::Program
