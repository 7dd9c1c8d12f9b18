/*
 * Copies a SQLite database that may be in use. copy() creates the destination as an empty file,
 * then hands it to onlineBackup() or vacuumInto(), which open their own connections and fill it
 * through SQLite. Both helpers return an empty string on success and a Portuguese reason
 * otherwise; given a reason, copy() deletes the file, so a failed attempt leaves no half-filled
 * copy.
 */
#include "platform/sqlitecopy.h"

#include "platform/apperror.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace talvora::SqliteCopy {

namespace {

constexpr int BusyTimeoutMs = 10000;  // another workstation writing: wait for it, as the program's connection does

// The destructor closes the handle on each return path. It also runs after a failed open, where
// SQLite usually still hands out a handle, and sqlite3_close_v2() accepts null.
struct Connection
{
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
    QString error() const
    {
        // sqlite3_open_v2() leaves the handle null only when it cannot allocate one.
        if (!db)
            return QStringLiteral("memória insuficiente");
        return ErroDados::emMinuscula(ErroDados::descricao(QString::number(sqlite3_extended_errcode(db)),
                                                           QString::fromUtf8(sqlite3_errmsg(db)), QString()));
    }
};

bool open(Connection &c, const QString &path, int flags)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db, flags, nullptr);
    if (rc == SQLITE_OK)
        sqlite3_busy_timeout(c.db, BusyTimeoutMs);
    return rc == SQLITE_OK;
}

QString onlineBackup(const QString &source, const QString &destination)
{
    Connection from;
    if (!open(from, source, SQLITE_OPEN_READONLY))
        return from.error();
    Connection to;
    // Without SQLITE_OPEN_CREATE the file must already exist, so the one filled is the owner-only
    // file that copy() made.
    if (!open(to, destination, SQLITE_OPEN_READWRITE))
        return to.error();
    sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    // SQLite stores the error of a failed init in the destination connection.
    if (!backup)
        return to.error();
    // Every page in one step: one read transaction, so the copy is the database at one moment.
    int rc = sqlite3_backup_step(backup, -1);
    // Counts only its own sleeps: at most 100 of 100 ms each, on top of the connection's busy
    // timeout.
    for (int waited = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < BusyTimeoutMs; waited += 100) {
        sqlite3_sleep(100);
        rc = sqlite3_backup_step(backup, -1);
    }
    // The backup must be finished before the two connections close at the end of the scope.
    sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? QString() : to.error();
}

QString vacuumInto(const QString &source, const QString &destination)
{
    Connection from;
    if (!open(from, source, SQLITE_OPEN_READONLY))
        return from.error();
    sqlite3_stmt *statement = nullptr;
    // VACUUM INTO accepts an existing file only when it is empty, as copy() leaves it.
    if (sqlite3_prepare_v2(from.db, "VACUUM INTO ?", -1, &statement, nullptr) != SQLITE_OK)
        return from.error();
    const QByteArray target = destination.toUtf8();
    sqlite3_bind_text(statement, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? QString() : from.error();
}

} // namespace

QString copy(const QString &source, const QString &destination, Method method)
{
    if (!QFileInfo(source).isFile())
        return QStringLiteral("Banco de dados não encontrado: %1").arg(QDir::toNativeSeparators(source));
    // Made empty here, owner-only, and then filled: the copy is never readable by anyone else.
    const int fd = ::open(QFile::encodeName(destination).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes an existing destination fail here, so the removal further down only touches a
    // file made by this call.
    if (fd < 0)
        return QStringLiteral("Não foi possível copiar o banco de dados para %1: %2.")
            .arg(QDir::toNativeSeparators(destination), systemErrorText(errno));
    ::close(fd);
    const QString why = method == Method::OnlineBackup ? onlineBackup(source, destination) : vacuumInto(source, destination);
    if (!why.isEmpty()) {
        QFile::remove(destination);
        // Two databases may go into one archive: the message names the one that failed.
        return QStringLiteral("Não foi possível copiar o banco de dados %1: %2").arg(QDir::toNativeSeparators(source), why);
    }
    return QString();
}

} // namespace talvora::SqliteCopy
