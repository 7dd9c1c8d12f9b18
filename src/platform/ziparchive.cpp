/*
 * Writes, lists and extracts zip archives through libzip, telling progress and failures as text
 * messages to a sink. create() first gathers a plan of files and registers a FileSource for each;
 * the contents are read only inside zip_close(), when libzip calls back. extract() checks the
 * entries, unpacks the chosen ones into temporary files beside their destinations and renames
 * these after the last one is complete. list() and extract() open archives through the same
 * function, which turns libzip's error into a Portuguese reason.
 */
#include "platform/ziparchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include "platform/systemerror.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace talvora::ZipArchive {

namespace {

// Used for a file whose own mode cannot be read.
constexpr mode_t DefaultMode = 0644;

// The bar separates the fields of message(), so one inside a file name or a detail would shift the
// fields after it. It is replaced by the broken bar, U+00A6.
QString shown(QString text)
{
    return text.replace(QLatin1Char('|'), QChar(0x00A6));
}

// Keeps a reference to the sink, which must outlive the reporter. With an empty sink no message is
// built, so the sequence number of message() does not advance either.
class Reporter
{
public:
    explicit Reporter(const MessageSink &sink) : m_sink(sink) {}

    void operator()(int action, const QString &file, int percent, const QString &detail = QString()) const
    {
        if (m_sink)
            m_sink(message(action, file, percent, detail));
    }

private:
    const MessageSink &m_sink;
};

// 50 of 200 bytes give 25. An empty file or an unknown size (-1) gives 100, which the progress
// code does not report because it passes on only values below 100. The clamp covers a file that
// grows while it is read.
int percentOf(qint64 done, qint64 size)
{
    if (size <= 0)
        return 100;
    return int(std::clamp<qint64>(done * 100 / size, 0, 100));
}

// libzip's errors in Portuguese: its own texts are English ("Not a zip archive", "Seek error: No space
// left on device") and never reach the operator.
bool isSystemError(int zipCode)
{
    // The kind of a code can only be asked of an error object, so a temporary one is made and
    // released here.
    zip_error_t error;
    zip_error_init_with_code(&error, zipCode);
    const bool system = zip_error_system_type(&error) == ZIP_ET_SYS;
    zip_error_fini(&error);
    return system;
}

// Gives the phrase for libzip's code and, where that code stems from a system call, the reason of
// the system: ZIP_ER_WRITE with ENOSPC becomes "erro de gravação (não há espaço livre no disco)".
QString zipErrorText(int zipCode, int systemCode)
{
    QString text;
    switch (zipCode) {
    case ZIP_ER_MULTIDISK: text = QStringLiteral("arquivos compactados em vários volumes não são aceitos"); break;
    case ZIP_ER_RENAME: text = QStringLiteral("não foi possível dar o nome final ao arquivo gravado"); break;
    case ZIP_ER_CLOSE: text = QStringLiteral("não foi possível concluir a gravação"); break;
    case ZIP_ER_SEEK: text = QStringLiteral("erro ao posicionar no arquivo"); break;
    case ZIP_ER_READ: text = QStringLiteral("erro de leitura"); break;
    case ZIP_ER_WRITE: text = QStringLiteral("erro de gravação"); break;
    // Checksum, inflate and consistency errors all tell the operator the same thing: the archive's
    // contents are broken.
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_INCONS: text = QStringLiteral("o arquivo compactado está danificado"); break;
    case ZIP_ER_NOENT: text = QStringLiteral("arquivo não encontrado"); break;
    case ZIP_ER_EXISTS: text = QStringLiteral("o arquivo já existe"); break;
    case ZIP_ER_OPEN: text = QStringLiteral("não foi possível abrir o arquivo"); break;
    case ZIP_ER_TMPOPEN: text = QStringLiteral("não foi possível criar o arquivo temporário da gravação"); break;
    case ZIP_ER_MEMORY: text = QStringLiteral("memória insuficiente"); break;
    case ZIP_ER_COMPNOTSUPP: text = QStringLiteral("o método de compactação não é aceito"); break;
    case ZIP_ER_EOF: text = QStringLiteral("o arquivo compactado está incompleto"); break;
    case ZIP_ER_NOZIP: text = QStringLiteral("o arquivo não é um arquivo compactado (zip)"); break;
    case ZIP_ER_REMOVE: text = QStringLiteral("não foi possível remover o arquivo"); break;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: text = QStringLiteral("o arquivo compactado é protegido por senha"); break;
    case ZIP_ER_RDONLY: text = QStringLiteral("o arquivo compactado é somente para leitura"); break;
    default: text = QStringLiteral("erro interno da biblioteca de compactação (número %1)").arg(zipCode); break;
    }
    // Without the second test a leftover errno would be appended to errors that have nothing to do
    // with the system.
    if (systemCode != 0 && isSystemError(zipCode))
        text += QStringLiteral(" (%1)").arg(systemErrorText(systemCode));
    return text;
}

// Takes both codes from the error object, so errno may have changed since the failure.
QString zipErrorText(zip_error_t *error)
{
    return zipErrorText(zip_error_code_zip(error), zip_error_code_system(error));
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Writes all of `data` to a file descriptor; false with errno set when the disk refuses.
bool writeAll(int fd, const char *data, qint64 size)
{
    // write() may accept only part of the data: when 100 of 256 bytes are taken, the next round
    // offers the remaining 156.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            // A signal interrupted the call before anything was written; the same bytes are
            // offered again.
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The partial archives that an interrupted run left beside `archivePath`: libzip writes a new archive to
// "<name>.XXXXXX" and renames it only at the end. Only regular files of this user are taken.
void removePartialArchives(const QString &archivePath)
{
    const QFileInfo archive(archivePath);
    const QDir folder = archive.absoluteDir();
    // Exactly a dot and six letters or digits: for "Dados.zip", the file "Dados.zip.a1B2c3"
    // matches while "Dados.zip.bak" stays.
    static const QRegularExpression partial(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QString prefix = archive.fileName();
    const QStringList names = folder.entryList({prefix + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // The listing above treats "*", "?" or "[" in the archive's own name as wildcards, so the
        // literal prefix is compared again before anything is deleted.
        if (!name.startsWith(prefix) || !partial.match(name.mid(prefix.size())).hasMatch())
            continue;
        struct stat st {};
        const QByteArray path = QFile::encodeName(folder.absoluteFilePath(name));
        // lstat() does not follow links, so a symbolic link is not a regular file here and is left
        // alone.
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(path.constData());
    }
}

// While an archive is written, what it creates is readable by its owner only.
class OwnerOnly
{
public:
    // The umask belongs to the whole process: until the destructor runs, files created by other
    // threads lose the group and other permissions too.
    OwnerOnly() : m_previous(::umask(077)) {}
    ~OwnerOnly() { ::umask(m_previous); }
    // A copy would restore the old mask when destroyed, while the original still needs the strict
    // one.
    OwnerOnly(const OwnerOnly &) = delete;
    OwnerOnly &operator=(const OwnerOnly &) = delete;

private:
    mode_t m_previous;
};

// "/opt/clinica/*.*" -> ("/opt/clinica", "*.*"); a pattern without a folder names the current folder.
std::pair<QString, QString> splitPattern(const QString &pattern)
{
    const QString p = QDir::fromNativeSeparators(pattern);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QStringLiteral("."), p};
    const QString folder = slash == 0 ? QStringLiteral("/") : p.left(slash);
    return {folder, p.mid(slash + 1)};
}

// One path component: both kinds of slash are refused, as are the empty name and the two dot
// names, which stand for folders.
bool isBareName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// "Dados.db" or "Financeiro/Dados.db": file names joined by "/", nothing that could leave the folder.
bool isRelativeName(const QString &name)
{
    // "/Dados.db" and "a//b" split into an empty part and "../x" into "..", and isBareName()
    // refuses each of these.
    const QStringList parts = name.split(QLatin1Char('/'));
    return std::all_of(parts.cbegin(), parts.cend(), isBareName);
}

// stat() follows links, so a link gives the mode of its target. `found` tells a real mode from the
// default, and the mask drops the set-id and sticky bits.
mode_t permissionsOf(const QString &path, bool &found)
{
    struct stat st {};
    found = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    return found ? (st.st_mode & 0777) : DefaultMode;
}

// ---- writing -------------------------------------------------------------------------------------------

struct CreateRun
{
    Reporter report;
    QString firstError;

    // Each failure is reported, but the first one is kept as the result's error: an unreadable
    // source file makes zip_close() fail afterwards as well, and the file is the useful thing to
    // name.
    void failed(const QString &file, const QString &why)
    {
        report(Error, file, 0, why);
        if (firstError.isEmpty())
            firstError = why;
    }
};

// A libzip source that reads one file of ours, so that each file's own progress can be told while
// zip_close compresses it. libzip frees it (ZIP_SOURCE_FREE) when it no longer needs it.
struct FileSource
{
    // Not owned; it must live until zip_close() or zip_discard() has released the source.
    CreateRun *run = nullptr;
    QString sourcePath;  // where the bytes come from
    QString shownPath;   // what the messages name
    int fd = -1;
    qint64 size = 0;
    qint64 done = 0;
    // The last percentage told, so that many small reads within one percent give a single message.
    int lastPercent = -1;
    bool failed = false;
    // libzip fetches this through ZIP_SOURCE_ERROR after a callback has returned -1.
    zip_error_t error;

    FileSource(CreateRun *r, const QString &source, const QString &shownAs)
        : run(r), sourcePath(source), shownPath(shownAs)
    {
        zip_error_init(&error);
    }
    ~FileSource()
    {
        // Reached with an open descriptor when libzip frees the source without closing it first.
        if (fd >= 0)
            ::close(fd);
        zip_error_fini(&error);
    }

    // Records the error for libzip, tells the operator once per source, and returns the -1 with
    // which a callback signals failure.
    zip_int64_t fail(int zipCode, const QString &why)
    {
        zip_error_set(&error, zipCode, errno);
        if (!failed)
            run->failed(shownPath, why);
        failed = true;
        return -1;
    }

    void progress()
    {
        // 100 is held back: the close command sends the final message, once the file has been read
        // to its end.
        const int p = percentOf(done, size);
        if (p != lastPercent && p < 100) {
            lastPercent = p;
            run->report(Compressing, shownPath, p);
        }
    }

    // libzip drives the source through these commands: it asks for the file's data, opens, reads
    // until 0 comes back, closes, and frees at last. `userdata` is the FileSource given to
    // zip_source_function_create().
    static zip_int64_t callback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto *self = static_cast<FileSource *>(userdata);
        switch (cmd) {
        case ZIP_SOURCE_OPEN: {
            self->fd = ::open(QFile::encodeName(self->sourcePath).constData(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            if (self->fd < 0 || ::fstat(self->fd, &st) != 0)
                return self->fail(ZIP_ER_OPEN, QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                                   .arg(native(self->shownPath), systemErrorText(errno)));
            // The size comes from the opened descriptor, and the counters restart so that a source
            // opened again tells its progress from the beginning.
            self->size = st.st_size;
            self->done = 0;
            // Zero counts as told already, because the message below announces it.
            self->lastPercent = 0;
            self->run->report(Compressing, self->shownPath, 0);
            return 0;
        }
        case ZIP_SOURCE_READ: {
            ssize_t n = -1;
            do
                n = ::read(self->fd, data, size_t(len));
            while (n < 0 && errno == EINTR);
            if (n < 0)
                return self->fail(ZIP_ER_READ, QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                                   .arg(native(self->shownPath), systemErrorText(errno)));
            self->done += n;
            if (n > 0)
                self->progress();
            // Zero tells libzip that the file has ended.
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            if (self->fd >= 0) {
                // libzip also closes a source after a failure, when fewer bytes than the size were
                // read; no completion message goes out then. An empty file counts as complete, 0
                // of 0.
                const bool complete = self->done >= self->size;
                ::close(self->fd);
                self->fd = -1;
                if (complete && !self->failed)
                    self->run->report(Compressed, self->shownPath, 100);
            }
            return 0;
        case ZIP_SOURCE_STAT: {
            // The macro checks that libzip's buffer can hold the structure; otherwise it sets the
            // error and gives null.
            zip_stat_t *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &self->error);
            if (!st)
                return -1;
            const QFileInfo info(self->sourcePath);
            if (!info.exists() || !info.isFile()) {
                // No failed system call is guaranteed at this point, so errno is given a value for
                // fail() to store.
                errno = ENOENT;
                return self->fail(ZIP_ER_OPEN, QStringLiteral("Arquivo não encontrado: %1").arg(native(self->shownPath)));
            }
            zip_stat_init(st);
            st->size = zip_uint64_t(info.size());
            st->mtime = time_t(info.lastModified().toSecsSinceEpoch());
            // libzip uses only the fields flagged here as valid.
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, len);
        case ZIP_SOURCE_FREE:
            // `self` is gone after this line, so the case must return without touching it.
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Announces plain reading from start to end; seeking and writing are not offered.
            return ZIP_SOURCE_SUPPORTS_READABLE;
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// One file to be archived. For a substitute, `sourcePath` is the replacement that is read, while
// `shownPath` is the folder's file that the operator knows.
struct Planned
{
    QString name;        // in the archive
    QString sourcePath;  // read from
    QString shownPath;   // named in the messages: the folder's file
    mode_t mode = DefaultMode;
};

// ---- reading -------------------------------------------------------------------------------------------

// Why an entry makes the archive unsafe to extract; empty when it is sound.
QString unsafeEntry(const QString &name, const zip_stat_t &st, zip_uint8_t opsys, zip_uint32_t attributes,
                    bool restoreFolders)
{
    if (name.isEmpty())
        return QStringLiteral("Item sem nome no arquivo compactado");
    QString path = name;
    // Extraction turns backslashes into folder separators as well, so they must count here: "..\x"
    // would otherwise look like one ordinary file name.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // A drive letter is refused even without a slash behind it, as in "C:x".
    if (path.startsWith(QLatin1Char('/')) || drive.match(path).hasMatch())
        return QStringLiteral("Caminho absoluto no arquivo compactado: %1").arg(name);
    const bool folderEntry = path.endsWith(QLatin1Char('/'));
    // The trailing slash marks a folder; left in place, it would give an empty last part and fail
    // the test below.
    if (folderEntry)
        path.chop(1);
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return QStringLiteral("Caminho fora da pasta de destino no arquivo compactado: %1").arg(name);
        // "a//b" and "a/./b" end here. Refusing them also means that one destination cannot be
        // spelled in several ways.
        if (part.isEmpty() || part == QLatin1String("."))
            return QStringLiteral("Caminho inválido no arquivo compactado: %1").arg(name);
    }
    // With restoreFolders off, "Financeiro/Dados.db" has two parts and is refused instead of being
    // flattened to its file name.
    if (!restoreFolders && (folderEntry || parts.size() > 1))
        return QStringLiteral("Pasta no arquivo compactado, que deve conter apenas arquivos: %1").arg(name);
    if (opsys == ZIP_OPSYS_UNIX) {
        // An entry made on Unix keeps its st_mode in the upper 16 bits of the attributes; the
        // lower ones are of no interest here.
        const mode_t type = (attributes >> 16) & S_IFMT;
        if (type == S_IFLNK)
            return QStringLiteral("Link simbólico no arquivo compactado: %1").arg(name);
        // A type of 0 passes, since the entry then states no file type at all.
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            return QStringLiteral("Item que não é um arquivo comum no arquivo compactado: %1").arg(name);
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return QStringLiteral("Item criptografado no arquivo compactado: %1").arg(name);
    return QString();
}

bool isWithin(const QString &canonicalPath, const QString &canonicalFolder)
{
    // Qt gives an empty canonical path for something that does not exist.
    if (canonicalPath.isEmpty())
        return false;
    if (canonicalPath == canonicalFolder)
        return true;
    // The closing slash keeps "/dados2/x" from counting as inside "/dados". The root already ends
    // with one.
    const QString prefix = canonicalFolder.endsWith(QLatin1Char('/')) ? canonicalFolder : canonicalFolder + QLatin1Char('/');
    return canonicalPath.startsWith(prefix);
}

// Discarding is enough for archives opened for reading: it releases them without writing anything.
struct ZipCloser
{
    void operator()(zip_t *za) const { zip_discard(za); }
};

QString repeatedEntryText(const QString &archivePath, const QString &name)
{
    return QStringLiteral("O arquivo compactado %1 contém mais de uma entrada com o mesmo nome: %2.").arg(native(archivePath), name);
}

// The first name that two entries of the archive share; "" when none does or the archive cannot be read.
// Only an archive opened without the consistency check lists them both.
QString repeatedEntry(const QString &archivePath)
{
    int openError = 0;
    zip_t *za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &openError);
    if (!za)
        return QString();
    QSet<QByteArray> seen;
    QString repeated;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count && repeated.isEmpty(); ++i) {
        // Compares the stored bytes, before libzip converts any encoding; the decoded form below
        // serves only for the message.
        const char *raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw)
            continue;
        const QByteArray name(raw);
        if (seen.contains(name)) {
            const char *shown = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            repeated = QString::fromUtf8(shown ? shown : raw);
        }
        seen.insert(name);
    }
    zip_discard(za);
    return repeated;
}

// Gives an archive that the caller must discard, or null with `why` filled.
zip_t *openForReading(const QString &archivePath, QString &why)
{
    int openError = 0;
    // ZIP_CHECKCONS compares the local headers with the central directory, so an inconsistent
    // archive is refused at opening and not halfway through extraction.
    zip_t *za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError);
    if (!za) {
        // zip_open gives no system error of its own: errno still tells why the file could not be read.
        const int systemCode = errno;
        // libzip's word for two entries of one name is the one for a file that already exists, which reads
        // as if a file on disk were in the way: the archive's own fault is named instead.
        const QString repeated = openError == ZIP_ER_EXISTS ? repeatedEntry(archivePath) : QString();
        if (!repeated.isEmpty())
            why = repeatedEntryText(archivePath, repeated);
        else
            why = QStringLiteral("Não foi possível abrir o arquivo compactado %1: %2").arg(native(archivePath), zipErrorText(openError, systemCode));
    }
    return za;
}

// One entry chosen for extraction, its path already split: "Financeiro/Dados.db" gives the folder
// "Financeiro" and the file name "Dados.db".
struct ToExtract
{
    zip_uint64_t index = 0;
    QString name;
    QStringList folders;
    QString fileName;
    zip_stat_t stat;
    mode_t mode = 0;  // 0: the archive does not say
};

} // namespace

// The counter is shared by all runs, so two messages with the same content still differ. As fifth
// message, action 2 for "Dados.db" at 40 percent without detail gives "5|2||Dados.db|||40".
QString message(int action, const QString &file, int percent, const QString &detail)
{
    static quint64 sequence = 0;
    ++sequence;
    return QStringLiteral("%1|%2||%3|%4||%5").arg(sequence).arg(action).arg(shown(file), shown(detail)).arg(percent);
}

// A link on the way could lead anywhere: every existing part must be a real folder.
QString folderWithin(const QString &canonicalTarget, const QStringList &parts, QString &why)
{
    // Walks down from the target one part at a time, creating what is missing. An empty list of
    // parts gives the target itself, and a failure gives "" with `why` set.
    QString folder = canonicalTarget;
    for (const QString &part : parts) {
        // Avoids a double slash when the target is the root.
        const QString next = folder == QLatin1String("/") ? folder + part : folder + QLatin1Char('/') + part;
        const QFileInfo info(next);
        // Has to come before exists(), which follows links and says false for a link whose target
        // is missing.
        if (info.isSymLink()) {
            why = QStringLiteral("A pasta de destino contém um link no caminho: %1").arg(next);
            return QString();
        }
        if (info.exists()) {
            if (!info.isDir()) {
                why = QStringLiteral("Já existe um arquivo com o nome da pasta: %1").arg(next);
                return QString();
            }
        } else if (!QDir(folder).mkdir(part)) {
            why = QStringLiteral("Não foi possível criar a pasta: %1").arg(next);
            return QString();
        }
        folder = next;
    }
    // The finished path is resolved once more as a whole and compared with the target, which must
    // therefore be passed in canonical form.
    if (!isWithin(QFileInfo(folder).canonicalFilePath(), canonicalTarget)) {
        why = QStringLiteral("Caminho fora da pasta de destino: %1").arg(folder);
        return QString();
    }
    return folder;
}

bool matchesWildcard(const QString &fileName, const QString &wildcard)
{
    // As on Windows, "*.*" (and "*") matches every name, whether it has a dot or not: a program folder here
    // holds files without an extension (the executable) that a backup must not leave out.
    if (wildcard.isEmpty() || wildcard == QLatin1String("*.*") || wildcard == QLatin1String("*"))
        return true;
    // Each pattern is compiled once and then reused for the many names tested against it. Letter
    // case is ignored, so "*.DB" finds "Dados.db".
    static QHash<QString, QRegularExpression> cache;
    auto it = cache.find(wildcard);
    if (it == cache.end())
        it = cache.insert(wildcard, QRegularExpression(QRegularExpression::wildcardToRegularExpression(wildcard),
                                                       QRegularExpression::CaseInsensitiveOption));
    return it->match(fileName).hasMatch();
}

Result create(const QString &archivePath, const CreateOptions &options, const MessageSink &sink)
{
    CreateRun run{Reporter(sink), QString()};
    Result result;
    // Ends the run with no files listed. The error returned is the first one recorded, so a reason
    // given by a FileSource during zip_close() takes precedence over the general one passed here.
    auto fail = [&](const QString &file, const QString &why) {
        run.failed(file, why);
        result.ok = false;
        result.error = run.firstError;
        result.files.clear();
        return result;
    };

    const auto [folderPath, wildcard] = splitPattern(options.includePattern);
    const QDir folder(folderPath);
    if (!folder.exists())
        return fail(options.includePattern, QStringLiteral("Pasta não encontrada: %1").arg(folderPath));

    // Keyed by the name in the archive. Scanning the folders takes out each substitute it uses;
    // those left over stand for files that the folders lack.
    QHash<QString, QString> substitutes;
    for (const Substitute &s : options.substitutes) {
        if (!isRelativeName(s.nameInArchive))
            return fail(s.nameInArchive, QStringLiteral("Nome inválido para o arquivo compactado: %1").arg(s.nameInArchive));
        substitutes.insert(s.nameInArchive, s.sourcePath);
    }

    // The folder's own files first, then each subfolder's, each under its path in the archive.
    QList<std::pair<QString, QString>> listed{{QString(), folder.absolutePath()}};  // prefix, folder
    for (const QString &sub : options.subfolders) {
        if (!isRelativeName(sub))
            return fail(sub, QStringLiteral("Nome inválido para o arquivo compactado: %1").arg(sub));
        // A linked subfolder is skipped with a warning, while a subfolder that does not exist is
        // passed over silently.
        const QFileInfo info(folder.absoluteFilePath(sub));
        if (info.isSymLink())
            run.report(Warning, info.absoluteFilePath(), 0, QStringLiteral("Link simbólico não incluído"));
        else if (info.isDir())
            listed.append({sub + QLatin1Char('/'), info.absoluteFilePath()});
    }

    // Empty while the archive does not exist yet.
    const QString archiveItself = QFileInfo(archivePath).canonicalFilePath();
    std::vector<Planned> plan;
    for (const auto &[prefix, path] : listed) {
        // Only files directly in the folder are listed, not those deeper down, and sorting by name
        // gives the archive a steady order.
        const QFileInfoList found = QDir(path).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo &info : found) {
            const QString name = prefix + info.fileName();
            // Exclusion comes first and compares the full name in the archive, such as
            // "Financeiro/Dados.db", so an excluded file stays out even if it has a substitute.
            if (options.excludedNames.contains(name))
                continue;
            bool hasMode = false;
            // Tested before the wildcard and the link check: a file with a substitute goes in
            // whatever the pattern says, because its own contents are not read.
            if (substitutes.contains(name)) {
                plan.push_back({name, substitutes.take(name), info.absoluteFilePath(), permissionsOf(info.absoluteFilePath(), hasMode)});
                continue;
            }
            // The pattern sees the bare file name, so "*.db" also selects files in the subfolders.
            if (!matchesWildcard(info.fileName(), wildcard))
                continue;
            if (info.isSymLink()) {
                run.report(Warning, info.absoluteFilePath(), 0, QStringLiteral("Link simbólico não incluído"));
                continue;
            }
            // An archive kept in the very folder it packs must not take in its own previous
            // version.
            if (!archiveItself.isEmpty() && info.canonicalFilePath() == archiveItself)
                continue;
            plan.push_back({name, info.absoluteFilePath(), info.absoluteFilePath(), permissionsOf(info.absoluteFilePath(), hasMode)});
        }
    }
    for (const Substitute &s : options.substitutes) {
        // Skips the substitutes already used while the folders were scanned.
        if (!substitutes.contains(s.nameInArchive) || options.excludedNames.contains(s.nameInArchive))
            continue;
        // The mode of the file it stands for, when the folder has one.
        const QString shownPath = folder.absoluteFilePath(s.nameInArchive);
        bool hasMode = false;
        mode_t mode = permissionsOf(shownPath, hasMode);
        if (!hasMode)
            mode = permissionsOf(s.sourcePath, hasMode);
        plan.push_back({s.nameInArchive, s.sourcePath, shownPath, mode});
        // A name given twice is planned only once in this loop.
        substitutes.remove(s.nameInArchive);
    }
    // libzip deletes an archive left with no entries: with nothing to write, the old one must stay.
    if (plan.empty())
        return fail(options.includePattern, QStringLiteral("Nenhum arquivo encontrado para compactar: %1").arg(options.includePattern));

    // Must run before the new archive is written, whose own temporary file would match the pattern
    // too.
    removePartialArchives(archivePath);
    const QByteArray nativeArchive = QFile::encodeName(archivePath);
    // libzip gives the new archive the mode of the one it replaces.
    if (QFileInfo(archivePath).isFile() && !QFileInfo(archivePath).isSymLink())
        ::chmod(nativeArchive.constData(), 0600);
    // Lives until the function returns and so covers zip_close(), where libzip creates its
    // temporary file.
    const OwnerOnly ownerOnly;
    int openError = 0;
    // ZIP_TRUNCATE: libzip writes a temporary file beside the archive and renames it at zip_close, so the
    // old archive stays whole until the new one is.
    zip_t *za = zip_open(nativeArchive.constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (!za) {
        zip_error_t error;
        // For system errors this call picks up the current errno, so it has to follow zip_open()
        // directly.
        zip_error_init_with_code(&error, openError);
        const QString why = zipErrorText(&error);
        zip_error_fini(&error);
        return fail(archivePath, QStringLiteral("Não foi possível criar o arquivo compactado %1: %2").arg(native(archivePath), why));
    }

    for (const Planned &p : plan) {
        // Belongs to this function until zip_source_function_create() succeeds; from then on
        // libzip deletes it through ZIP_SOURCE_FREE.
        auto *source = new FileSource(&run, p.sourcePath, p.shownPath);
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *zs = zip_source_function_create(&FileSource::callback, source, &error);
        if (!zs) {
            delete source;
            const QString why = QStringLiteral("Não foi possível criar o arquivo compactado %1: %2").arg(native(archivePath), zipErrorText(&error));
            zip_error_fini(&error);
            zip_discard(za);
            return fail(archivePath, why);
        }
        zip_error_fini(&error);
        // Only registers the file; nothing is read yet. The UTF-8 flag keeps accented names
        // intact.
        const zip_int64_t index = zip_file_add(za, p.name.toUtf8().constData(), zs, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The text is built first, because zip_discard() frees the error together with the
            // archive.
            const QString why = QStringLiteral("Não foi possível incluir %1 no arquivo compactado %2: %3")
                                    .arg(p.name, native(archivePath), zipErrorText(zip_get_error(za)));
            // After a failed add the source is still ours to free. Once added it belongs to the
            // archive, so the failure branch further down only discards.
            zip_source_free(zs);
            zip_discard(za);
            return fail(archivePath, why);
        }
        // The file type and mode go into the upper 16 bits of the attributes, where extract()
        // reads them back: 0100644 is stored shifted left by 16.
        if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(options.compressionLevel)) < 0
            || zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                zip_uint32_t(S_IFREG | p.mode) << 16) < 0) {
            const QString why = QStringLiteral("Não foi possível incluir %1 no arquivo compactado %2: %3")
                                    .arg(p.name, native(archivePath), zipErrorText(zip_get_error(za)));
            zip_discard(za);
            return fail(archivePath, why);
        }
    }

    // The reading, compressing and final renaming happen in this call, and with them the progress
    // messages. When it fails the archive handle stays open and has to be discarded.
    if (zip_close(za) < 0) {
        const QString why = zipErrorText(zip_get_error(za));
        zip_discard(za);
        return fail(archivePath, QStringLiteral("O arquivo compactado %1 não foi gravado: %2").arg(native(archivePath), why));
    }
    ::chmod(nativeArchive.constData(), 0600);
    result.ok = true;
    for (const Planned &p : plan)
        result.files << p.name;
    return result;
}

Listing list(const QString &archivePath)
{
    Listing listing;
    // On failure openForReading() has already put the reason into the listing.
    std::unique_ptr<zip_t, ZipCloser> za(openForReading(archivePath, listing.error));
    if (!za)
        return listing;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) < 0 || !(st.valid & ZIP_STAT_NAME)) {
            listing.error = QStringLiteral("Não foi possível ler o arquivo compactado %1: %2")
                                .arg(native(archivePath), zipErrorText(zip_get_error(za.get())));
            // Entries read so far are dropped: a caller gets the complete list or none.
            listing.entries.clear();
            return listing;
        }
        // -1 stands for a size that the archive does not state.
        listing.entries.append({QString::fromUtf8(st.name), (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1});
    }
    listing.ok = true;
    return listing;
}

// Without `only`, every entry that matches the pattern is extracted; with it, an entry must also
// be named in the list.
Result extract(const QString &archivePath, const ExtractOptions &options, const MessageSink &sink,
               const std::optional<QStringList> &only)
{
    const Reporter report(sink);
    Result result;
    auto fail = [&](const QString &file, const QString &why) {
        report(Error, file, 0, why);
        result.ok = false;
        result.error = why;
        result.files.clear();
        return result;
    };

    const QFileInfo targetInfo(options.targetFolder);
    // The target may itself be reached through a link; resolving it here gives folderWithin() the
    // canonical path it compares against.
    const QString canonicalTarget = targetInfo.canonicalFilePath();
    if (canonicalTarget.isEmpty() || !targetInfo.isDir())
        return fail(options.targetFolder, QStringLiteral("Pasta de destino não encontrada: %1").arg(options.targetFolder));

    QString openWhy;
    std::unique_ptr<zip_t, ZipCloser> za(openForReading(archivePath, openWhy));
    if (!za)
        return fail(archivePath, openWhy);

    // Every entry is checked before anything is written: a hostile archive is refused whole.
    std::vector<ToExtract> plan;
    // Holds the names with their slashes unified, which is what decides the destination.
    QSet<QString> paths;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const char *raw = zip_get_name(za.get(), index, ZIP_FL_ENC_GUESS);
        zip_stat_t st;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (!raw || zip_stat_index(za.get(), index, 0, &st) < 0
            || zip_file_get_external_attributes(za.get(), index, 0, &opsys, &attributes) < 0)
            return fail(archivePath, QStringLiteral("Não foi possível ler o arquivo compactado %1: %2")
                                         .arg(native(archivePath), zipErrorText(zip_get_error(za.get()))));
        const QString name = QString::fromUtf8(raw);
        // Entries that the pattern would leave out are checked as well, so a single bad one
        // refuses the archive.
        const QString why = unsafeEntry(name, st, opsys, attributes, options.restoreFolders);
        if (!why.isEmpty())
            return fail(name, why);

        QString path = name;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (path.endsWith(QLatin1Char('/')))
            continue;  // folders are made for the files in them
        // Two names that lead to one file ("eSocial\x.xml" and "eSocial/x.xml"): one of them would be lost.
        if (paths.contains(path))
            return fail(name, repeatedEntryText(archivePath, name));
        paths.insert(path);
        QStringList parts = path.split(QLatin1Char('/'));
        // Removes the last part, which leaves only the folders in `parts`.
        const QString fileName = parts.takeLast();
        // The pattern is compared with the bare file name, while `only` must hold the entry's name
        // exactly as list() gives it, backslashes included.
        if (!matchesWildcard(fileName, options.pattern) || (only && !only->contains(name)))
            continue;
        ToExtract entry;
        entry.index = index;
        entry.name = name;
        entry.folders = parts;
        entry.fileName = fileName;
        entry.stat = st;
        // Entries from other systems keep 0, and their mode is settled when the file is written.
        if (opsys == ZIP_OPSYS_UNIX)
            entry.mode = (attributes >> 16) & 0777;
        plan.push_back(entry);
    }
    // With `only` given, an empty plan is no error: the call succeeds with no files.
    if (plan.empty() && !only)
        return fail(archivePath, QStringLiteral("O arquivo compactado %1 não contém nenhum arquivo que corresponda a %2.")
                                     .arg(native(archivePath), options.pattern));

    // Each file goes to a private temporary file beside its destination; the temporaries are removed on
    // any failure, so nothing of the target changes until every file has been read and checked.
    struct Written
    {
        // The object deletes its file when destroyed, so returning early from this function cleans
        // up the temporaries.
        std::unique_ptr<QTemporaryFile> file;
        QString destination;
        QString name;
    };
    std::vector<Written> written;
    std::vector<char> buffer(256 * 1024);
    for (const ToExtract &entry : plan) {
        QString why;
        const QString folder = folderWithin(canonicalTarget, entry.folders, why);
        if (folder.isEmpty())
            return fail(entry.name, why);
        const QString destination = folder + QLatin1Char('/') + entry.fileName;
        const QFileInfo existing(destination);
        // A link to a folder is let through, since the rename replaces the link and not the
        // folder.
        if (existing.isDir() && !existing.isSymLink())
            return fail(destination, QStringLiteral("Já existe uma pasta com o nome do arquivo: %1").arg(destination));

        // In the destination's own folder, so that the later rename() stays within one file
        // system, where it can replace the old file in one step.
        auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.talvora-XXXXXX"));
        if (!file->open())
            return fail(destination, QStringLiteral("Não foi possível gravar na pasta %1: %2").arg(native(folder), systemErrorText(errno)));

        report(Extracting, destination, 0);
        zip_file_t *zf = zip_fopen_index(za.get(), entry.index, 0);
        if (!zf)
            return fail(destination, QStringLiteral("Não foi possível ler %1 do arquivo compactado %2: %3")
                                         .arg(entry.name, native(archivePath), zipErrorText(zip_get_error(za.get()))));
        // With -1 both size checks below are skipped and no percentages between 0 and 100 are
        // told.
        const qint64 size = (entry.stat.valid & ZIP_STAT_SIZE) ? qint64(entry.stat.size) : -1;
        qint64 done = 0;
        int lastPercent = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(zf, buffer.data(), buffer.size());
            if (n < 0) {
                // The text must be fetched before zip_fclose() frees the error along with the
                // handle.
                const QString readError = zipErrorText(zip_file_get_error(zf));
                zip_fclose(zf);
                return fail(destination, QStringLiteral("Não foi possível ler %1 do arquivo compactado %2: %3")
                                             .arg(entry.name, native(archivePath), readError));
            }
            if (n == 0)
                break;
            // Never more than the archive declares: what the free space was checked against.
            if (size >= 0 && done + n > size) {
                zip_fclose(zf);
                return fail(destination, QStringLiteral("O arquivo compactado %1 está danificado: %2 é maior do que o tamanho declarado.")
                                             .arg(native(archivePath), entry.name));
            }
            // Writes straight to the descriptor, past QFile's buffer, so the fsync() below covers
            // all the data.
            if (!writeAll(file->handle(), buffer.data(), n)) {
                // Saved at once, because closing the entry may change errno.
                const int systemCode = errno;
                const QString why = systemErrorText(systemCode);
                zip_fclose(zf);
                return fail(destination, QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(native(destination), why));
            }
            done += n;
            const int p = percentOf(done, size);
            if (p != lastPercent && p < 100) {
                lastPercent = p;
                report(Extracting, destination, p);
            }
        }
        const int closeError = zip_fclose(zf);
        // Closing can still bring up a reading error, so the file does not count as complete
        // before this.
        if (closeError != 0)
            return fail(destination, QStringLiteral("Não foi possível ler %1 do arquivo compactado %2: %3")
                                         .arg(entry.name, native(archivePath), zipErrorText(closeError, 0)));
        // The loop stops a file that grows beyond its declared size; this catches one that ended
        // too early.
        if (size >= 0 && done != size)
            return fail(destination, QStringLiteral("O arquivo compactado %1 está danificado: %2 tem tamanho incorreto.")
                                         .arg(native(archivePath), entry.name));

        mode_t mode = entry.mode;
        // An archive that gives no mode leaves the replaced file's permissions in force, or 0644
        // for a new file.
        if (mode == 0) {
            bool found = false;
            mode = permissionsOf(destination, found);
        }
        // The contents reach the disk before the rename, so a crash cannot leave the final name on
        // an unwritten file. fchmod() sets the mode exactly, whatever the umask.
        if (::fsync(file->handle()) != 0 || ::fchmod(file->handle(), mode) != 0)
            return fail(destination, QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(native(destination), systemErrorText(errno)));
        // Comes after the last write, which would set the modification time anew.
        if (entry.stat.valid & ZIP_STAT_MTIME)
            file->setFileTime(QDateTime::fromSecsSinceEpoch(qint64(entry.stat.mtime)), QFileDevice::FileModificationTime);
        file->close();
        // Keeping the object alive keeps the closed temporary file on disk until its rename.
        written.push_back({std::move(file), destination, entry.name});
    }

    // rename() replaces the destination itself, a link included, and never writes through it.
    for (Written &w : written) {
        if (::rename(QFile::encodeName(w.file->fileName()).constData(), QFile::encodeName(w.destination).constData()) != 0)
            return fail(w.destination, QStringLiteral("Não foi possível substituir o arquivo %1: %2").arg(native(w.destination), systemErrorText(errno)));
        // The file now has its final name, so the object must no longer delete anything when it is
        // destroyed.
        w.file->setAutoRemove(false);
        report(Extracted, w.destination, 100);
        result.files << w.name;
    }
    result.ok = true;
    return result;
}

} // namespace talvora::ZipArchive
