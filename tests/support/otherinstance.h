#pragma once

#include <QByteArray>
#include <QString>

namespace talvora::test {

// Another instance of the program, run as a process of its own, and this one signal each other through files in
// a folder both see: touch() makes one (with `content`), waitForFile() waits for it (false after `timeoutMs`).
void touch(const QString &path, const QByteArray &content = QByteArray());
bool waitForFile(const QString &path, int timeoutMs);

} // namespace talvora::test
