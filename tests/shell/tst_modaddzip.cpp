/*
 * Checks the zip backup functions at three levels: reading fields and numbers out of a progress
 * message, naming action codes, and packing and unpacking real files in a temporary folder. For
 * the file tests, openWindow() hands a text box to InicializaZip; the operation then writes its
 * messages into that box, and a change handler copies each text into m_received. steps() parses
 * these strings with the same functions the field tests cover. A slot that reads messages must
 * therefore call openWindow() before the operation.
 */
#include "platform/apperror.h"
#include "shell/modaddzip.h"
#include "support/seams.h"
#include "support/testmain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>

#include <zip.h>

using namespace talvora;
using namespace talvora::test;
using namespace talvora::modAddZip;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The marker replaces the content when the file can't be opened, so a missing file differs from an
// empty one and fails a comparison with the expected bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The fixed seed makes calls with the same size return the same bytes, so a test can write them
// once and call again later for the expected content.
QByteArray randomBytes(int size)
{
    QRandomGenerator gen(42);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(gen.bounded(256));
    return bytes;
}

// The last cast is taken as sure to succeed, so box must be one of the three edit types.
// QPlainTextEdit does not derive from QTextEdit and needs its own cast.
QString textOf(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        return plain->toPlainText();
    return qobject_cast<QTextEdit *>(box)->toPlainText();
}

// Each file's messages, as the backup window reads them: (action, percentage) in the order they came.
struct Step
{
    qint16 action;
    QString file;
    qint16 percent;
};

} // namespace

class TestModAddZip : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_base;

    // The backup window's message box and what its change handler saw.
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child; valid only while that window lives.
    QWidget *m_box = nullptr;
    // Emptied by openWindow(), not by cleanup(); a slot that wants only the messages of a later
    // operation clears it itself.
    QStringList m_received;

    // Builds one of three box types, an unknown kind giving a QTextEdit, and records its text on
    // every change. The recorder is connected before InicializaZip gets the box, so a message
    // written from that point on is not missed.
    void openWindow(const QString &kind)
    {
        m_window = std::make_unique<QWidget>();
        if (kind == "QLineEdit")
            m_box = new QLineEdit(m_window.get());
        else if (kind == "QPlainTextEdit")
            m_box = new QPlainTextEdit(m_window.get());
        else
            m_box = new QTextEdit(m_window.get());
        m_box->setObjectName("txtZip");
        m_received.clear();
        auto record = [this] { m_received << textOf(m_box); };
        if (auto *line = qobject_cast<QLineEdit *>(m_box))
            connect(line, &QLineEdit::textChanged, this, record);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(m_box))
            connect(plain, &QPlainTextEdit::textChanged, this, record);
        else
            connect(qobject_cast<QTextEdit *>(m_box), &QTextEdit::textChanged, this, record);
        InicializaZip(m_window.get(), m_box);
    }

    QList<Step> steps() const
    {
        QList<Step> result;
        for (const QString &m : m_received)
            result.append({ZipAcao(m), ZipArquivo(m), ZipPercentual(m)});
        return result;
    }

private slots:
    void init()
    {
        resetSeams();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_base = m_dir->path();
    }
    void cleanup()
    {
        m_window.reset();
        m_box = nullptr;
        m_dir.reset();
    }

    // Fields count from 1. A field that isn't there, whether number 0 or past the end, gives an
    // empty string just as an empty field does, so a caller can't tell the two apart.
    void campoZip_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty message, field 1") << "" << "|" << 1 << "";
        QTest::newRow("empty message, field 7") << "" << "|" << 7 << "";
        QTest::newRow("no separator is field 1") << "abc" << "|" << 1 << "abc";
        QTest::newRow("no separator, field 2") << "abc" << "|" << 2 << "";
        QTest::newRow("adjacent separators") << "a||c" << "|" << 2 << "";
        QTest::newRow("after an empty field") << "a||c" << "|" << 3 << "c";
        QTest::newRow("last field") << "a|b|c" << "|" << 3 << "c";
        QTest::newRow("beyond the last field") << "a|b|c" << "|" << 4 << "";
        QTest::newRow("trailing separator") << "a|b|" << "|" << 3 << "";
        QTest::newRow("leading separator") << "|b" << "|" << 1 << "";
        QTest::newRow("longer separator") << "a::b::c" << "::" << 2 << "b";
        QTest::newRow("field 0") << "a|b" << "|" << 0 << "";
        QTest::newRow("blanks kept") << " a | b " << "|" << 2 << " b ";
    }
    void campoZip()
    {
        QFETCH(QString, message);
        QFETCH(QString, separator);
        QFETCH(int, field);
        QFETCH(QString, expected);
        QCOMPARE(CampoZip(message, separator, qint16(field)), expected);
    }

    // The action is field 2, the file field 4 and the percentage field 7. The first row splits
    // into empty, 12, empty, the path, empty, empty, 45.
    void messageFields_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("percent");
        QTest::newRow("compressing, empty fields between")
            << "|12||C:\\Clinica\\Dados.mdb|||45" << 12 << "C:\\Clinica\\Dados.mdb" << 45;
        QTest::newRow("only three fields") << "1|13|x" << 13 << "" << 0;
        QTest::newRow("empty") << "" << 0 << "" << 0;
        QTest::newRow("blanks before the numbers") << "| \t 14 ||f||| 100" << 14 << "f" << 100;
        QTest::newRow("text after the numbers") << "|15abc||f|||99%" << 15 << "f" << 99;
        QTest::newRow("no number") << "|Erro||f|||x" << 0 << "f" << 0;
        // Ties go to the even neighbour: 12.5 gives 12 and 2.5 gives 2, while 13.5 in the next row
        // gives 14. 0.51 is no tie and goes up to 1.
        QTest::newRow("half to even, down") << "|12.5||f|||2.5" << 12 << "f" << 2;
        QTest::newRow("half to even, up") << "|13.5||f|||0.51" << 14 << "f" << 1;
        QTest::newRow("sign and exponent") << "|+2e1||f|||-3" << 20 << "f" << -3;
        QTest::newRow("exponent without digits") << "|1e||f|||.5" << 1 << "f" << 0;
        // Reading stops at the first character that can't continue the number: 1.2.3 is read as
        // 1.2 and rounds to 1, and the comma ends 7,9 at 7.
        QTest::newRow("second point stops") << "|1.2.3||f|||7,9" << 1 << "f" << 7;
        QTest::newRow("blank inside stops") << "|2 2||f|||" << 2 << "f" << 0;
    }
    void messageFields()
    {
        QFETCH(QString, message);
        QFETCH(int, action);
        QFETCH(QString, file);
        QFETCH(int, percent);
        QCOMPARE(int(ZipAcao(message)), action);
        QCOMPARE(ZipArquivo(message), file);
        QCOMPARE(int(ZipPercentual(message)), percent);
    }

    // The limits are those of a signed 16-bit integer, -32768 to 32767. By the tie rule above,
    // 32766.5 becomes 32766 and fits, while 32767.5 becomes 32768, one too many.
    void numbersBeyondSixteenBits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("overflows");
        QTest::newRow("largest") << "32767" << false;
        QTest::newRow("smallest") << "-32768" << false;
        QTest::newRow("rounds to the largest") << "32766.5" << false;
        QTest::newRow("rounds beyond") << "32767.5" << true;
        QTest::newRow("beyond") << "40000" << true;
        QTest::newRow("below") << "-32769" << true;
        QTest::newRow("huge exponent") << "1e400" << true;
    }
    void numbersBeyondSixteenBits()
    {
        QFETCH(QString, field);
        QFETCH(bool, overflows);
        try {
            ZipAcao("|" + field);
            QVERIFY(!overflows);
        } catch (const AppError &e) {
            QVERIFY(overflows);
            QCOMPARE(e.number(), 6);
        }
    }

    void descricaoAcaoZip_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // The last row guards against cutting the code to 16 bits: 65536 + 12 would become 12 and
        // read Compactando. The neighbours of the known codes, 9 and 27, 254 and 256, must get the
        // unknown text.
        const QList<QPair<int, QString>> table{
            {10, "Procurando"}, {11, "Comentário"}, {12, "Compactando"}, {13, "Compactado"},
            {14, "Descompactando"}, {15, "Descompactado"}, {16, "Testando"}, {17, "Testado"},
            {18, "Deletando"}, {19, "Deletado"}, {20, "Troca Disco"}, {21, "Visualizar"},
            {22, "Erro"}, {23, "Aviso"}, {24, "Sobrescrever"}, {25, "Copiando"},
            {26, "Copiado"}, {255, "Abortando"},
            {0, "-=Desconhecido=-"}, {9, "-=Desconhecido=-"}, {27, "-=Desconhecido=-"},
            {254, "-=Desconhecido=-"}, {256, "-=Desconhecido=-"}, {-1, "-=Desconhecido=-"},
            {65536 + 12, "-=Desconhecido=-"}};
        for (const auto &[code, text] : table)
            QTest::addRow("%d", code) << code << text;
    }
    void descricaoAcaoZip()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(DescricaoAcaoZip(code), text);
    }

    void initialisationFailure_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("no box") << "";
        QTest::newRow("a label") << "QLabel";
    }
    void initialisationFailure()
    {
        QFETCH(QString, box);
        QWidget window;
        QWidget *given = box.isEmpty() ? nullptr : new QLabel(&window);
        MessageBoxes::answer(MsgResult::Ok);
        InicializaZip(&window, given);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall call = MessageBoxes::last();
        QCOMPARE(call.text, QString("Erro inicializando bibliotecas ZIP"));
        QCOMPARE(call.buttons, MsgButtons::Ok);
        QCOMPARE(call.icon, MsgIcon::None);
        QCOMPARE(call.title, QString());

        // The caller goes on: the work is done, only without messages.
        writeFile(m_base + "/a.txt", "a");
        QVERIFY(CompactaArquivos(m_base + "/b.zip", m_base + "/*.*"));
    }

    void progressReachesTheTextBox_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("line edit") << "QLineEdit";
        QTest::newRow("plain text edit") << "QPlainTextEdit";
        QTest::newRow("text edit") << "QTextEdit";
    }
    // Packs a folder, checks the messages, then unpacks over changed files and checks messages and
    // contents again. The three files are a short one, one of 1 MiB that gives percentages on the
    // way, and an empty one whose name has no dot, which *.* must still match.
    void progressReachesTheTextBox()
    {
        QFETCH(QString, kind);
        const QString folder = m_base + "/clinica";
        QDir().mkpath(folder + "/backup");
        writeFile(folder + "/a.txt", "pequeno");
        writeFile(folder + "/b.db", randomBytes(1024 * 1024));
        writeFile(folder + "/c", QByteArray());
        writeFile(folder + "/backup/velho.zip", "fica fora");
        const QString archive = folder + "/backup/Backup_16dez2026Qua.zip";
        openWindow(kind);

        QVERIFY(CompactaArquivos(archive, folder + "/*.*"));
        // Every message fired the change handler once, with the whole message as the box's text.
        QCOMPARE(QSet<QString>(m_received.begin(), m_received.end()).size(), m_received.size());
        QCOMPARE(textOf(m_box), m_received.last());
        QList<Step> got = steps();
        QStringList order;
        for (const Step &s : got) {
            // Only a change of file adds an entry. If the messages of two files were mixed, a name
            // would appear again and the comparison below would fail.
            if (order.isEmpty() || order.last() != s.file)
                order << s.file;
        }
        QCOMPARE(order, (QStringList{folder + "/a.txt", folder + "/b.db", folder + "/c"}));
        for (const QString &file : order) {
            QList<Step> mine;
            for (const Step &s : got)
                if (s.file == file)
                    mine << s;
            QCOMPARE(mine.first().action, qint16(12));
            QCOMPARE(DescricaoAcaoZip(mine.first().action), QString("Compactando"));
            QCOMPARE(mine.first().percent, qint16(0));
            QCOMPARE(mine.last().action, qint16(13));
            QCOMPARE(mine.last().percent, qint16(100));
            // The first and last messages are checked above. Between them the percentage must grow
            // each time, so a repeated value fails too.
            for (int i = 1; i < mine.size() - 1; ++i) {
                QCOMPARE(mine[i].action, qint16(12));
                QVERIFY(mine[i].percent > mine[i - 1].percent);
            }
            if (file.endsWith("b.db"))
                QVERIFY2(mine.size() > 4, "a large file reports its progress on the way");
        }

        // Back over a changed folder: each file is extracted, then all replace their old versions.
        writeFile(folder + "/a.txt", "mudado");
        QFile::remove(folder + "/c");
        m_received.clear();
        QVERIFY(DescompactaArquivos(archive, "*.*", folder + "/", 0));
        QCOMPARE(readFile(folder + "/a.txt"), QByteArray("pequeno"));
        QCOMPARE(readFile(folder + "/b.db"), randomBytes(1024 * 1024));
        QVERIFY(QFileInfo::exists(folder + "/c"));
        QCOMPARE(readFile(folder + "/backup/velho.zip"), QByteArray("fica fora"));
        got = steps();
        QList<qint16> actions;
        // Runs of the same action shrink to one entry, except 15, which is kept for each file. Had
        // one file been finished before the next was extracted, the list would read 14, 15, 14,
        // 15, 14, 15 instead of one 14 and three 15s.
        for (const Step &s : got)
            if (actions.isEmpty() || actions.last() != s.action || s.action == 15)
                actions << s.action;
        QCOMPARE(actions, (QList<qint16>{14, 15, 15, 15}));
        QCOMPARE(got.first().file, folder + "/a.txt");
        QCOMPARE(got.first().percent, qint16(0));
        QCOMPARE(got[got.size() - 3].file, folder + "/a.txt");
        QCOMPARE(got.last().file, folder + "/c");
        QCOMPARE(got.last().percent, qint16(100));
        QCOMPARE(DescricaoAcaoZip(got.last().action), QString("Descompactado"));
    }

    // Each failure has two signs, a false result and a last message with action 22; no exception
    // reaches the caller.
    void failuresAreReportedToTheCaller()
    {
        const QString folder = m_base + "/clinica";
        QDir().mkpath(folder);
        writeFile(folder + "/a.txt", "a");
        openWindow("QLineEdit");

        QVERIFY(!CompactaArquivos(m_base + "/nao-existe/b.zip", folder + "/*.*"));
        QCOMPARE(ZipAcao(m_received.last()), qint16(22));
        QCOMPARE(DescricaoAcaoZip(ZipAcao(m_received.last())), QString("Erro"));

        QVERIFY(!DescompactaArquivos(m_base + "/nao-existe.zip", "*.*", folder, 0));
        QCOMPARE(ZipAcao(m_received.last()), qint16(22));

        // The structure flag: an archive with a subfolder is refused by 0 and restored by any other value.
        const QString nested = m_base + "/pastas.zip";
        int error = 0;
        zip_t *za = zip_open(QFile::encodeName(nested).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        QVERIFY(za);
        // libzip doesn't copy this buffer and reads it only when zip_close writes the archive, so
        // it must live until then. The 0 passed after the length keeps libzip from freeing it, and
        // the length 1 leaves out the terminating null.
        static const char content[] = "x";
        QVERIFY(zip_file_add(za, "sub/x.txt", zip_source_buffer(za, content, 1, 0), 0) >= 0);
        QVERIFY(zip_close(za) == 0);
        QVERIFY(!DescompactaArquivos(nested, "*.*", folder, 0));
        QCOMPARE(ZipAcao(m_received.last()), qint16(22));
        QVERIFY(!QFileInfo::exists(folder + "/sub"));
        QVERIFY(DescompactaArquivos(nested, "*.*", folder, 1));
        QCOMPARE(readFile(folder + "/sub/x.txt"), QByteArray("x"));
    }

    // Starts a packing and an unpacking from within the change handler, while the outer packing is
    // still running. Both must return false, the nested packing must leave no archive, and the
    // outer call must still succeed.
    void noSecondOperationInsideTheFirst()
    {
        const QString folder = m_base + "/clinica";
        QDir().mkpath(folder);
        writeFile(folder + "/a.txt", "a");
        openWindow("QLineEdit");
        // The backup window's handler yields to the window system: a second click must not start another.
        QList<bool> nested;
        // The lambda holds references to locals of this slot, so the box must not change its text
        // after the slot returns.
        connect(qobject_cast<QLineEdit *>(m_box), &QLineEdit::textChanged, this, [&] {
            if (nested.isEmpty())
                nested << CompactaArquivos(m_base + "/outro.zip", folder + "/*.*")
                       << DescompactaArquivos(m_base + "/b.zip", "*.*", folder, 0);
        });
        QVERIFY(CompactaArquivos(m_base + "/b.zip", folder + "/*.*"));
        QCOMPARE(nested, (QList<bool>{false, false}));
        QVERIFY(!QFileInfo::exists(m_base + "/outro.zip"));
        // The same call that was refused now succeeds, so the block ends with the operation that
        // caused it.
        QVERIFY(CompactaArquivos(m_base + "/outro.zip", folder + "/*.*"));
    }
};

TALVORA_TEST_MAIN(TestModAddZip)
#include "tst_modaddzip.moc"
