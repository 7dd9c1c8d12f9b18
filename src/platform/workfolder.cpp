#include "platform/workfolder.h"

#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace talvora::WorkFolder {

namespace {

const QString LockSuffix = QStringLiteral(".lock");

struct Run
{
    QString folder;         // this run's folder, "" until made
    QString programFolder;  // the program folder it was made in (each test sets its own)
    std::unique_ptr<QLockFile> lock;

    ~Run() { release(); }

    void release()
    {
        if (!lock)
            return;
        QDir(folder).removeRecursively();
        // A lock file that someone removed meanwhile is made again, so that unlocking finds what it removes.
        const QString lockPath = folder + LockSuffix;
        if (!QFileInfo::exists(lockPath) && QDir().mkpath(QFileInfo(lockPath).absolutePath()))
            QFile(lockPath).open(QIODevice::WriteOnly);
        lock->unlock();
        lock.reset();
        folder.clear();
    }
};

Run &run()
{
    static Run r;
    return r;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A folder of ours that nobody else can read: made owner-only, or, when it exists, a real folder (never a
// link) owned by this user, its permissions narrowed.
bool makePrivateFolder(const QString &path, QString &why)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        why = QStringLiteral("Não foi possível criar a pasta temporária %1: %2").arg(QDir::toNativeSeparators(path), systemError(errno));
        return false;
    }
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        why = QStringLiteral("A pasta temporária %1 não é uma pasta deste usuário.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        why = QStringLiteral("Não foi possível proteger a pasta temporária %1: %2").arg(QDir::toNativeSeparators(path), systemError(errno));
        return false;
    }
    return true;
}

// A lock that is never taken for stale by its age: a run may last all day, and a lock written by another
// workstation (whose processes cannot be seen from here) stays until that workstation's own next start.
std::unique_ptr<QLockFile> lockAt(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

QString root()
{
    return ProgramFolder::file(QStringLiteral("Temp"));
}

QString runFolder(QString *why)
{
    Run &r = run();
    if (r.lock && r.programFolder == ProgramFolder::path() && QFileInfo(r.folder).isDir())
        return r.folder;
    r.release();
    QString problem;
    if (!makePrivateFolder(root(), problem)) {
        if (why)
            *why = problem;
        return QString();
    }
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString name = QStringLiteral("execucao-%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        const QString folder = root() + QLatin1Char('/') + name;
        // The lock first, the folder after: a folder without its lock is always a leftover.
        std::unique_ptr<QLockFile> lock = lockAt(folder + LockSuffix);
        if (!lock->tryLock(0))
            continue;
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
            const int error = errno;
            lock->unlock();
            if (error == EEXIST)
                continue;
            if (why)
                *why = QStringLiteral("Não foi possível criar a pasta temporária %1: %2").arg(QDir::toNativeSeparators(folder), systemError(error));
            return QString();
        }
        r.folder = folder;
        r.programFolder = ProgramFolder::path();
        r.lock = std::move(lock);
        return folder;
    }
    if (why)
        *why = QStringLiteral("Não foi possível criar uma pasta temporária em %1.").arg(QDir::toNativeSeparators(root()));
    return QString();
}

void clearLeftovers()
{
    const QDir dir(root());
    if (!QFileInfo(root()).isDir() || QFileInfo(root()).isSymLink())
        return;
    const QString own = run().programFolder == ProgramFolder::path() ? run().folder : QString();
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        const QString path = info.absoluteFilePath();
        if (info.isDir() && !info.isSymLink()) {
            if (path == own)
                continue;
            const QString lockPath = path + LockSuffix;
            if (!QFileInfo::exists(lockPath)) {
                QDir(path).removeRecursively();
                continue;
            }
            // Taken only when the run that held it has ended.
            std::unique_ptr<QLockFile> lock = lockAt(lockPath);
            if (!lock->tryLock(0))
                continue;
            QDir(path).removeRecursively();
            lock->unlock();
        } else if (info.fileName().endsWith(LockSuffix) && !QFileInfo::exists(path.chopped(LockSuffix.size()))) {
            // A run killed between its lock and its folder.
            if (path.chopped(LockSuffix.size()) == own)
                continue;
            std::unique_ptr<QLockFile> lock = lockAt(path);
            if (lock->tryLock(0))
                lock->unlock();
        }
    }
}

} // namespace talvora::WorkFolder
