#pragma once

#include <QString>

// A consistent copy of a SQLite database file while the program (and other workstations) may be using it:
// a file copied byte by byte while it is written is no database at all.
namespace talvora::SqliteCopy {

enum class Method {
    OnlineBackup,  // SQLite's online-backup API: the pages as they are, under one read transaction
    VacuumInto,    // VACUUM INTO: the database rebuilt into the copy
};

// Copies `source` into `destination`, which must not exist; the copy is readable by its owner only.
// Gives why it failed, in Portuguese, or "".
QString copy(const QString &source, const QString &destination, Method method = Method::OnlineBackup);

} // namespace talvora::SqliteCopy
