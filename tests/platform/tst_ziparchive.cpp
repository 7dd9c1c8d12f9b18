/*
 * Checks the making and unpacking of zip archives on real files, above all what the disk holds
 * after a failure. init() gives each test a fresh folder with clinica to archive, arquivos for the
 * archive and fora as an outside place that must stay untouched. A test fills these, calls
 * create() or extract(), and mostly compares a snapshot of the disk with the expected one.
 * buildArchive() and readArchive() go straight to libzip, so that each direction can also be
 * judged without the other. Progress and errors arrive as texts, which fields() splits.
 */
#include "platform/ziparchive.h"
#include "support/handzip.h"
#include "support/testmain.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <optional>

#include <zip.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace talvora;

namespace {

// Permissions are set after the data is written, so a mode without the write bit would do as well;
// left empty, the umask decides the mode. A failed check marks the test as failed but returns from
// this helper only.
void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions perms = {})
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    if (perms)
        QVERIFY(f.setPermissions(perms));
}

// The marker text keeps a file that cannot be opened from looking like an empty one in a snapshot.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// The seed gives the same bytes on each run. Random bytes hardly compress, so an archive of them
// stays about as large as its files, which failedWriteKeepsTheOldArchive() counts on.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(gen.bounded(256));
    return bytes;
}

// Everything below a folder, links not followed: relative path -> kind and content.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // A QMap sorts by path, so two snapshots compare equal whatever order the folder is read in.
    QMap<QString, QByteArray> result;
    // Hidden files are asked for, so that a leftover temporary file with a leading dot is seen
    // too.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString rel = base.relativeFilePath(info.filePath());
        // Asked first, because isDir() follows links and would record a link to a folder as a
        // folder.
        if (info.isSymLink())
            result.insert(rel, "link:" + info.symLinkTarget().toUtf8());
        else if (info.isDir())
            result.insert(rel, "dir");
        else
            result.insert(rel, "file:" + readFile(info.filePath()));
    }
    return result;
}

// Files may not grow beyond `bytes` while it lives, as when the disk fills up: a write beyond fails.
class FileSizeLimit
{
public:
    // Going beyond RLIMIT_FSIZE sends SIGXFSZ, which ends the process by default; with the signal
    // ignored, the write fails with EFBIG instead. The limit holds for the whole process, so an
    // object of this class should live just around the call under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        // The soft limit alone is lowered: a process without privileges may raise it again up to
        // the hard limit, but cannot raise a hard limit once lowered.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes first, so that no write can meet it with the earlier signal handling
        // already back.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous{};
    void (*m_signal)(int) = nullptr;
};

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// For a symbolic link, data holds the path it points to; for a folder it is not used. kind comes
// last with a default, so {name, data} describes a file.
struct Entry
{
    enum Kind { File, Symlink, Folder };
    QString name;
    QByteArray data;
    Kind kind = File;
};

} // namespace

// QtTest needs the type declared to hold QList<Entry> in a column. The macro must stand at global
// scope, so the unnamed namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(Entry)

namespace {

// Archives written directly with libzip, as a hostile or foreign program could write them.
void buildArchive(const QString &path, const QList<Entry> &entries, bool stored = false)
{
    int error = 0;
    // ZIP_TRUNCATE drops what the path held, so one test can build several archives in turn at the
    // same path.
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(za);
    for (const Entry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        if (e.kind == Entry::Folder) {
            QVERIFY(zip_dir_add(za, name.constData(), ZIP_FL_ENC_UTF_8) >= 0);
            continue;
        }
        // libzip reads the buffer at zip_close: it must outlive this loop, so it is copied.
        void *copy = std::malloc(size_t(qMax<qsizetype>(e.data.size(), 1)));
        std::memcpy(copy, e.data.constData(), size_t(e.data.size()));
        // The final 1 passes ownership: libzip releases the buffer with free(), so it must come
        // from malloc() and not from new.
        zip_source_t *src = zip_source_buffer(za, copy, zip_uint64_t(e.data.size()), 1);
        QVERIFY(src);
        // ZIP_FL_OVERWRITE replaces an entry of the same name, so this helper cannot yield two
        // equal names; repeatedEntriesAreRefused() uses HandZip for that.
        const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        QVERIFY2(index >= 0, zip_strerror(za));
        // Stored data lies in the file byte for byte, so a test can find it and alter it in place.
        if (stored)
            QVERIFY(zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0) == 0);
        // A zip entry is a link by its Unix mode, kept in the upper 16 bits of the external
        // attributes: S_IFLNK | 0777 is 0120777 in octal, shifted left by 16.
        if (e.kind == Entry::Symlink)
            QVERIFY(zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16) == 0);
    }
    // libzip writes the archive here, so errors in the sources or on the disk show up at this
    // call.
    QVERIFY2(zip_close(za) == 0, zip_strerror(za));
}

struct ArchivedEntry
{
    QString name;
    quint16 method;
    QByteArray data;
};

// Reads with libzip alone, in the order of the archive's directory. An archive that cannot be
// opened gives an empty list, so a comparison with the expected names fails.
QList<ArchivedEntry> readArchive(const QString &path)
{
    QList<ArchivedEntry> result;
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!za)
        return result;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        result.append({QString::fromUtf8(st.name), st.comp_method, data});
    }
    zip_discard(za);
    return result;
}

QStringList namesOf(const QList<ArchivedEntry> &entries)
{
    QStringList names;
    for (const ArchivedEntry &e : entries)
        names << e.name;
    return names;
}

// By position: 0 a growing counter, 1 the kind of message, 3 the file, 4 the error text, 6 the
// number handed to message(). The tests see kind 13 for a file being compressed, 22 for an error
// and 23 for a link left out.
QStringList fields(const QString &message)
{
    return message.split(QLatin1Char('|'));
}

} // namespace

class TestZipArchive : public QObject
{
    Q_OBJECT

private:
    // Made by init() and deleted by cleanup(), which QtTest calls around each test and each data
    // row; deleting it removes the folder and its content from the disk.
    QTemporaryDir *m_dir = nullptr;
    QString m_base;
    QString m_program;  // the folder archived
    QString m_archive;

    // A program folder: files with and without an extension, a hidden one, an empty one, an executable,
    // and two subfolders whose files must stay out of the archive.
    void makeProgramFolder()
    {
        QDir().mkpath(m_program + "/backup");
        QDir().mkpath(m_program + "/Data");
        writeFile(m_program + "/Dados.db", randomBytes(300 * 1024, 7));
        writeFile(m_program + "/sessao.log", QByteArray("ENTRADA 01/02/2026\n").repeated(500));
        writeFile(m_program + "/talvora", randomBytes(4096, 9),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                      | QFile::ReadOther | QFile::ExeOther);
        writeFile(m_program + "/.oculto", "oculto");
        writeFile(m_program + "/vazio.txt", QByteArray());
        writeFile(m_program + "/Relatório de exames.txt", "ção");
        writeFile(m_program + "/backup/Backup_antigo.zip", "velho");
        writeFile(m_program + "/Data/chave.key", "segredo");
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        m_base = m_dir->path();
        m_program = m_base + "/clinica";
        m_archive = m_base + "/arquivos/Backup.zip";
        QDir().mkpath(m_program);
        QDir().mkpath(m_base + "/arquivos");
        QDir().mkpath(m_base + "/fora");
    }
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    void wildcards_data()
    {
        QTest::addColumn<QString>("wildcard");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("*.* with extension") << "*.*" << "Dados.db" << true;
        // As in DOS, *.* takes names with or without a dot.
        QTest::newRow("*.* without a dot") << "*.*" << "talvora" << true;
        QTest::newRow("*.* hidden") << "*.*" << ".oculto" << true;
        QTest::newRow("extension any case") << "*.log" << "SESSAO.LOG" << true;
        QTest::newRow("other extension") << "*.log" << "Dados.db" << false;
        QTest::newRow("question mark") << "Dados.?b" << "Dados.db" << true;
        // The pattern has to cover the whole name; a matching start is not enough.
        QTest::newRow("exact name") << "Dados.db" << "Dados.db-wal" << false;
    }
    void wildcards()
    {
        QFETCH(QString, wildcard);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(ZipArchive::matchesWildcard(name, wildcard), matches);
    }

    void messageKeepsItsFields()
    {
        const QStringList first = fields(ZipArchive::message(ZipArchive::Error, "/a|b.txt", 45, "disco|cheio"));
        QCOMPARE(first.size(), 7);
        // The separator | inside a value is replaced by the broken bar, U+00A6, or the message
        // would split into more than seven fields. The counter in front changes from call to call
        // and is left out here.
        QCOMPARE(first.mid(1), (QStringList{"22", "", QString("/a") + QChar(0xA6) + "b.txt",
                                            QString("disco") + QChar(0xA6) + "cheio", "", "45"}));
        // The same progress twice is still two different texts.
        const QString again1 = ZipArchive::message(ZipArchive::Compressing, "/x", 0);
        const QString again2 = ZipArchive::message(ZipArchive::Compressing, "/x", 0);
        QVERIFY(again1 != again2);
        QVERIFY(fields(again2)[0].toULongLong() > fields(again1)[0].toULongLong());
    }

    void roundTripOfTheFolder()
    {
        makeProgramFolder();
        const QMap<QString, QByteArray> before = snapshot(m_program);

        ZipArchive::CreateOptions options;
        options.includePattern = m_program + "/*.*";
        const ZipArchive::Result created = ZipArchive::create(m_archive, options);
        QVERIFY2(created.ok, qPrintable(created.error));
        // Sorted by character code: the dot comes first, then capitals, then small letters.
        const QStringList expected{".oculto", "Dados.db", "Relatório de exames.txt", "sessao.log", "talvora", "vazio.txt"};
        QCOMPARE(created.files, expected);
        const QList<ArchivedEntry> archived = readArchive(m_archive);
        QCOMPARE(namesOf(archived), expected);
        // An empty file has nothing to compress, so its method is left open.
        for (const ArchivedEntry &e : archived) {
            if (!e.data.isEmpty())
                QVERIFY2(e.method == ZIP_CM_DEFLATE, qPrintable(e.name));
        }

        // Into an empty folder: the same files, nothing of the subfolders, the executable still executable.
        const QString restored = m_base + "/restaurado";
        QDir().mkpath(restored);
        ZipArchive::ExtractOptions extract;
        extract.targetFolder = restored;
        const ZipArchive::Result out = ZipArchive::extract(m_archive, extract);
        QVERIFY2(out.ok, qPrintable(out.error));
        QMap<QString, QByteArray> expectedFiles = before;
        // Keys with a slash lie in a subfolder, and dir marks the subfolder itself; neither is in
        // the archive. erase() gives the next element, so the iterator is advanced in the other
        // branch alone.
        for (auto it = expectedFiles.begin(); it != expectedFiles.end();) {
            if (it.key().contains('/') || it.value() == "dir")
                it = expectedFiles.erase(it);
            else
                ++it;
        }
        QCOMPARE(snapshot(restored), expectedFiles);
        QVERIFY(QFileInfo(restored + "/talvora").isExecutable());
        // A zip time has a step of two seconds. Halving hides it: 101 seconds may come back as
        // 100, and both give 50.
        QCOMPARE(QFileInfo(restored + "/Dados.db").lastModified().toSecsSinceEpoch() / 2,
                 QFileInfo(m_program + "/Dados.db").lastModified().toSecsSinceEpoch() / 2);

        // Over the folder itself after changes: every archived file replaced, the rest left alone.
        writeFile(m_program + "/Dados.db", "estragado");
        QFile::remove(m_program + "/sessao.log");
        writeFile(m_program + "/novo.txt", "novo");
        const ZipArchive::Result back = ZipArchive::extract(m_archive, {"*.*", m_program, false});
        QVERIFY2(back.ok, qPrintable(back.error));
        // before was taken with backup and Data in it, so this also shows that the subfolders were
        // not touched.
        QMap<QString, QByteArray> afterRestore = before;
        afterRestore.insert("novo.txt", "file:novo");
        QCOMPARE(snapshot(m_program), afterRestore);
    }

    void patternExclusionsAndSubstitutes()
    {
        writeFile(m_program + "/Dados.db", "em uso");
        writeFile(m_program + "/Dados.db-wal", "diario");
        writeFile(m_program + "/a.txt", "a");
        writeFile(m_program + "/b.log", "b");
        // Lies where the new archive is to go, so create() meets the old one while it lists the
        // folder.
        writeFile(m_program + "/Backup.zip", "arquivo antigo na própria pasta");
        writeFile(m_base + "/copia.db", "copia consistente");
        QVERIFY(QFile::link(m_program + "/a.txt", m_program + "/ligacao.txt"));

        ZipArchive::CreateOptions options;
        options.includePattern = m_program + "/*.*";
        options.excludedNames = {"Dados.db-wal"};
        // The key is the name in the archive, the value the file its content is taken from.
        // Dados.db is in the folder and gets other content; extra.txt is not, and goes in all the
        // same.
        options.substitutes = {{"Dados.db", m_base + "/copia.db"}, {"extra.txt", m_base + "/copia.db"}};
        QStringList messages;
        // The archive is written into the folder it archives: it must not take itself in.
        const QString inside = m_program + "/Backup.zip";
        const ZipArchive::Result r = ZipArchive::create(inside, options, [&](const QString &m) { messages << m; });
        QVERIFY2(r.ok, qPrintable(r.error));
        const QList<ArchivedEntry> archived = readArchive(inside);
        QCOMPARE(namesOf(archived), (QStringList{"Dados.db", "a.txt", "b.log", "extra.txt"}));
        QCOMPARE(archived[0].data, QByteArray("copia consistente"));
        QCOMPARE(archived[3].data, QByteArray("copia consistente"));
        // The link is left out and said so.
        QCOMPARE(fields(messages.first())[1], QString("23"));
        QCOMPARE(fields(messages.first())[3], m_program + "/ligacao.txt");

        // A narrower pattern.
        options = {};
        // The defaults put back above drop the exclusion and the substitutes. Case does not count,
        // so *.LOG takes b.log.
        options.includePattern = m_program + "/*.LOG";
        const ZipArchive::Result logs = ZipArchive::create(m_archive, options);
        QVERIFY2(logs.ok, qPrintable(logs.error));
        QCOMPARE(namesOf(readArchive(m_archive)), QStringList{"b.log"});
    }

    // Named subfolders go in with their own files under their folder's name, by the folder's rules; a
    // substitute may stand for a file of a subfolder. Back into an empty folder, the same tree.
    void subfoldersAndSubstitutesInThem()
    {
        writeFile(m_program + "/sessao.log", "s");
        // Naming eSocial does not take in the folders below it: antigos must stay out.
        QDir().mkpath(m_program + "/eSocial/antigos");
        writeFile(m_program + "/eSocial/S2220_ASO_1.xml", "<eSocial>ação</eSocial>");
        writeFile(m_program + "/eSocial/.oculto", "o");
        writeFile(m_program + "/eSocial/antigos/S2220_ASO_0.xml", "mais fundo");
        QVERIFY(QFile::link(m_program + "/sessao.log", m_program + "/eSocial/ligacao.xml"));
        QDir().mkpath(m_program + "/Financeiro");
        // Mode 0640, set explicitly so that the last check knows which mode to expect.
        writeFile(m_program + "/Financeiro/Dados.db", "em uso", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        writeFile(m_program + "/Financeiro/Dados.db-journal", "diario");
        // Financeiro is not among the subfolders, so nothing of it goes in except by way of the
        // substitute.
        writeFile(m_program + "/Financeiro/outro.txt", "fora da lista");
        QDir().mkpath(m_base + "/fora/pasta");
        writeFile(m_base + "/fora/pasta/x.txt", "de fora");
        QVERIFY(QFile::link(m_base + "/fora/pasta", m_program + "/Ligada"));
        writeFile(m_base + "/copia.db", "copia consistente");

        ZipArchive::CreateOptions options;
        options.includePattern = m_program + "/*.*";
        // eSocial is a real folder, Ligada a link to a folder outside, and Ausente does not exist,
        // which must not make create() fail.
        options.subfolders = {"eSocial", "Ligada", "Ausente"};
        options.substitutes = {{"Financeiro/Dados.db", m_base + "/copia.db"}};
        QStringList messages;
        const ZipArchive::Result r = ZipArchive::create(m_archive, options, [&](const QString &m) { messages << m; });
        QVERIFY2(r.ok, qPrintable(r.error));
        // The folder's own files come first, then those of subfolders, with the folder's name in
        // front.
        const QStringList expected{"sessao.log", "eSocial/.oculto", "eSocial/S2220_ASO_1.xml", "Financeiro/Dados.db"};
        QCOMPARE(namesOf(readArchive(m_archive)), expected);
        QCOMPARE(readArchive(m_archive)[3].data, QByteArray("copia consistente"));
        // Each file's progress names the file it stands for; each link left out is said so.
        QStringList warnings;
        QStringList compressed;
        for (const QString &m : messages) {
            if (fields(m)[1] == "23")
                warnings << fields(m)[3];
            if (fields(m)[1] == "13")
                compressed << fields(m)[3];
        }
        // The list is exact: Ausente adds no warning, and a linked folder counts once, not once
        // per file in it.
        QCOMPARE(warnings, (QStringList{m_program + "/Ligada", m_program + "/eSocial/ligacao.xml"}));
        QCOMPARE(compressed, (QStringList{m_program + "/sessao.log", m_program + "/eSocial/.oculto",
                                          m_program + "/eSocial/S2220_ASO_1.xml", m_program + "/Financeiro/Dados.db"}));

        const QString restored = m_base + "/restaurado";
        QDir().mkpath(restored);
        const ZipArchive::Result out = ZipArchive::extract(m_archive, {"*.*", restored, true});
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(snapshot(restored), (QMap<QString, QByteArray>{{"sessao.log", "file:s"},
                                                                {"eSocial", "dir"},
                                                                {"eSocial/.oculto", "file:o"},
                                                                {"eSocial/S2220_ASO_1.xml", "file:<eSocial>ação</eSocial>"},
                                                                {"Financeiro", "dir"},
                                                                {"Financeiro/Dados.db", "file:copia consistente"}}));
        // The substitute keeps the mode of the file it stands for.
        QCOMPARE(modeOf(restored + "/Financeiro/Dados.db"), mode_t(0640));
    }

    // Each row fills one of the two columns; the empty one leaves its option unset.
    void namesThatCouldLeaveTheFolderAreRefused_data()
    {
        QTest::addColumn<QString>("subfolder");
        QTest::addColumn<QString>("substitute");
        QTest::newRow("a substitute above the folder") << "" << "../fora.db";
        QTest::newRow("a substitute with an empty part") << "" << "Financeiro//Dados.db";
        QTest::newRow("an absolute substitute") << "" << "/tmp/Dados.db";
        QTest::newRow("a subfolder above the folder") << ".." << "";
        QTest::newRow("an absolute subfolder") << "/tmp" << "";
    }
    void namesThatCouldLeaveTheFolderAreRefused()
    {
        QFETCH(QString, subfolder);
        QFETCH(QString, substitute);
        writeFile(m_program + "/a.txt", "a");
        writeFile(m_base + "/copia.db", "copia");
        ZipArchive::CreateOptions options;
        options.includePattern = m_program + "/*.*";
        if (!subfolder.isEmpty())
            options.subfolders = {subfolder};
        if (!substitute.isEmpty())
            options.substitutes = {{substitute, m_base + "/copia.db"}};
        const ZipArchive::Result r = ZipArchive::create(m_archive, options);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, "Nome inválido para o arquivo compactado: " + (subfolder.isEmpty() ? substitute : subfolder));
        // The refusal leaves nothing behind, not even an empty archive.
        QVERIFY(!QFileInfo::exists(m_archive));
    }

    void failedWriteKeepsTheOldArchive_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("error");  // a Portuguese sentence naming the file; @P@ the program folder
        QTest::newRow("a file vanishes while the archive is written") << "vanishing" << "Arquivo não encontrado: @P@/b.txt";
        // The message names the file of the program folder that the substitute stands for, not the
        // substitute's own path.
        QTest::newRow("a substitute that does not exist") << "missing substitute" << "Arquivo não encontrado: @P@/b.txt";
        QTest::newRow("nothing matches") << "nothing" << "Nenhum arquivo encontrado para compactar: @P@/*.xyz";
        QTest::newRow("folder of the pattern missing") << "no folder" << "Pasta não encontrada: @B@/nao-existe";
        QTest::newRow("folder of the archive missing")
            << "no archive folder"
            << "O arquivo compactado @B@/nao-existe/Backup.zip não foi gravado: não foi possível criar o arquivo "
               "temporário da gravação (arquivo ou pasta não encontrado)";
        QTest::newRow("the disk refuses to write")
            << "disk" << "O arquivo compactado @A@ não foi gravado: erro de gravação (o arquivo excede o tamanho máximo permitido)";
    }
    void failedWriteKeepsTheOldArchive()
    {
        QFETCH(QString, failure);
        QFETCH(QString, error);
        // Over 32 KiB even when compressed, so the row with the write limit does reach it.
        writeFile(m_program + "/a.txt", randomBytes(64 * 1024, 1));
        writeFile(m_program + "/b.txt", "b");
        writeFile(m_archive, "o backup de ontem");

        // Separate from m_archive, which holds yesterday's archive and is checked in every row,
        // the one with another destination too.
        QString archive = m_archive;
        ZipArchive::CreateOptions options;
        options.includePattern = m_program + "/*.*";
        QStringList messages;
        // Called while create() runs. Deleting b.txt at the message for a.txt hits the moment when
        // b.txt is already listed but not yet read.
        auto sink = [&](const QString &m) {
            messages << m;
            if (failure == "vanishing" && fields(m)[3].endsWith("/a.txt"))
                QFile::remove(m_program + "/b.txt");
        };
        if (failure == "missing substitute")
            options.substitutes = {{"b.txt", m_base + "/nao-existe.db"}};
        else if (failure == "nothing")
            options.includePattern = m_program + "/*.xyz";
        else if (failure == "no folder")
            options.includePattern = m_base + "/nao-existe/*.*";
        else if (failure == "no archive folder")
            archive = m_base + "/nao-existe/Backup.zip";

        // Covers the whole base folder, so a temporary file left beside the archive or in the
        // program folder would show.
        const QMap<QString, QByteArray> before = snapshot(m_base);
        ZipArchive::Result r;
        if (failure == "disk") {
            // Lifted at the end of this block, so the checks below run without the limit.
            const FileSizeLimit full(32 * 1024);
            r = ZipArchive::create(archive, options, sink);
        } else {
            r = ZipArchive::create(archive, options, sink);
        }
        QVERIFY(!r.ok);
        // The placeholders are filled in here, since QtTest builds the rows before init() makes
        // the folder whose path they need.
        QCOMPARE(r.error, error.replace("@P@", m_program).replace("@B@", m_base).replace("@A@", m_archive));
        QVERIFY(!messages.isEmpty());
        QCOMPARE(fields(messages.last())[1], QString("22"));
        QCOMPARE(fields(messages.last())[4].isEmpty(), false);
        QCOMPARE(readFile(m_archive), QByteArray("o backup de ontem"));
        QMap<QString, QByteArray> expected = before;
        if (failure == "vanishing")
            expected.remove("clinica/b.txt");
        QCOMPARE(snapshot(m_base), expected);  // no temporary file left behind either
    }

    // An interrupted run leaves libzip's partial archive beside the archive: the next one of the same name
    // removes it. Archives are readable by their owner only, a replaced one included.
    void partialArchivesRemovedAndArchivesPrivate()
    {
        writeFile(m_program + "/a.txt", "a");
        // Readable by all beforehand, so the 0600 found later cannot have been taken over from the
        // old file.
        writeFile(m_archive, "o backup de ontem", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // libzip names its temporary file after the archive, with a dot and six random characters.
        // The two files below differ from that: anterior has eight characters, and the other
        // belongs to Outro.zip, so both must stay.
        writeFile(m_archive + ".k3Xq9Z", "metade de um backup interrompido");
        writeFile(m_archive + ".anterior", "outro arquivo");
        writeFile(m_base + "/arquivos/Outro.zip.k3Xq9Z", "de outro backup");
        ZipArchive::CreateOptions options;
        options.includePattern = m_program + "/*.*";
        const ZipArchive::Result r = ZipArchive::create(m_archive, options);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(QDir(m_base + "/arquivos").entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"Backup.zip", "Backup.zip.anterior", "Outro.zip.k3Xq9Z"}));
        QCOMPARE(modeOf(m_archive), mode_t(0600));

        const QString fresh = m_base + "/arquivos/Novo.zip";
        QVERIFY(ZipArchive::create(fresh, options).ok);
        QCOMPARE(modeOf(fresh), mode_t(0600));
    }

    void hostileArchiveIsRefusedWhole_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("restoreFolders");
        const QString absolute = "@BASE@/fora/x";
        QTest::newRow("parent folder") << QList<Entry>{{"../x", "mal"}} << false;
        // One step into sub and two back: the path ends above the target although it starts inside
        // it.
        QTest::newRow("parent folder, folders restored") << QList<Entry>{{"sub/../../x", "mal"}} << true;
        QTest::newRow("parent folder with backslashes") << QList<Entry>{{"..\\x", "mal"}} << false;
        QTest::newRow("absolute path") << QList<Entry>{{absolute, "mal"}} << false;
        QTest::newRow("absolute path, folders restored") << QList<Entry>{{absolute, "mal"}} << true;
        QTest::newRow("symbolic link") << QList<Entry>{{"ligacao", "@BASE@/fora", Entry::Symlink}} << true;
        // When folders are not restored, an entry with a folder in its name is refused, not
        // written flat as x.
        QTest::newRow("subfolder in a flat restore") << QList<Entry>{{"sub/x", "mal"}} << false;
        QTest::newRow("folder entry in a flat restore") << QList<Entry>{{"sub/", "", Entry::Folder}} << false;
        // Two entries could be written before the third is met, so all names have to be checked
        // before the first file is touched.
        QTest::newRow("sound files before the bad one")
            << QList<Entry>{{"a.txt", "novo a"}, {"b.txt", "novo b"}, {"../x", "mal"}} << false;
    }
    void hostileArchiveIsRefusedWhole()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, restoreFolders);
        for (Entry &e : entries) {
            e.name.replace("@BASE@", m_base);
            e.data.replace("@BASE@", m_base.toUtf8());
        }
        buildArchive(m_archive, entries);
        // Two levels below m_base, so that ../x would land in alvo, inside the area the snapshots
        // cover.
        const QString target = m_base + "/alvo/clinica";
        QDir().mkpath(target);
        writeFile(target + "/a.txt", "velho a");

        const QMap<QString, QByteArray> before = snapshot(m_base);
        QStringList messages;
        const ZipArchive::Result r = ZipArchive::extract(m_archive, {"*.*", target, restoreFolders},
                                                         [&](const QString &m) { messages << m; });
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(fields(messages.first())[1], QString("22"));
        QCOMPARE(snapshot(m_base), before);
    }

    // Two entries that would be one file: which of them holds the data cannot be told. The archive is
    // refused whole, naming the entry, and nothing of the target changes. Two entries of one name are
    // written by hand (libzip will not write them); two spellings of one path by libzip.
    void repeatedEntriesAreRefused_data()
    {
        QTest::addColumn<bool>("sameName");
        QTest::addColumn<bool>("restoreFolders");
        QTest::addColumn<QString>("entry");  // the entry the refusal names
        QTest::newRow("one name twice") << true << false << "b.txt";
        QTest::newRow("one name twice, folders restored") << true << true << "b.txt";
        // Once the backslash is read as a separator both are sub/b.txt; the refusal names the
        // second, as spelled in the archive.
        QTest::newRow("one path by two spellings") << false << true << "sub\\b.txt";
    }
    void repeatedEntriesAreRefused()
    {
        QFETCH(bool, sameName);
        QFETCH(bool, restoreFolders);
        QFETCH(QString, entry);
        if (sameName)
            writeFile(m_archive, test::HandZip::stored({{"a.txt", "novo a"}, {"b.txt", "primeiro b"}, {"b.txt", "segundo b"}}));
        else
            buildArchive(m_archive, {{"a.txt", "novo a"}, {"sub/b.txt", "primeiro b"}, {"sub\\b.txt", "segundo b"}});
        const QString target = m_base + "/alvo";
        QDir().mkpath(target);
        writeFile(target + "/a.txt", "velho a");
        const QMap<QString, QByteArray> before = snapshot(m_base);
        const QString why = QStringLiteral("O arquivo compactado %1 contém mais de uma entrada com o mesmo nome: %2.").arg(m_archive, entry);

        const ZipArchive::Listing listing = ZipArchive::list(m_archive);
        // list() compares names as they are spelled, so it refuses one name twice but accepts two
        // spellings of one path, which extract() then refuses.
        QCOMPARE(listing.ok, !sameName);
        QCOMPARE(listing.error, sameName ? why : QString());
        QStringList messages;
        const ZipArchive::Result r = ZipArchive::extract(m_archive, {"*.*", target, restoreFolders},
                                                         [&](const QString &m) { messages << m; });
        QVERIFY(!r.ok);
        QCOMPARE(r.error, why);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(fields(messages.first())[1], QString("22"));
        QCOMPARE(snapshot(m_base), before);
    }

    void linksInTheTargetLeadNowhere()
    {
        const QString target = m_base + "/alvo";
        QDir().mkpath(target);
        writeFile(m_base + "/fora/alvo.txt", "de fora");
        QVERIFY(QFile::link(m_base + "/fora", target + "/sub"));
        QVERIFY(QFile::link(m_base + "/fora/alvo.txt", target + "/f.txt"));

        // A folder of the way that is a link is refused.
        buildArchive(m_archive, {{"sub/x", "mal"}});
        // Writing sub/x through the link would land in fora; extraction must stop instead of
        // following it.
        QVERIFY(!ZipArchive::extract(m_archive, {"*.*", target, true}).ok);
        QVERIFY(!QFileInfo::exists(m_base + "/fora/x"));

        // A file that is a link is replaced by the extracted file, not written through.
        buildArchive(m_archive, {{"f.txt", "do arquivo"}});
        const ZipArchive::Result r = ZipArchive::extract(m_archive, {"*.*", target, false});
        QVERIFY2(r.ok, qPrintable(r.error));
        // The old content outside shows that the link was not followed; the name in the target is
        // a plain file now.
        QCOMPARE(readFile(m_base + "/fora/alvo.txt"), QByteArray("de fora"));
        QVERIFY(!QFileInfo(target + "/f.txt").isSymLink());
        QCOMPARE(readFile(target + "/f.txt"), QByteArray("do arquivo"));
    }

    void foldersRestoredWhenAsked()
    {
        buildArchive(m_archive, {{"sub/", "", Entry::Folder}, {"sub/x.txt", "x"}, {"raiz.txt", "r"}, {"sub/y.log", "y"}});
        const QString target = m_base + "/alvo";
        QDir().mkpath(target);
        // The pattern is held against the last part of the name: sub/x.txt passes *.txt, sub/y.log
        // does not.
        const ZipArchive::Result r = ZipArchive::extract(m_archive, {"*.txt", target, true});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(snapshot(target), (QMap<QString, QByteArray>{{"sub", "dir"}, {"sub/x.txt", "file:x"}, {"raiz.txt", "file:r"}}));
    }

    void damagedArchiveReplacesNothing()
    {
        // 17 characters repeated 20 times make 340 bytes, unlike anything else in the archive, so
        // indexOf() finds the entry's data.
        const QByteArray second = QByteArray("conteudo-b-unico-").repeated(20);
        buildArchive(m_archive, {{"a.txt", "novo a"}, {"b.txt", second}}, /*stored=*/true);
        QByteArray bytes = readFile(m_archive);
        const qsizetype at = bytes.indexOf(second);
        QVERIFY(at > 0);
        // Turns the u of conteudo into X. The length stays the same, so nothing but the checksum
        // of the entry gives the change away.
        bytes[at + 5] = 'X';
        writeFile(m_archive, bytes);

        const QString target = m_base + "/alvo";
        QDir().mkpath(target);
        writeFile(target + "/a.txt", "velho a");
        writeFile(target + "/b.txt", "velho b");
        const QMap<QString, QByteArray> before = snapshot(target);
        QStringList messages;
        // a.txt is sound and comes first, yet must not be replaced: the whole archive has to be
        // unpacked and verified before the first file is put in place.
        const ZipArchive::Result r = ZipArchive::extract(m_archive, {"*.*", target, false},
                                                         [&](const QString &m) { messages << m; });
        QVERIFY(!r.ok);
        QCOMPARE(fields(messages.last())[1], QString("22"));
        QCOMPARE(fields(messages.last())[3], target + "/b.txt");
        QCOMPARE(snapshot(target), before);
    }

    void extractFailures_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("error");  // a Portuguese sentence naming the file and the cause
        QTest::newRow("no archive") << "@BASE@/nao-existe.zip" << "@BASE@/alvo" << "*.*"
                                    << "Não foi possível abrir o arquivo compactado @BASE@/nao-existe.zip: arquivo não encontrado";
        QTest::newRow("not a zip") << "@BASE@/texto.zip" << "@BASE@/alvo" << "*.*"
                                   << "Não foi possível abrir o arquivo compactado @BASE@/texto.zip: o arquivo não é um arquivo "
                                      "compactado (zip)";
        QTest::newRow("no target folder") << "@ARCHIVE@" << "@BASE@/nao-existe" << "*.*"
                                          << "Pasta de destino não encontrada: @BASE@/nao-existe";
        QTest::newRow("nothing matches") << "@ARCHIVE@" << "@BASE@/alvo" << "*.xyz"
                                         << "O arquivo compactado @ARCHIVE@ não contém nenhum arquivo que corresponda a *.xyz.";
        QTest::newRow("the disk refuses to write")
            << "@ARCHIVE@" << "@BASE@/alvo" << "*.*"
            << "Não foi possível gravar o arquivo @BASE@/alvo/a.txt: o arquivo excede o tamanho máximo permitido";
    }
    void extractFailures()
    {
        QFETCH(QString, archive);
        QFETCH(QString, target);
        QFETCH(QString, pattern);
        QFETCH(QString, error);
        // 256 KiB, more than the 64 KiB that the last row allows a file. The archive is built
        // before the limit is set, or the building itself would fail.
        buildArchive(m_archive, {{"a.txt", randomBytes(256 * 1024, 3)}});
        writeFile(m_base + "/texto.zip", "isto não é um zip");
        QDir().mkpath(m_base + "/alvo");
        archive.replace("@ARCHIVE@", m_archive).replace("@BASE@", m_base);
        target.replace("@BASE@", m_base);
        QStringList messages;
        ZipArchive::Result r;
        {
            // Filled for one row alone; the end of the block lifts the limit right after the
            // extraction.
            std::optional<FileSizeLimit> full;
            if (QTest::currentDataTag() == QLatin1String("the disk refuses to write"))
                full.emplace(64 * 1024);
            r = ZipArchive::extract(archive, {pattern, target, false}, [&](const QString &m) { messages << m; });
        }
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error.replace("@ARCHIVE@", m_archive).replace("@BASE@", m_base));
        QCOMPARE(fields(messages.last())[1], QString("22"));
        // Holds for the refused write too: the part of a.txt already written must be gone.
        QVERIFY(QDir(m_base + "/alvo").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
};

TALVORA_TEST_MAIN(TestZipArchive)
#include "tst_ziparchive.moc"
