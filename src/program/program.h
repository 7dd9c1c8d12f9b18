#pragma once

#include <QIcon>

namespace talvora::Program {

// Makes every window of the program known to the window registry. Start-up and every test executable
// call it once, before any window asks for another.
void registerAllWindows();

// The program's own icon, compiled in; set on the application, so that the main window, every child window
// and every dialog carry it.
QIcon icon();
void setApplicationIcon();

} // namespace talvora::Program
