#pragma once

#include <QString>

namespace talvora::ProgramFolder {

// The folder of the executable, always with a final "/". Set once at start-up; each test sets its own.
QString path();
void set(const QString &folder);

// A file or folder of the installation, given relative to the program folder ("Data/config_db.txt").
QString file(const QString &relative);

} // namespace talvora::ProgramFolder
