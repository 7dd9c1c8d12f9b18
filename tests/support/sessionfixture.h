#pragma once

#include <QString>

class QWidget;

namespace talvora {
class MDIPrincipal;
}

// The starting database and a session's main window over it, as most window tests begin and end.
namespace talvora::test {

// The starting database on the current test database: operator 1 "ADMINISTRADOR" with this password,
// the settings row (terms not accepted, first-run set-up not done) and clinic record 1.
void createStartingDatabase(const QString &administratorPassword = QStringLiteral("adm123"));

// A fresh main window, shown for the current session; false (main may be null) when it could not be
// built or never became exposed. Use it as QVERIFY(openSession(main)).
[[nodiscard]] bool openSession(MDIPrincipal *&main);

// Discards the main window with its children; an answer queued for a box that never came fails the test.
void closeSession();

class RelayedConnection;

// Opens the session's window `window` by its menu entry while the server behind `relayed` is silent: the
// opening gives up within the deadline and one data-error message says that the server did not answer,
// never that it refused the connection. `opened` is the window, null when it did not open.
void openOnASilentServer(MDIPrincipal *main, RelayedConnection &relayed, const QString &menuEntry,
                         const QString &window, QWidget *&opened);

} // namespace talvora::test
