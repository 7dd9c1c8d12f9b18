#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Zip archives of the files of one folder, and their extraction into a folder, on libzip.
//
// Progress reaches the caller as text messages of "|"-separated fields, counted from 1:
//   1 a number that grows with every message of the run, so that no two messages are the same text
//   2 the action code (Action)
//   3 empty
//   4 the file: the path on disk of the file being read or written
//   5 for errors and warnings, what went wrong; empty otherwise
//   6 empty
//   7 the percentage of that file done, 0 to 100
// A "|" inside a file name or a detail is shown as "¦", so that the fields stay where they are.
namespace talvora::ZipArchive {

enum Action : int {
    Compressing = 12,
    Compressed = 13,
    Extracting = 14,
    Extracted = 15,
    Error = 22,
    Warning = 23,
};

using MessageSink = std::function<void(const QString &message)>;

// A file archived under `nameInArchive` whose content is read from `sourcePath` instead of the folder's
// file of that name (a consistent copy of a file that may change while it is read, for instance). The name
// is a file name, or a path below the folder made of file names ("Financeiro/Dados.db").
struct Substitute
{
    QString nameInArchive;
    QString sourcePath;
};

struct CreateOptions
{
    // A folder and a wildcard for the names of its files: "/opt/clinica/*.*". Only the folder's own regular
    // files are archived, under their bare names: no subfolders, no folder names, no symbolic links (each
    // link that matches is skipped with a warning). "*.*" matches every name, with a dot or without, as it
    // does on Windows; any other wildcard ("*.txt", "Dados.?b") matches names regardless of case.
    QString includePattern;
    int compressionLevel = 3;
    // Subfolders of the folder ("eSocial") whose own regular files are archived too, under
    // "<subfolder>/<name>", by the same rules: the pattern's wildcard, no deeper folders, links skipped with
    // a warning. A subfolder that is missing adds nothing; one that is a link is skipped with a warning.
    QStringList subfolders;
    // Names in the archive ("Dados.db-wal", "eSocial/x.tmp") never archived, whatever the pattern says.
    QStringList excludedNames;
    // Each replaces the folder's file of the same name, or is added when the folder has none; an excluded
    // name stays excluded.
    QList<Substitute> substitutes;
};

struct ExtractOptions
{
    // Matched against the last part of each entry's name, as includePattern's wildcard is.
    QString pattern = QStringLiteral("*.*");
    QString targetFolder;  // must exist
    // false: the archive must be flat, every entry a bare file name. true: entries in subfolders go to the
    // same subfolders of the target, created as needed; folder entries add nothing of their own.
    bool restoreFolders = false;
};

struct EntryInfo
{
    QString name;       // as the archive writes it
    qint64 size = -1;   // the size it declares once extracted; -1 when it does not say
};

struct Listing
{
    bool ok = false;
    QString error;  // why the archive could not be read, for the operator
    QList<EntryInfo> entries;
};

struct Result
{
    bool ok = false;
    QString error;       // why it failed, for the operator; empty on success
    QStringList files;   // the names in the archive that were written or extracted
};

// Writes the archive at `archivePath`, replacing any file there only once the new archive is complete:
// a failure (a file that cannot be read, a folder that cannot be written, nothing matched) leaves the old
// archive as it was. The archive itself is never put into itself. A partial archive that an interrupted run
// left beside it is removed first; the archive is readable by its owner only. Every error is a Portuguese
// sentence that names the file and the cause.
Result create(const QString &archivePath, const CreateOptions &options, const MessageSink &sink = {});

// The entries of an archive, without extracting anything.
Listing list(const QString &archivePath);

// Extracts the matching files of the archive into the target folder, replacing what is there. The whole
// archive is checked first: an entry with an absolute name, a ".." or an empty part, a symbolic link or a
// device, an encrypted entry, or (flat) a name with a folder makes the whole archive refused, and nothing is
// written. Each file is written to a private temporary file beside its destination; only when every one has
// been written and checked are they renamed into place, so a damaged archive replaces nothing. Nothing is
// ever written outside the target folder: a folder of the way that is a link is refused, and a file at the
// destination that is a link is replaced, not followed. No file grows beyond the size the archive declares
// for it.
// `only`, when given, names the entries to extract (as the archive writes them), none at all when it is
// empty; the others are still checked, and a hostile one still refuses the whole archive.
Result extract(const QString &archivePath, const ExtractOptions &options, const MessageSink &sink = {},
               const std::optional<QStringList> &only = std::nullopt);

// The folder of `canonicalTarget` that `parts` names ({"eSocial"}; none: the target itself), made as
// needed. Every part that exists must be a real folder, not a link, and the result must lie inside the
// target. "" with `why` set (in Portuguese, naming the folder) when it cannot be had.
QString folderWithin(const QString &canonicalTarget, const QStringList &parts, QString &why);

// One progress message in the form above.
QString message(int action, const QString &file, int percent, const QString &detail = QString());

// Whether a file name matches a wildcard as the include and extract patterns are read.
bool matchesWildcard(const QString &fileName, const QString &wildcard);

} // namespace talvora::ZipArchive
