#pragma once

class QCoreApplication;

namespace talvora {

// Qt's own texts (the buttons of a message box, the print and file dialogs) in Brazilian Portuguese,
// and Brazilian names in the calendar. Returns false when Qt's translation is not installed.
bool installPortuguese(QCoreApplication &app);

} // namespace talvora
