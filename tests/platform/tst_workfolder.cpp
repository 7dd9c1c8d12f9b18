/*
 * Checks the folder that a run keeps its temporary files in: created below a common root with mode
 * 0700, kept for the whole run, and cleared of earlier runs' remains when the program starts. A
 * folder execucao-* is judged by the lock file of the same name beside it. The tests work on the
 * real WorkFolder::root(), so init() empties it before each of them.
 */
#include "foundation/principal.h"
#include "platform/programfolder.h"
#include "platform/workfolder.h"
#include "support/runlocks.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace talvora;
using namespace talvora::test;

namespace {

// lstat() looks at a link itself and not at what it points to; 0 means that the path could not be
// read.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestWorkFolder : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QDir(WorkFolder::root()).removeRecursively();
        // For a root that is a plain file or a link, as plantedFolderIsRefused() makes it.
        QFile::remove(WorkFolder::root());
    }

    void runFolderIsPrivateAndKeptForTheRun()
    {
        QString why;
        const QString run = WorkFolder::runFolder(&why);
        QVERIFY2(!run.isEmpty(), qPrintable(why));
        QVERIFY(run.startsWith(WorkFolder::root() + "/"));
        QCOMPARE(modeOf(WorkFolder::root()), mode_t(0700));
        QCOMPARE(modeOf(run), mode_t(0700));
        QCOMPARE(WorkFolder::runFolder(), run);
        WorkFolder::clearLeftovers();
        QVERIFY(QFileInfo(run).isDir());
        QCOMPARE(WorkFolder::runFolder(), run);
    }

    // What killed runs left goes at the next start; a folder that a live run holds stays.
    void startClearsWhatKilledRunsLeft()
    {
        const QString temp = WorkFolder::root();
        QVERIFY(QDir().mkpath(temp + "/execucao-morta"));
        writeFile(temp + "/execucao-morta/Dados.db", "cópia dos dados");
        writeDeadRunLock(temp + "/execucao-morta.lock");
        // A lock without its folder and, next, a folder without a lock: both are remains and must
        // go.
        writeDeadRunLock(temp + "/execucao-sem-pasta.lock");
        QVERIFY(QDir().mkpath(temp + "/execucao-sem-trava/restauracao-x"));
        writeFile(temp + "/execucao-sem-trava/restauracao-x/00001.log", "log");
        QVERIFY(QDir().mkpath(temp + "/execucao-viva"));
        writeFile(temp + "/execucao-viva/Dados.db", "em uso");
        // Held by this process until the method ends. QLockFile removes the file when destroyed,
        // so the object must outlive the checks below.
        QLockFile alive(temp + "/execucao-viva.lock");
        QVERIFY(alive.tryLock(0));

        // The program's own start, called here to do the clearing.
        Principal::Main();

        QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"execucao-viva", "execucao-viva.lock"}));
        QFile kept(temp + "/execucao-viva/Dados.db");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("em uso"));
    }

    // A "Temp" that someone else planted (a link to another folder) is never written into.
    void plantedFolderIsRefused()
    {
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), WorkFolder::root()));
        QString why;
        QCOMPARE(WorkFolder::runFolder(&why), QString());
        QVERIFY2(why.contains("não é uma pasta deste usuário"), qPrintable(why));
        QVERIFY(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        QFile::remove(WorkFolder::root());
    }
};

TALVORA_TEST_MAIN(TestWorkFolder)
#include "tst_workfolder.moc"
