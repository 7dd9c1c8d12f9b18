/*
 * Makes a dead run's lock by taking a real QLockFile of this process and putting in the number of
 * a child that has ended.
 */
#include "support/runlocks.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTest>

namespace talvora::test {

void writeDeadRunLock(const QString &path)
{
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    QVERIFY(gone.waitForStarted());
    const qint64 pid = gone.processId();
    // Waiting also reaps the child; unreaped, its number would still count as a process.
    QVERIFY(gone.waitForFinished());
    // A real lock of this process, its number replaced by the dead one's.
    const QString sample = path + QStringLiteral(".amostra");
    QByteArray contents;
    {
        QLockFile lock(sample);
        QVERIFY(lock.tryLock(0));
        // Read while the lock is held, since QLockFile removes its file on release.
        QFile f(sample);
        QVERIFY(f.open(QIODevice::ReadOnly));
        contents = f.readAll();
    }
    contents = QByteArray::number(pid) + contents.mid(contents.indexOf('\n'));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(contents), contents.size());
}

} // namespace talvora::test
