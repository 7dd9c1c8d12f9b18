/*
 * Checks the session log from both ends: GravaLog() appends start and end lines to one file per
 * operator in the program folder, and frmLog reads such a file back into a list. The tests compare
 * the written file byte by byte and the list row by row. They share the program folder and the
 * replaceable clock, so init() restores both before each test.
 */
#include "foundation/frmlog.h"
#include "foundation/gravalog.h"
#include "platform/apperror.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "support/seams.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

using namespace talvora;
using namespace talvora::test;
using namespace talvora::Principal;

namespace {

// Opened without the Text flag, so the CR LF pairs reach the comparison unchanged. A file that
// cannot be opened gives the same empty result as an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Folders are listed as well as files, because one test creates a folder named 00003.log and
// QFile::remove() does not delete folders.
void removeLogs()
{
    QDir folder(ProgramFolder::path());
    for (const QString &name : folder.entryList({QStringLiteral("*.log")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFileInfo info(folder.filePath(name));
        if (info.isDir())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

} // namespace

class TestGravaLog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Also brings the clock back: one test moves it to 18/12/2026, while the others expect
        // 17/12/2026 10:30:00.
        resetSeams();
        removeLogs();
    }

    void fileName_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        // The code is padded with zeros to five digits, so 7 gives 00007.log and 12345 fills the
        // width exactly. That is enough for a qint16, whose largest value is 32767.
        QTest::newRow("operator 1") << 1 << "00001.log";
        QTest::newRow("operator 7") << 7 << "00007.log";
        QTest::newRow("five digits") << 12345 << "12345.log";
    }
    void fileName()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        // The name is joined to the path without a separator, so ProgramFolder::path() has to end
        // with one.
        QCOMPARE(LogSessao(qint16(code)), ProgramFolder::path() + name);
    }

    void sessionsAppendTheirLines()
    {
        // A start entry writes an empty line before its quoted text, an end entry does not. The
        // \xC3\xA0 and \xC3\xA3 pairs are the UTF-8 bytes of "à" and "ã", so the encoding is
        // checked too.
        GravaLog(LogSessionStart, 7);
        QCOMPARE(readAll(ProgramFolder::file(QStringLiteral("00007.log"))),
                 QByteArray("\r\n\"17/12/2026 \xC3\xA0s 10:30:00- Sess\xC3\xA3o iniciada\"\r\n"));

        // The same operator logs in again (another company): end, separator, new start, in the same file.
        Clock::setFixed(QDateTime(QDate(2026, 12, 18), QTime(8, 5, 9)));
        GravaLog(LogSessionEnd, 7);
        GravaLog(LogSessionStart, 7);
        QCOMPARE(readAll(ProgramFolder::file(QStringLiteral("00007.log"))),
                 QByteArray("\r\n\"17/12/2026 \xC3\xA0s 10:30:00- Sess\xC3\xA3o iniciada\"\r\n"
                            "\"18/12/2026 \xC3\xA0s 08:05:09- Finalizada Sess\xC3\xA3o\"\r\n"
                            "\r\n\"18/12/2026 \xC3\xA0s 08:05:09- Sess\xC3\xA3o iniciada\"\r\n"));
        // Operator 7's sessions must leave no file under another operator's number.
        QVERIFY(!QFile::exists(ProgramFolder::file(QStringLiteral("00001.log"))));
    }

    void aLogThatCannotBeWrittenIsReported()
    {
        // Opening a folder for writing fails whatever the access rights, which makes the error
        // repeatable.
        QVERIFY(QDir().mkpath(ProgramFolder::file(QStringLiteral("00003.log"))));  // a folder where the file should be
        try {
            GravaLog(LogSessionStart, 3);
            // Reached only if GravaLog() returns without throwing.
            QFAIL("no error");
        } catch (const AppError &error) {
            QVERIFY(error.description().contains(QStringLiteral("00003.log")));
        }
    }

    void viewerListsTheLines()
    {
        GravaLog(LogSessionStart, 4);
        GravaLog(LogSessionEnd, 4);
        GravaLog(LogSessionStart, 4);
        frmLog viewer(4, QStringLiteral("MARIA"));
        QCOMPARE(viewer.windowTitle(), QStringLiteral("MARIA"));
        QStringList rows;
        for (int i = 0; i < viewer.ListLog->count(); ++i)
            rows << viewer.ListLog->item(i)->text();
        // Three entries give five rows: each start brings its empty line along, the end adds only
        // itself. The quotation marks of the file are not shown.
        QCOMPARE(rows, QStringList({QString(), QStringLiteral("17/12/2026 às 10:30:00- Sessão iniciada"),
                                    QStringLiteral("17/12/2026 às 10:30:00- Finalizada Sessão"), QString(),
                                    QStringLiteral("17/12/2026 às 10:30:00- Sessão iniciada")}));
        QVERIFY(MessageBoxes::shown().isEmpty());
        QCOMPARE(viewer.Command1->text(), QStringLiteral("&Ok"));
    }

    void viewerWithoutAFile()
    {
        // The reply has to be ready before the viewer is built, since the message is raised in its
        // constructor.
        MessageBoxes::answer(MsgResult::Ok);
        frmLog viewer(9, QStringLiteral("NOVO"));
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().text, QStringLiteral("Não existe arquivo de Log para o operador selecionado!"));
        QCOMPARE(MessageBoxes::last().title, QStringLiteral("Atenção!"));
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Information);
        QCOMPARE(viewer.ListLog->count(), 0);
        // After the message the viewer is still a usable window with an empty list, and its button
        // closes it.
        viewer.show();
        QTest::mouseClick(viewer.Command1, Qt::LeftButton);
        QVERIFY(!viewer.isVisible());
    }
};

TALVORA_TEST_MAIN(TestGravaLog)
#include "tst_gravalog.moc"
