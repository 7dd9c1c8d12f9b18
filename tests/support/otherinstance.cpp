/*
 * Lets processes signal each other through files: one creates a file, the other polls until it
 * exists.
 */
#include "support/otherinstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace talvora::test {

// An existing file is emptied first.
void touch(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

bool waitForFile(const QString &path, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Looks before checking the clock, so a file already there is found even with a timeout of 0.
    while (!QFile::exists(path)) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace talvora::test
