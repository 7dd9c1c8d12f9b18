#pragma once

#include <QString>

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

} // namespace talvora::test
