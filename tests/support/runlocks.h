#pragma once

#include <QString>

namespace talvora::test {

// Writes at `path` the lock file of a run of the program that was killed: its process no longer exists.
void writeDeadRunLock(const QString &path);

} // namespace talvora::test
