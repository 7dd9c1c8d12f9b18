/*
 * Makes three kinds of trouble for tests: writes from a second connection, a damaged table page in
 * the SQLite file, and a file system with no room left. Failures of a statement are thrown as
 * errors a test can catch, while a setup that cannot work ends the run through qFatal(). A refused
 * mount is the exception: it is only recorded, so the test can decide what to do.
 */
#include "support/faults.h"

#include "platform/apperror.h"
#include "platform/connectionstring.h"
#include "platform/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace talvora::test {

namespace {

// Gives each connection its own name, since Qt replaces an existing connection when a name is used
// twice.
int workstations = 0;

quint32 bigEndian(const QByteArray &bytes, int offset, int size)
{
    quint32 n = 0;
    // The cast to quint8 matters where char is signed: a byte such as 0xFF would otherwise widen
    // to a negative number and spoil the higher bits. The bytes 10 00 give 4096.
    for (int i = 0; i < size; ++i)
        n = (n << 8) | quint8(bytes.at(offset + i));
    return n;
}

} // namespace

OtherWorkstation::OtherWorkstation() : m_name(QStringLiteral("talvora_other_%1").arg(++workstations))
{
    const ConnectionSpec target = ConnectionSpec::parse(Database::connectionString());
    QSqlDatabase db;
    if (target.engine == Engine::SQLite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(target.dataSource);
        // Waits up to ten seconds for a lock held by the program before failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(target.host);
        if (target.port > 0)
            db.setPort(target.port);
        db.setDatabaseName(target.database);
        db.setUserName(target.user);
        if (!target.password.isEmpty())
            db.setPassword(target.password);
    }
    if (!db.open())
        qFatal("the other workstation cannot connect: %s", qPrintable(db.lastError().text()));
}

OtherWorkstation::~OtherWorkstation()
{
    {
        // The inner block ends this handle before removeDatabase(), which needs the connection to
        // be out of use. The `false` stops Qt from reopening it just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void OtherWorkstation::exec(const QString &sql, const QVariantList &params)
{
    value(sql, params);
}

QVariant OtherWorkstation::value(const QString &sql, const QVariantList &params)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    // Taken from the driver, because bindable() converts values differently by engine.
    const Engine engine = db.driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
    QSqlQuery q(db);
    // PostgreSQL prepares no transaction or lock statement: one without values runs as it is.
    if (params.isEmpty()) {
        if (!q.exec(sql))
            throw Database::toAppError(q.lastError());
        return q.next() ? q.value(0) : QVariant();
    }
    if (!q.prepare(sql))
        throw Database::toAppError(q.lastError());
    for (const QVariant &p : params)
        q.addBindValue(Database::bindable(p, engine));
    if (!q.exec())
        throw Database::toAppError(q.lastError());
    return q.next() ? q.value(0) : QVariant();
}

// The order matters: the root page and the path are read through the program's connection, which
// is then closed before the file is changed. The inner block also ends the query before that.
int damageTablePage(const QString &table, int leaf)
{
    quint32 root = 0;
    {
        QSqlQuery q = Database::run(
            QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"), {table});
        if (!q.next())
            qFatal("no table %s to damage", qPrintable(table));
        root = quint32(q.value(0).toLongLong());
    }
    const QString path = ConnectionSpec::parse(Database::connectionString()).dataSource;
    Database::close();

    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        qFatal("cannot open %s", qPrintable(path));
    const QByteArray header = file.read(100);
    quint32 pageSize = bigEndian(header, 16, 2);
    // A page of 65536 bytes does not fit the two-byte field, so SQLite stores 1 for it.
    if (pageSize == 1)
        pageSize = 65536;
    const auto readPage = [&](quint32 number) {
        // Pages are numbered from 1: with 4096-byte pages, page 2 starts at byte 4096.
        file.seek(qint64(number - 1) * pageSize);
        return file.read(pageSize);
    };

    // The table's B-tree, left to right: interior pages (type 5) point to their children, leaves (13) hold rows.
    QList<quint32> leaves;
    const std::function<void(quint32)> walk = [&](quint32 number) {
        const QByteArray page = readPage(number);
        // Page 1 begins with the 100-byte file header, so its tree header comes after that.
        const int h = number == 1 ? 100 : 0;
        const quint8 type = quint8(page.at(h));
        if (type == 0x0D) {
            leaves << number;
            return;
        }
        if (type != 0x05)
            qFatal("page %u of %s is not a table page", number, qPrintable(table));
        const int cells = int(bigEndian(page, h + 3, 2));
        // The cell pointers follow the 12-byte header of an interior page, two bytes each, and
        // each cell starts with the four-byte number of its left child.
        for (int i = 0; i < cells; ++i)
            walk(bigEndian(page, int(bigEndian(page, h + 12 + 2 * i, 2)), 4));
        // The rightmost child is kept in the header, not in a cell. Visiting it last keeps the
        // leaves in row order.
        walk(bigEndian(page, h + 8, 4));
    };
    walk(root);
    if (leaves.size() < 3)
        qFatal("%s fills %d leaf pages: too few to damage one in the middle", qPrintable(table), int(leaves.size()));

    // With 7 leaves the default is index 3, the fourth, which leaves three readable pages before
    // it.
    const quint32 victim = leaves.at(leaf < 0 ? leaves.size() / 2 : leaf);
    file.seek(qint64(victim - 1) * pageSize);
    // Zero is not a valid page type, so SQLite reports corruption when a scan gets here.
    file.write(QByteArray(int(pageSize), '\0'));
    file.close();
    return int(leaves.size());
}

// Whether the folder existed is noted before mkpath() creates it; afterwards the two cases would
// look the same.
FullDisk::FullDisk(const QString &path) : m_path(path), m_madeFolder(!QFileInfo::exists(path))
{
    QDir().mkpath(path);
    QProcess mount;
    mount.setProcessChannelMode(QProcess::MergedChannels);
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=64k"), QStringLiteral("tmpfs"), path});
    if (!mount.waitForFinished(20000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
        m_why = QStringLiteral("a full disk needs a small tmpfs, and mounting one is not permitted here: ")
                + QString::fromLocal8Bit(mount.readAll()).trimmed() + mount.errorString();
        // m_mounted stays false, so the destructor will not unmount anything.
        return;
    }
    m_mounted = true;
    // Page by page, then byte by byte, until the file system takes no more.
    QFile filler(QDir(path).filePath(QStringLiteral("enchimento")));
    // Unbuffered, so that each write reaches the file system and reports at once when space runs
    // out.
    if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // A short or failed write ends each round. The single bytes then take what was too small
        // for a 4096-byte block.
        for (const qsizetype block : {qsizetype(4096), qsizetype(1)}) {
            const QByteArray bytes(block, '\0');
            while (filler.write(bytes) == block) {
            }
        }
    }
}

// Unmounts first, because a folder cannot be removed while something is mounted on it.
FullDisk::~FullDisk()
{
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_path});
    if (m_madeFolder)
        QDir().rmdir(m_path);
}

} // namespace talvora::test
