#pragma once

#include <QString>
#include <QVariantList>

// Faults a clinic meets, made on purpose: a second workstation writing the same tables, a damaged file.
namespace talvora::test {

// Another workstation on the program's current database: a connection of its own, so that what it writes
// reaches the program only through the database, as a second machine's would.
class OtherWorkstation
{
public:
    OtherWorkstation();
    ~OtherWorkstation();
    OtherWorkstation(const OtherWorkstation &) = delete;
    OtherWorkstation &operator=(const OtherWorkstation &) = delete;

    // Runs one statement with its values bound as the program binds them; throws AppError on failure.
    void exec(const QString &sql, const QVariantList &params = {});
    // The first field of the first row the statement gives (invalid when none); throws AppError on failure.
    QVariant value(const QString &sql, const QVariantList &params = {});

private:
    QString m_name;
};

// Overwrites one leaf page of `table` in the program's SQLite database, as a failing disk leaves it: the
// rows on the pages before it still read, and a scan that reaches it fails. The program's connection is
// closed for the change and opens again at the next statement. The table must fill at least three pages.
// Returns the number of leaf pages the table had; `leaf` picks one of them (default: the middle one).
int damageTablePage(const QString &table, int leaf = -1);

// A disk with no free byte: a small memory file system mounted at `path` (made when missing) and filled, so
// that writing a file there fails as on a full disk; unmounted, and the folder removed if it was made, by the
// destructor. Mounting needs the right to mount: mounted() is false where it is not given, why() says so.
class FullDisk
{
public:
    explicit FullDisk(const QString &path);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_mounted; }
    const QString &why() const { return m_why; }

private:
    QString m_path;
    bool m_madeFolder = false;
    bool m_mounted = false;
    QString m_why;
};

} // namespace talvora::test
