#include "common/navigation.h"
#include "common/windowregistry.h"
#include "finance/financeiro.h"
#include "foundation/certificatepassword.h"
#include "foundation/frmsenha.h"
#include "foundation/operatorpassword.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/sqlitecopy.h"
#include "platform/units.h"
#include "shell/frmbackup.h"
#include "shell/mdiprincipal.h"
#include "shell/modaddzip.h"
#include "shell/toolbarpadrao.h"
#include "platform/workfolder.h"
#include "support/handzip.h"
#include "support/loginfixture.h"
#include "support/runlocks.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QLockFile>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtEndian>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

using namespace talvora;
using namespace talvora::test;

namespace {

struct Entry
{
    QString name;
    QByteArray data;
    bool link = false;
};

} // namespace

Q_DECLARE_METATYPE(Entry)

namespace {

#define ONLY_ON(name)                                        \
    do {                                                     \
        QFETCH_GLOBAL(QString, engine);                      \
        if (engine != QLatin1String(name))                   \
            QSKIP("this case runs on the " name " row only"); \
    } while (false)

QString folder()
{
    return ProgramFolder::path();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nenhum>");
}

// Everything below the program folder but the database file, which changes whenever it is opened.
QMap<QString, QByteArray> folderSnapshot()
{
    QMap<QString, QByteArray> result;
    QDirIterator it(folder(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder());
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString rel = base.relativeFilePath(info.filePath());
        // The program's own folder of temporary copies: the tests that clear it look into it themselves.
        if (rel == QLatin1String("teste.db") || rel == QLatin1String("Temp") || rel.startsWith(QLatin1String("Temp/")))
            continue;
        result.insert(rel, info.isDir() ? QByteArray("pasta") : readFile(info.filePath()));
    }
    return result;
}

void emptyProgramFolder()
{
    QDir dir(folder());
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

const QByteArray Log1 = "\r\n\"16/12/2026 \xC3\xA0s 08:00:00- Sess\xC3\xA3o iniciada\"\r\n";
const QByteArray Log2 = "\r\n\"15/12/2026 \xC3\xA0s 14:10:00- Sess\xC3\xA3o iniciada\"\r\n";

// The program folder of a clinic: session logs, a file of its own, the certificate key and the default
// folder of archives.
void writeFixtureFolder()
{
    writeFile(folder() + "00001.log", Log1);
    writeFile(folder() + "00002.log", Log2);
    writeFile(folder() + "leiame.txt", "original");
    QDir().mkpath(folder() + "Data");
    writeFile(folder() + CertificatePassword::KeyFile, "chave do certificado");
    QDir().mkpath(folder() + "backup");
}

// What the database holds, as rows of text.
QStringList databaseDump()
{
    QStringList rows;
    QSqlQuery q = Database::run("SELECT Emp_Codigo, Nome_Fantasia FROM Cadastro_Empresas ORDER BY Emp_Codigo");
    while (q.next())
        rows << "empresa " + q.value(0).toString() + " " + q.value(1).toString();
    q = Database::run("SELECT CodOperador, Nome FROM Operador ORDER BY CodOperador");
    while (q.next())
        rows << "operador " + q.value(0).toString() + " " + q.value(1).toString();
    return rows;
}

QStringList archiveNames(const QString &path)
{
    QStringList names;
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!za)
        return {"<não é um zip>"};
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
    zip_discard(za);
    names.sort();
    return names;
}

// An archive as a hostile or foreign program could write it.
void buildArchive(const QString &path, const QList<Entry> &entries)
{
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(za);
    for (const Entry &e : entries) {
        void *copy = std::malloc(size_t(qMax<qsizetype>(e.data.size(), 1)));
        std::memcpy(copy, e.data.constData(), size_t(e.data.size()));
        zip_source_t *src = zip_source_buffer(za, copy, zip_uint64_t(e.data.size()), 1);
        QVERIFY(src);
        const zip_int64_t index = zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        QVERIFY2(index >= 0, zip_strerror(za));
        if (e.link)
            QVERIFY(zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16) == 0);
    }
    QVERIFY2(zip_close(za) == 0, zip_strerror(za));
}

// A sound SQLite database that is not this program's.
QByteArray foreignDatabase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("outro.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tst_foreign");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec("CREATE TABLE Clientes (id INTEGER PRIMARY KEY, nome TEXT)");
            q.exec("INSERT INTO Clientes (nome) VALUES ('A')");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("tst_foreign");
    return readFile(path);
}

// An archive as a foreign program could write it in the zip64 form: one file that declares `declared`
// bytes once extracted, far more than it holds.
QByteArray zip64Declaring(const QByteArray &name, quint64 declared)
{
    QByteArray deflated = qCompress(QByteArray("novo"), 9);
    deflated = deflated.mid(4 + 2, deflated.size() - 4 - 2 - 4);  // raw deflate: no size, zlib header or sum
    const auto u16 = [](QByteArray &b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&](QByteArray &b, quint32 v) { u16(b, quint16(v & 0xffff)); u16(b, quint16(v >> 16)); };
    const auto u64 = [&](QByteArray &b, quint64 v) { u32(b, quint32(v & 0xffffffffu)); u32(b, quint32(v >> 32)); };
    QByteArray extra;
    u16(extra, 0x0001);
    u16(extra, 16);
    u64(extra, declared);
    u64(extra, quint64(deflated.size()));
    QByteArray local;
    u32(local, 0x04034b50);
    u16(local, 45);
    u16(local, 0);
    u16(local, 8);
    u16(local, 0);
    u16(local, 0x21);
    u32(local, 0);
    u32(local, 0xffffffffu);
    u32(local, 0xffffffffu);
    u16(local, quint16(name.size()));
    u16(local, quint16(extra.size()));
    local += name + extra + deflated;
    QByteArray central;
    u32(central, 0x02014b50);
    u16(central, (3 << 8) | 45);
    u16(central, 45);
    u16(central, 0);
    u16(central, 8);
    u16(central, 0);
    u16(central, 0x21);
    u32(central, 0);
    u32(central, 0xffffffffu);
    u32(central, 0xffffffffu);
    u16(central, quint16(name.size()));
    u16(central, quint16(extra.size()));
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u32(central, quint32(0100644) << 16);
    u32(central, 0);
    central += name + extra;
    QByteArray end;
    u32(end, 0x06054b50);
    u16(end, 0);
    u16(end, 0);
    u16(end, 1);
    u16(end, 1);
    u32(end, quint32(central.size()));
    u32(end, quint32(local.size()));
    u16(end, 0);
    return local + central + end;
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Every file below a folder, by its path relative to it.
QStringList filesBelow(const QString &path)
{
    QStringList files;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(path).relativeFilePath(it.next());
    files.sort();
    return files;
}

void typeLogin(FrmSenha *login, const QString &user, const QString &password)
{
    login->txtSenha[0]->setText(user);
    login->txtSenha[1]->setText(password);
    login->ComboEmpresas->setCurrentIndex(0);
    QTest::mouseClick(login->cmdOK, Qt::LeftButton);
}

// Whether the progress label shows one step: the action, the file and the percentage, the file whole when
// the text fits the label and otherwise given way in its middle ("…"), keeping its start and its end, and
// then no wider than the label. So the check holds whatever the length of the temporary folder's path.
bool showsStep(const QLabel *label, const QString &text, const QString &action, const QString &file, int percent)
{
    const QString head = action + ' ';
    const QString tail = " -> " + QString::number(percent) + '%';
    if (!text.startsWith(head) || !text.endsWith(tail) || text.size() < head.size() + tail.size())
        return false;
    const QString shown = text.mid(head.size(), text.size() - head.size() - tail.size());
    if (shown == file)
        return true;
    const QFontMetrics metrics(label->font());
    const int room = qMax(label->minimumWidth(), label->contentsRect().width());
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    if (cut < 0 || metrics.horizontalAdvance(head + file + tail) <= room || metrics.horizontalAdvance(text) > room)
        return false;
    const QString start = shown.left(cut);
    const QString end = shown.mid(cut + 1);
    return file.startsWith(start) && file.endsWith(end) && start.size() + end.size() < file.size();
}

// One progress message of the zip layer and what the label showed for it.
struct Step
{
    QString message;
    QString label;
};

// Whether the zip layer reported the step, with the file's exact path, and the label showed it.
bool reported(const QList<Step> &steps, const QLabel *label, int action, const QString &file, int percent)
{
    return std::any_of(steps.cbegin(), steps.cend(), [&](const Step &s) {
        return modAddZip::ZipAcao(s.message) == action && modAddZip::ZipArquivo(s.message) == file
            && modAddZip::ZipPercentual(s.message) == percent
            && showsStep(label, s.label, modAddZip::DescricaoAcaoZip(action), file, percent);
    });
}

QString describe(const QList<Step> &steps)
{
    QStringList lines;
    for (const Step &s : steps)
        lines << s.message + "  =>  " + s.label;
    return lines.join('\n');
}

// The files the program writes below its folder: the eSocial copies and the finance program's database,
// written by the finance module itself.
const QByteArray Event1 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial><evtMonit Id=\"ID1\">avalia\xC3\xA7\xC3\xA3o"
                          "</evtMonit></eSocial>\r\n";
const QByteArray Event2 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial><evtCAT Id=\"ID2\"/></eSocial>\r\n";

void writeCompanionFiles()
{
    QVERIFY(QDir().mkpath(folder() + "eSocial"));
    writeFile(folder() + "eSocial/S2220_ASO_1.xml", Event1);
    writeFile(folder() + "eSocial/S2210_CAT_2.xml", Event2);
    QVERIFY(Financeiro::ExecutarComandoFinanceiro(
        "INSERT INTO Cadastro (Codigo, Categoria, Empresa, Nome_Fantasia, CGC_CPF) VALUES (?, ?, ?, ?, ?)",
        {1, QString("CLI"), 1, QString("LABORATORIO CENTRAL"), QString("12.345.678/0001-90")}));
    QVERIFY(Financeiro::ExecutarComandoFinanceiro(
        "INSERT INTO Movimento (Numero, Mov, Empresa, Codigo, Fatura, Valor_Bruto) VALUES (?, ?, ?, ?, ?, ?)",
        {1, QString("RECEBER"), 1, 1, 7, 50.0}));
}

// The rows of a finance database, as text; "<erro>" and why when it cannot be read.
QStringList financeRows(const QString &path)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tst_finance_rows");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (!db.open())
            rows << "<erro> " + db.lastError().text();
        QSqlQuery q(db);
        if (!q.exec("SELECT Codigo, Categoria, Nome_Fantasia FROM Cadastro ORDER BY Codigo"))
            rows << "<erro> " + q.lastError().text();
        while (q.next())
            rows << "cadastro " + q.value(0).toString() + " " + q.value(1).toString() + " " + q.value(2).toString();
        if (q.exec("SELECT Numero, Mov, Fatura, Valor_Bruto FROM Movimento ORDER BY Numero"))
            while (q.next())
                rows << "movimento " + q.value(0).toString() + " " + q.value(1).toString() + " " + q.value(2).toString()
                            + " " + q.value(3).toString();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("tst_finance_rows");
    return rows;
}

// The bytes of a consistent copy of the session's SQLite database.
QByteArray databaseBytes()
{
    QTemporaryDir dir;
    const QString copy = dir.filePath("copia.db");
    const QString why = SqliteCopy::copy(folder() + "teste.db", copy);
    return why.isEmpty() ? readFile(copy) : why.toUtf8();
}

// The program folder moved into a folder of the test's own, and the operator's home set, while it lives.
class MovedInstallation
{
public:
    MovedInstallation() : m_folder(ProgramFolder::path()), m_home(qgetenv("HOME"))
    {
        QDir().mkpath(m_root.filePath("programa"));
        ProgramFolder::set(m_root.filePath("programa"));
    }
    ~MovedInstallation()
    {
        ProgramFolder::set(m_folder);
        qputenv("HOME", m_home);
    }
    MovedInstallation(const MovedInstallation &) = delete;
    MovedInstallation &operator=(const MovedInstallation &) = delete;

    QString root() const { return QDir(m_root.path()).canonicalPath(); }
    void setHome(const QString &home) const { qputenv("HOME", QFile::encodeName(home)); }

private:
    QTemporaryDir m_root;
    QString m_folder;
    QByteArray m_home;
};

// A record window in the middle of an edit: its exit confirmation decides whether it closes.
class EditingWindow : public QWidget
{
public:
    EditingWindow() { resize(200, 120); }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (msgBox("Sr(a). ADMINISTRADOR\rDeseja sair do formulário atual?", MsgButtons::YesNo, MsgIcon::Question,
                   "Confirmação") == MsgResult::No)
            event->ignore();
    }
};

} // namespace

class TestFrmBackup : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;

    // The session's main window, shown, with no child window open.
    void openSession()
    {
        QVERIFY(talvora::test::openSession(m_main));
        QCoreApplication::processEvents();
        if (QWidget *panel = m_main->childWindow("frmSuporte"))
            panel->parentWidget()->close();
        QCOMPARE(m_main->openSubWindows().size(), 0);
    }

    frmBackup *openBackup()
    {
        auto *window = qobject_cast<frmBackup *>(m_main->showChild("frmBackup"));
        return window;
    }

    QString todaysArchive() const
    {
        return folder() + "backup/" + frmBackup::NomeArquivoBackup(Clock::today());
    }

    void runBackup(frmBackup *w, const QString &archive)
    {
        w->Option1[0]->setChecked(true);
        w->txtArqCompactado->setText(archive);
        w->cmdIniciar->click();
    }

    void runRestore(frmBackup *w, const QString &archive)
    {
        w->Option1[1]->setChecked(true);
        w->txtArqCompactado->setText(archive);
        w->cmdIniciar->click();
    }

    static void checkFailure(const QString &start, const QString &why, const QString &end)
    {
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.icon, MsgIcon::Critical);
        QCOMPARE(box.title, QString("Erro"));
        QCOMPARE(box.buttons, MsgButtons::Ok);
        QVERIFY2(box.text.startsWith(start + "\n"), qPrintable(box.text));
        QVERIFY2(box.text.contains(why), qPrintable(box.text));
        QVERIFY2(end.isEmpty() ? !box.text.contains("mantido") : box.text.endsWith("\n" + end), qPrintable(box.text));
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        Run::resetEndRequests();
        FrmSenha::resetRun();
        FrmSenha::setUpgrade({});
        WindowRegistry::discardMainWindow();
        Database::close();
        emptyProgramFolder();
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        LoginFixture::setSettings(QDateTime(QDate(2026, 1, 2), QTime(9, 0)), 1);
        LoginFixture::addCompany(2, "CLINICA NORTE");
        openSession();
    }

    void cleanup()
    {
        WindowRegistry::discardMainWindow();
        m_main = nullptr;
        Navigation::setEnabler({});
    }

    void proposedArchiveName_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("name");
        QTest::newRow("Wednesday") << QDate(2026, 12, 16) << false << "Backup_16dez2026Qua.zip";
        QTest::newRow("Sunday") << QDate(2026, 1, 4) << false << "Backup_04jan2026Dom.zip";
        QTest::newRow("Thursday, leap day") << QDate(2024, 2, 29) << false << "Backup_29fev2024Qui.zip";
        QTest::newRow("Saturday") << QDate(2025, 3, 1) << false << "Backup_01mar2025Sab.zip";
        QTest::newRow("Tuesday") << QDate(2025, 5, 6) << false << "Backup_06mai2025Ter.zip";
        QTest::newRow("Friday") << QDate(2025, 8, 8) << false << "Backup_08ago2025Sex.zip";
        QTest::newRow("Monday") << QDate(2026, 9, 14) << false << "Backup_14set2026Seg.zip";
        QTest::newRow("restore proposes the same name") << QDate(2027, 10, 31) << true << "Backup_31out2027Dom.zip";
    }
    void proposedArchiveName()
    {
        ONLY_ON("sqlite");
        QFETCH(QDate, today);
        QFETCH(bool, restore);
        QFETCH(QString, name);
        Clock::setFixed(QDateTime(today, QTime(23, 59, 0)));
        frmBackup *w = openBackup();
        QVERIFY(w);
        w->Option1[restore ? 1 : 0]->setChecked(true);
        w->txtArqCompactado->setText("anterior.zip");

        FileDialogs::answer("");  // cancelled
        w->Command1->click();
        const FileDialogCall call = FileDialogs::shown().last();
        QCOMPARE(call.kind, restore ? FileDialogKind::Open : FileDialogKind::Save);
        QCOMPARE(call.caption, QString("Local para salvar backup..."));
        QCOMPARE(QFileInfo(call.folder).fileName(), name);  // its folder: proposedFolder
        QCOMPARE(call.filter, QString("Zip (*.zip)"));
        QCOMPARE(w->txtArqCompactado->text(), QString("anterior.zip"));
        QCOMPARE(QDir::currentPath() + "/", folder());

        FileDialogs::answer("/mnt/pendrive/" + name);
        w->Command1->click();
        QCOMPARE(w->txtArqCompactado->text(), "/mnt/pendrive/" + name);
        if (!restore) {
            FileDialogs::answer("/mnt/pendrive/copia");  // the default extension is added
            w->Command1->click();
            QCOMPARE(w->txtArqCompactado->text(), QString("/mnt/pendrive/copia.zip"));
        }
        QVERIFY(!QFileInfo::exists(folder() + "backup"));  // never created
    }

    // The dialog starts in a folder that the backup accepts, never the program folder itself: a backup into
    // the proposed name is written. The program makes none of these folders.
    void proposedFolder_data()
    {
        QTest::addColumn<QString>("made");      // the folder made beforehand: "backup", "Backups" or ""
        QTest::addColumn<QString>("home");      // "casa" or "programa"
        QTest::addColumn<QString>("expected");  // @P@ the program folder, @R@ the folder beside it
        QTest::newRow("the program folder's backup folder") << "backup" << "casa" << "@P@backup/";
        QTest::newRow("a Backups folder beside the program folder") << "Backups" << "casa" << "@R@/Backups/";
        QTest::newRow("the operator's home") << "" << "casa" << "@R@/casa/";
        QTest::newRow("the home is the program folder") << "" << "programa" << "@R@/";
    }
    void proposedFolder()
    {
        ONLY_ON("sqlite");
        QFETCH(QString, made);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        const MovedInstallation installation;
        const QString program = folder();
        writeFile(program + "00001.log", Log1);
        QVERIFY(QDir().mkpath(installation.root() + "/casa"));
        installation.setHome(installation.root() + "/" + home);
        if (made == "backup")
            QVERIFY(QDir().mkpath(program + "backup"));
        else if (!made.isEmpty())
            QVERIFY(QDir().mkpath(installation.root() + "/" + made));
        expected.replace("@P@", program).replace("@R@", installation.root());
        const QStringList before = QDir(installation.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        frmBackup *w = openBackup();
        const QString name = frmBackup::NomeArquivoBackup(Clock::today());
        FileDialogs::answer(expected + name);  // the operator takes what is proposed
        w->Command1->click();
        QCOMPARE(FileDialogs::shown().last().folder, expected + name);
        QCOMPARE(w->txtArqCompactado->text(), expected + name);

        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);  // the session's database lies outside the moved folder
        w->cmdIniciar->click();
        QCOMPARE(MessageBoxes::shown().size(), 2);
        QVERIFY2(MessageBoxes::last().text.contains("fica fora da pasta do sistema"), qPrintable(MessageBoxes::last().text));
        QCOMPARE(w->lblProgresso->text(), QString("Backup realizado com sucesso!"));
        QVERIFY(QFileInfo(expected + name).isFile());
        QStringList after = QDir(installation.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        after.removeAll(name);  // beside the program folder, the archive itself
        QCOMPARE(after, before);
        QVERIFY(made == "backup" || !QFileInfo::exists(program + "backup"));
    }

    void operationChoiceAndActivation()
    {
        ONLY_ON("sqlite");
        QList<bool> navigation;
        Navigation::setEnabler([&](bool enabled) { navigation << enabled; });
        frmBackup *w = openBackup();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("Cópia de Segurança do Sistema...."));
        QVERIFY(w->Option1[0]->isChecked());
        QCOMPARE(w->Label2->text(), QString("Indique um local para salvar a cópia de segurança:"));
        QCOMPARE(w->txtArqCompactado->text(), QString());
        QVERIFY(!w->txtZip->isVisible());

        // Activation centres the window on the main window, 1000 twips up, as far as it stays inside the
        // child area, and switches the navigation off.
        QVERIFY(!navigation.isEmpty());
        QCOMPARE(navigation.last(), false);
        const QWidget *sub = w->parentWidget();
        const QSize outer = m_main->placementGeometry().size();
        const QSize area = m_main->mdiArea()->viewport()->size();
        const int up = twipsToPixels(1000, w->logicalDpiY());
        QCOMPARE(sub->pos(), QPoint(qMax(0, qMin(outer.width() / 2 - sub->width() / 2, area.width() - sub->width())),
                                    qMax(0, qMin(outer.height() / 2 - sub->height() / 2 - up, area.height() - sub->height()))));

        w->txtArqCompactado->setText("/mnt/a.zip");
        w->Option1[1]->setChecked(true);
        QCOMPARE(w->Label2->text(), QString("Informe o local onde se encontra o arquivo para restaurar:"));
        QCOMPARE(w->txtArqCompactado->text(), QString());
        w->txtArqCompactado->setText("/mnt/b.zip");
        w->Option1[0]->setChecked(true);
        QCOMPARE(w->Label2->text(), QString("Indique um local para salvar a cópia de segurança:"));
        QCOMPARE(w->txtArqCompactado->text(), QString());
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    void windowCountRule_data()
    {
        QTest::addColumn<int>("others");
        QTest::addColumn<int>("refusing");  // the window that keeps itself open, -1 for none
        QTest::addColumn<QString>("answer");  // on opening; "" when nothing is asked
        QTest::addColumn<int>("left");
        QTest::newRow("alone") << 0 << -1 << "" << 0;
        QTest::newRow("one other, closed") << 1 << -1 << "yes" << 0;
        QTest::newRow("two others, closed") << 2 << -1 << "yes" << 0;
        QTest::newRow("two others, kept") << 2 << -1 << "no" << 2;
        QTest::newRow("three others, closed") << 3 << -1 << "yes" << 0;
        QTest::newRow("three others, the middle one refuses") << 3 << 1 << "yes" << 2;
    }
    void windowCountRule()
    {
        ONLY_ON("sqlite");
        QFETCH(int, others);
        QFETCH(int, refusing);
        QFETCH(QString, answer);
        QFETCH(int, left);
        writeFixtureFolder();
        for (int i = 0; i < others; ++i) {
            QWidget *window = i == refusing ? new EditingWindow : new QWidget;
            window->setWindowTitle(QString("janela %1").arg(i));
            m_main->addChild(window);
        }
        if (!answer.isEmpty())
            MessageBoxes::answer(answer == "yes" ? MsgResult::Yes : MsgResult::No);
        if (refusing >= 0)
            MessageBoxes::answer(MsgResult::No);
        frmBackup *w = openBackup();
        QVERIFY(w);
        const QList<MessageBoxCall> asked = MessageBoxes::shown();
        if (answer.isEmpty()) {
            QCOMPARE(asked.size(), 0);
        } else {
            QCOMPARE(asked.first().text, QString("Todos os formulário abertos devem ser fechados para efetuar o backup!\nDeseja fechar agora?"));
            QCOMPARE(asked.first().buttons, MsgButtons::YesNo);
            QCOMPARE(asked.first().icon, MsgIcon::Question);
            QCOMPARE(asked.first().title, QString("Confirmação..."));
        }
        QCOMPARE(m_main->childWindow("frmBackup"), static_cast<QWidget *>(w));
        QCOMPARE(m_main->openSubWindows().size(), left + 1);
        if (refusing >= 0)
            QVERIFY(m_main->openSubWindows().first()->windowTitle() == "janela 0");

        MessageBoxes::reset();
        if (left > 0) {
            MessageBoxes::answer(MsgResult::Ok);
            runBackup(w, todaysArchive());
            QCOMPARE(MessageBoxes::shown().size(), 1);
            QCOMPARE(MessageBoxes::last().text, QString("É preciso fechar todos os formulários abertos..."));
            QCOMPARE(MessageBoxes::last().icon, MsgIcon::Information);
            QCOMPARE(MessageBoxes::last().title, QString("Atenção!"));
            QCOMPARE(m_main->openSubWindows().size(), left + 1);  // the refusal closes nothing
        } else {
            MessageBoxes::answer(MsgResult::No);
            runBackup(w, todaysArchive());
            QCOMPARE(MessageBoxes::shown().size(), 1);
            QCOMPARE(MessageBoxes::last().text,
                     QString("Nenhum outro usuário poderá estar utilizando o sistema no momento, deseja continuar?"));
            QCOMPARE(MessageBoxes::last().buttons, MsgButtons::YesNo);
            QCOMPARE(MessageBoxes::last().title, QString("Confirmação"));
        }
        QCOMPARE(w->txtArqCompactado->text(), todaysArchive());
        QVERIFY(!QFileInfo::exists(todaysArchive()));
        QCOMPARE(w->lblProgresso->text(), QString());
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("backup without a path")
            << false << "" << "Voce precisa informar o local onde será salvo o arquivo!\nClique no botão 'Procurar'...";
        QTest::newRow("restore with a blank path")
            << true << "   " << "Voce precisa informar o local onde está o arquivo de backup!\nClique no botão 'Procurar'...";
        QTest::newRow("restore from a path with no file")
            << true << "backup/nao-existe.zip" << "Arquivo de backup não encontrado, verifique o endereço informado!";
    }
    void refusals()
    {
        ONLY_ON("sqlite");
        QFETCH(bool, restore);
        QFETCH(QString, path);
        QFETCH(QString, text);
        frmBackup *w = openBackup();
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        if (restore)
            runRestore(w, path);
        else
            runBackup(w, path);
        QCOMPARE(MessageBoxes::shown().size(), 2);
        QCOMPARE(MessageBoxes::last().text, text);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Information);
        QCOMPARE(MessageBoxes::last().title, QString("Atenção!"));
        QCOMPARE(w->txtArqCompactado->text(), path);
    }

    void progressMessages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("compressing") << "1|12||/opt/clinica/00001.log|||45" << "Compactando /opt/clinica/00001.log -> 45%";
        QTest::newRow("error with its reason") << "2|22||/opt/clinica/b.txt|Arquivo não encontrado||0"
                                               << "Erro /opt/clinica/b.txt -> 0%";
        QTest::newRow("only three fields") << "3|15|" << "Descompactado  -> 0%";
        QTest::newRow("unknown action") << "4|27||a.txt|||100" << "-=Desconhecido=- a.txt -> 100%";
        QTest::newRow("numbers read from the start") << "5| 14 x||f.db|||99.5 %" << "Descompactando f.db -> 100%";
        QTest::newRow("a number beyond 16 bits keeps the label") << "6|99999||f.db|||1" << "antes";
    }
    void progressMessages()
    {
        ONLY_ON("sqlite");
        QFETCH(QString, message);
        QFETCH(QString, shown);
        frmBackup *w = openBackup();
        w->lblProgresso->setText("antes");
        w->txtZip->setText(message);
        QCOMPARE(w->lblProgresso->text(), shown);
    }

    // A path too long for the label gives way in its middle: the action and the percentage stay whole.
    void longPathKeepsItsPercentage()
    {
        ONLY_ON("sqlite");
        frmBackup *w = openBackup();
        const QString path = QStringLiteral("/home/clinica/instalacoes/talvora/pasta com um nome bem comprido/")
                                 .repeated(3)
                             + QStringLiteral("00001.log");
        w->txtZip->setText(QStringLiteral("1|12||%1|||45").arg(path));
        const QString shown = w->lblProgresso->text();
        QVERIFY2(shown.startsWith(QStringLiteral("Compactando /home/")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("00001.log -> 45%")), qPrintable(shown));
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(w->lblProgresso->fontMetrics().horizontalAdvance(shown) <= w->lblProgresso->contentsRect().width());
    }

    void roundTrip_data()
    {
        QTest::addColumn<bool>("loginAgain");
        QTest::newRow("the operator logs in again") << true;
        QTest::newRow("the login is cancelled: the run ends") << false;
    }
    void roundTrip()
    {
        ONLY_ON("sqlite");
        QFETCH(bool, loginAgain);
        whenModal([](QWidget *modal) { typeLogin(qobject_cast<FrmSenha *>(modal), "ADMINISTRADOR", "adm123"); });
        QVERIFY(FrmSenha::showOverSession());
        writeFixtureFolder();
        const QStringList data = databaseDump();
        QVERIFY(data.contains("empresa 2 CLINICA NORTE"));
        const QMap<QString, QByteArray> files = folderSnapshot();

        // The login opened the home page and the support panel: the backup offers to close them.
        MessageBoxes::answer(MsgResult::Yes);
        frmBackup *w = openBackup();
        QCOMPARE(m_main->openSubWindows().size(), 1);
        MessageBoxes::reset();
        QList<Step> steps;
        connect(w->txtZip, &QLineEdit::textChanged, this, [&](const QString &m) { steps.append({m, w->lblProgresso->text()}); });
        const QString archive = todaysArchive();
        {
            // A query still being read on the program's connection does not stop the copy of the database.
            QSqlQuery reading = Database::run("SELECT Emp_Codigo FROM Cadastro_Empresas ORDER BY Emp_Codigo");
            QVERIFY(reading.next());
            MessageBoxes::answer(MsgResult::Yes);
            runBackup(w, archive);
            QCOMPARE(w->lblProgresso->text(), QString("Backup realizado com sucesso!"));
            QVERIFY(reading.next());
        }
        QCOMPARE(MessageBoxes::shown().size(), 1);
        // The folder's own files, the database as a consistent copy; never the certificate key or a subfolder.
        QCOMPARE(archiveNames(archive), (QStringList{"00001.log", "00002.log", "leiame.txt", "teste.db"}));
        QVERIFY2(reported(steps, w->lblProgresso, 12, folder() + "00001.log", 0), qPrintable(describe(steps)));
        QVERIFY2(reported(steps, w->lblProgresso, 13, folder() + "teste.db", 100), qPrintable(describe(steps)));

        // The clinic goes on working, then comes back to the archive.
        Database::run("DELETE FROM Cadastro_Empresas WHERE Emp_Codigo = 2");
        Database::run("UPDATE Operador SET Nome = ? WHERE CodOperador = 1", {QString("OUTRO NOME")});
        writeFile(folder() + "00001.log", "mudado");
        QFile::remove(folder() + "00002.log");
        writeFile(folder() + "00003.log", "novo");
        writeFile(folder() + "leiame.txt", "mudado");
        QMap<QString, QByteArray> expected = files;
        expected.insert("00003.log", "novo");    // not in the archive: left as it is
        expected.insert("leiame.txt", "mudado");  // not a data file: never restored
        expected.insert("backup/" + QFileInfo(archive).fileName(), readFile(archive));

        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Yes);
        bool loginShown = false;
        QMap<QString, QByteArray> atLogin;
        QStringList dataAtLogin;
        whenModal([&](QWidget *modal) {
            auto *login = qobject_cast<FrmSenha *>(modal);
            QVERIFY(login);
            loginShown = true;
            atLogin = folderSnapshot();
            dataAtLogin = databaseDump();
            if (loginAgain)
                typeLogin(login, "ADMINISTRADOR", "adm123");
            else
                QTest::mouseClick(login->CmdCancel, Qt::LeftButton);
        });
        runRestore(w, archive);
        QVERIFY(loginShown);
        QCOMPARE(atLogin, expected);
        QCOMPARE(dataAtLogin, data);
        QCOMPARE(databaseDump(), data);
        QCOMPARE(w->lblProgresso->text(), QString("Restauração realizada com sucesso!"));
        const QList<MessageBoxCall> boxes = MessageBoxes::shown();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(1).text, QString("Esta operação irá substituir todos os dados existentes no sistema!\nTem certeza que deseja continuar?"));
        QCOMPARE(boxes.at(1).title, QString("Confirmação"));
        QCOMPARE(boxes.at(1).icon, MsgIcon::Question);
        QCOMPARE(Run::endRequests(), loginAgain ? 0 : 1);
    }

    void databaseArchivedAsAConsistentCopy()
    {
        ONLY_ON("sqlite");
        // In WAL mode the rows written last live in the -wal file beside the database until a checkpoint:
        // the file on disk alone is not the database.
        {
            QSqlQuery wal = Database::run("PRAGMA journal_mode=WAL");
            QVERIFY(wal.next());
            QCOMPARE(wal.value(0).toString(), QString("wal"));
        }
        Database::run("PRAGMA wal_autocheckpoint=0");
        LoginFixture::addCompany(3, "CLINICA SUL");
        writeFixtureFolder();
        QVERIFY(QFileInfo::exists(folder() + "teste.db-wal"));
        QVERIFY(QFileInfo::exists(folder() + "teste.db-shm"));

        frmBackup *w = openBackup();
        MessageBoxes::answer(MsgResult::Yes);
        const QString archive = todaysArchive();
        runBackup(w, archive);
        QCOMPARE(w->lblProgresso->text(), QString("Backup realizado com sucesso!"));
        QCOMPARE(archiveNames(archive), (QStringList{"00001.log", "00002.log", "leiame.txt", "teste.db"}));

        QTemporaryDir out;
        const ZipArchive::Result r = ZipArchive::extract(archive, {"teste.db", out.path(), false});
        QVERIFY2(r.ok, qPrintable(r.error));
        QStringList companies;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tst_copy");
            db.setDatabaseName(out.filePath("teste.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT Nome_Fantasia FROM Cadastro_Empresas ORDER BY Emp_Codigo"));
            while (q.next())
                companies << q.value(0).toString();
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase("tst_copy");
        QVERIFY2(companies.contains("CLINICA SUL"), qPrintable(companies.join(", ")));
        QVERIFY(!QFileInfo::exists(out.filePath("teste.db-wal")));
    }

    // The finance program's database and the eSocial copies go into the archive under their folders' names,
    // the database as a consistent copy; a restore into an empty program folder brings them back.
    void financeAndEventFilesRoundTrip()
    {
        QFETCH_GLOBAL(QString, engine);
        const bool sqlite = engine == "sqlite";
        writeFixtureFolder();
        writeCompanionFiles();
        const QStringList data = databaseDump();
        QTemporaryDir outside;
        const QString archive = outside.filePath(frmBackup::NomeArquivoBackup(Clock::today()));
        const QString finance = folder() + "Financeiro/Dados.db";
        QStringList expectedRows;
        {
            // The receivable written last lives only in the -wal file beside the finance database while a
            // connection holds it: the file on disk alone is not the database.
            QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "tst_finance_wal");
            holder.setDatabaseName(finance);
            QVERIFY(holder.open());
            QSqlQuery q(holder);
            QVERIFY(q.exec("PRAGMA journal_mode=WAL") && q.next());
            QCOMPARE(q.value(0).toString(), QString("wal"));
            QVERIFY(q.exec("PRAGMA wal_autocheckpoint=0"));
            QVERIFY(q.exec("INSERT INTO Movimento (Numero, Mov, Empresa, Codigo, Fatura, Valor_Bruto) VALUES (2, 'RECEBER', 1, 1, 8, 30.5)"));
            q.finish();
            QVERIFY(QFileInfo(finance + "-wal").size() > 0);
            expectedRows = financeRows(finance);
            QCOMPARE(expectedRows, (QStringList{"cadastro 1 CLI LABORATORIO CENTRAL", "movimento 1 RECEBER 7 50",
                                                "movimento 2 RECEBER 8 30.5"}));

            frmBackup *w = openBackup();
            QList<Step> steps;
            const QObject watching;  // the connection goes with the list it fills
            connect(w->txtZip, &QLineEdit::textChanged, &watching, [&](const QString &m) { steps.append({m, w->lblProgresso->text()}); });
            MessageBoxes::answer(MsgResult::Yes);
            if (!sqlite)
                MessageBoxes::answer(MsgResult::Ok);  // the server's database is not in the archive
            runBackup(w, archive);
            QCOMPARE(w->lblProgresso->text(), QString("Backup realizado com sucesso!"));
            QStringList names{"00001.log", "00002.log", "Financeiro/Dados.db", "eSocial/S2210_CAT_2.xml",
                              "eSocial/S2220_ASO_1.xml", "leiame.txt"};
            if (sqlite)
                names << "teste.db";
            QCOMPARE(archiveNames(archive), names);
            // Each file's progress, as for the folder's own files.
            QVERIFY2(reported(steps, w->lblProgresso, 12, folder() + "eSocial/S2220_ASO_1.xml", 0), qPrintable(describe(steps)));
            QVERIFY2(reported(steps, w->lblProgresso, 13, folder() + "eSocial/S2220_ASO_1.xml", 100), qPrintable(describe(steps)));
            QVERIFY2(reported(steps, w->lblProgresso, 13, finance, 100), qPrintable(describe(steps)));
            holder.close();
        }
        QSqlDatabase::removeDatabase("tst_finance_wal");

        // The disk fails: the program folder comes back empty.
        if (sqlite)
            Database::close();
        emptyProgramFolder();
        QCOMPARE(filesBelow(folder()), QStringList());

        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Yes);
        if (!sqlite)
            MessageBoxes::answer(MsgResult::Ok);
        MessageBoxes::answer(MsgResult::Yes);
        QMap<QString, QByteArray> restored;
        QStringList dataAtLogin;
        if (sqlite)  // the session goes on a restored database: the operator logs in again
            whenModal([&](QWidget *modal) {
                restored = folderSnapshot();
                dataAtLogin = databaseDump();
                typeLogin(qobject_cast<FrmSenha *>(modal), "ADMINISTRADOR", "adm123");
            });
        frmBackup *w = qobject_cast<frmBackup *>(m_main->childWindow("frmBackup"));
        QVERIFY(w);
        runRestore(w, archive);
        QCOMPARE(w->lblProgresso->text(), QString("Restauração realizada com sucesso!"));
        if (!sqlite) {
            QCOMPARE(MessageBoxes::shown().at(1).text,
                     QString("O banco de dados deste sistema fica no servidor PostgreSQL e não é alterado pela restauração: "
                             "ele se recupera pela cópia de segurança do próprio servidor.\n"
                             "Serão restaurados apenas os registros de sessão dos operadores, o banco de dados do financeiro e "
                             "as cópias dos eventos do eSocial."));
            restored = folderSnapshot();
        } else {
            QCOMPARE(dataAtLogin, data);
        }
        QCOMPARE(financeRows(finance), expectedRows);
        restored.remove("Financeiro/Dados.db");
        QCOMPARE(restored, (QMap<QString, QByteArray>{{"00001.log", Log1},
                                                      {"00002.log", Log2},
                                                      {"Financeiro", "pasta"},
                                                      {"eSocial", "pasta"},
                                                      {"eSocial/S2210_CAT_2.xml", Event2},
                                                      {"eSocial/S2220_ASO_1.xml", Event1}}));
        QCOMPARE(databaseDump(), data);
        QCOMPARE(Run::endRequests(), 0);
    }

    // An archive written before the backup took the finance database and the eSocial copies (the folder's
    // own files only) restores as it did: its files come back, and the files below the folder that it does
    // not hold are left as they are.
    void olderArchiveRestores()
    {
        QFETCH_GLOBAL(QString, engine);
        const bool sqlite = engine == "sqlite";
        writeFixtureFolder();
        const QStringList data = databaseDump();
        const QString archive = todaysArchive();
        {
            QTemporaryDir work;
            ZipArchive::CreateOptions older;
            older.includePattern = folder() + "*.*";
            older.excludedNames = {"teste.db", "teste.db-journal", "teste.db-wal", "teste.db-shm"};
            if (sqlite) {
                writeFile(work.filePath("teste.db"), databaseBytes());
                older.excludedNames.removeFirst();
                older.substitutes = {{"teste.db", work.filePath("teste.db")}};
            }
            QVERIFY(ZipArchive::create(archive, older).ok);
        }
        QStringList names{"00001.log", "00002.log", "leiame.txt"};
        if (sqlite)
            names << "teste.db";
        QCOMPARE(archiveNames(archive), names);

        writeCompanionFiles();
        Database::run("DELETE FROM Cadastro_Empresas WHERE Emp_Codigo = 2");
        writeFile(folder() + "00001.log", "mudado");
        const QStringList financeBefore = financeRows(folder() + "Financeiro/Dados.db");
        QMap<QString, QByteArray> expected = folderSnapshot();
        expected.insert("00001.log", Log1);

        frmBackup *w = openBackup();
        MessageBoxes::answer(MsgResult::Yes);
        if (!sqlite)
            MessageBoxes::answer(MsgResult::Ok);
        MessageBoxes::answer(MsgResult::Yes);
        QMap<QString, QByteArray> restored;
        if (sqlite)
            whenModal([&](QWidget *modal) {
                restored = folderSnapshot();
                typeLogin(qobject_cast<FrmSenha *>(modal), "ADMINISTRADOR", "adm123");
            });
        runRestore(w, archive);
        QCOMPARE(w->lblProgresso->text(), QString("Restauração realizada com sucesso!"));
        if (!sqlite)
            restored = folderSnapshot();
        QCOMPARE(restored, expected);
        QCOMPARE(financeRows(folder() + "Financeiro/Dados.db"), financeBefore);
        QStringList expectedData = data;
        if (!sqlite)
            expectedData.removeAll("empresa 2 CLINICA NORTE");
        QCOMPARE(databaseDump(), expectedData);
    }

    // The restore writes below the program folder only through real folders of it: an eSocial folder that is
    // a link refuses the restore before anything is replaced; a copy that is a link is replaced, never
    // written through.
    void linksBelowTheProgramFolder_data()
    {
        QTest::addColumn<bool>("folderLink");
        QTest::newRow("the eSocial folder is a link") << true;
        QTest::newRow("an eSocial copy is a link") << false;
    }
    void linksBelowTheProgramFolder()
    {
        ONLY_ON("sqlite");
        QFETCH(bool, folderLink);
        writeFixtureFolder();
        QTemporaryDir outside;
        writeFile(outside.filePath("S2220_ASO_1.xml"), "de fora");
        if (folderLink) {
            QVERIFY(QFile::link(outside.path(), folder() + "eSocial"));
        } else {
            QVERIFY(QDir().mkpath(folder() + "eSocial"));
            QVERIFY(QFile::link(outside.filePath("S2220_ASO_1.xml"), folder() + "eSocial/S2220_ASO_1.xml"));
        }
        const QString archive = folder() + "backup/copia.zip";
        buildArchive(archive, {{"teste.db", databaseBytes()}, {"00001.log", "novo"}, {"eSocial/S2220_ASO_1.xml", "do arquivo"}});
        const QMap<QString, QByteArray> before = folderSnapshot();
        const QStringList data = databaseDump();

        frmBackup *w = openBackup();
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Yes);
        if (folderLink)
            MessageBoxes::answer(MsgResult::Ok);
        else
            whenModal([&](QWidget *modal) { typeLogin(qobject_cast<FrmSenha *>(modal), "ADMINISTRADOR", "adm123"); });
        runRestore(w, archive);
        QCOMPARE(readFile(outside.filePath("S2220_ASO_1.xml")), QByteArray("de fora"));
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"S2220_ASO_1.xml"});
        if (folderLink) {
            checkFailure("A restauração não foi realizada!", "link no caminho: " + folder() + "eSocial",
                         "Os dados do sistema não foram alterados.");
            QCOMPARE(folderSnapshot(), before);
            QCOMPARE(databaseDump(), data);
        } else {
            QCOMPARE(w->lblProgresso->text(), QString("Restauração realizada com sucesso!"));
            QVERIFY(!QFileInfo(folder() + "eSocial/S2220_ASO_1.xml").isSymLink());
            QCOMPARE(readFile(folder() + "eSocial/S2220_ASO_1.xml"), QByteArray("do arquivo"));
        }
    }

    void replaceQuestion_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("No writes nothing") << false;
        QTest::newRow("Yes replaces the old archive") << true;
    }
    void replaceQuestion()
    {
        ONLY_ON("sqlite");
        QFETCH(bool, replace);
        writeFixtureFolder();
        const QString archive = todaysArchive();
        buildArchive(archive, {{"00001.log", "o backup de hoje cedo"}});
        const QByteArray earlier = readFile(archive);
        {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(8, 5, 9)), QFileDevice::FileModificationTime));
        }
        frmBackup *w = openBackup();
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(replace ? MsgResult::Yes : MsgResult::No);
        runBackup(w, archive);
        QCOMPARE(MessageBoxes::shown().size(), 2);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.text, QString("Substituir o backup anterior criado em: \n17/12/2026 08:05:09"));
        QCOMPARE(box.buttons, MsgButtons::YesNo);
        QCOMPARE(box.icon, MsgIcon::Question);
        QCOMPARE(box.title, QString("Confirmação..."));
        if (replace) {
            QCOMPARE(w->lblProgresso->text(), QString("Backup realizado com sucesso!"));
            QCOMPARE(archiveNames(archive), (QStringList{"00001.log", "00002.log", "leiame.txt", "teste.db"}));
        } else {
            QCOMPARE(w->lblProgresso->text(), QString());
            QCOMPARE(readFile(archive), earlier);
        }
        QCOMPARE(QDir(folder() + "backup").entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void failedBackupKeepsTheOldArchive_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("a file vanishes while the archive is written") << "vanishing";
        QTest::newRow("the default folder of archives is missing") << "no folder";
    }
    void failedBackupKeepsTheOldArchive()
    {
        ONLY_ON("sqlite");
        QFETCH(QString, failure);
        writeFixtureFolder();
        writeFile(folder() + "zz.txt", "o último");
        const QString archive = todaysArchive();
        const bool vanishing = failure == "vanishing";
        if (vanishing)
            buildArchive(archive, {{"00001.log", "o backup de ontem"}});
        else
            QDir(folder() + "backup").removeRecursively();
        const QByteArray earlier = readFile(archive);

        frmBackup *w = openBackup();
        connect(w->txtZip, &QLineEdit::textChanged, this, [&](const QString &m) {
            if (vanishing && modAddZip::ZipArquivo(m).endsWith("/00001.log"))
                QFile::remove(folder() + "zz.txt");
        });
        MessageBoxes::answer(MsgResult::Yes);
        if (vanishing)
            MessageBoxes::answer(MsgResult::Yes);  // replace the old archive
        MessageBoxes::answer(MsgResult::Ok);
        runBackup(w, archive);
        QCOMPARE(w->lblProgresso->text(), QString("Backup não realizado."));
        if (vanishing) {
            checkFailure("O backup não foi realizado!", "zz.txt", "O backup anterior foi mantido.");
            QCOMPARE(readFile(archive), earlier);
            QCOMPARE(QDir(folder() + "backup").entryList(QDir::Files | QDir::Hidden).size(), 1);
        } else {
            checkFailure("O backup não foi realizado!", "", "");
            QVERIFY(!QFileInfo::exists(folder() + "backup"));
        }
    }

    void refusedArchives_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("why");
        const QString fora = "talvora-fora-" + QString::number(QCoreApplication::applicationPid()) + ".log";
        QTest::newRow("an entry ../x") << QList<Entry>{{"00001.log", "novo"}, {"../" + fora, "mal"}}
                                       << "Caminho fora da pasta de destino";
        QTest::newRow("an absolute path") << QList<Entry>{{"@FORA@/" + fora, "mal"}} << "Caminho absoluto";
        QTest::newRow("a link") << QList<Entry>{{"00001.log", ("@FORA@/" + fora).toUtf8(), true}} << "Link simbólico";
        QTest::newRow("a damaged database")
            << QList<Entry>{{"teste.db", "isto não é um banco de dados"}, {"00001.log", "novo"}} << "danificado";
        QTest::newRow("another program's database")
            << QList<Entry>{{"teste.db", foreignDatabase()}, {"00001.log", "novo"}} << "não é um banco de dados deste sistema";
        QTest::newRow("no database") << QList<Entry>{{"00001.log", "novo"}}
                                     << "não contém o banco de dados do sistema (teste.db)";
        QTest::newRow("an eSocial entry that climbs out")
            << QList<Entry>{{"eSocial/S2220_ASO_1.xml", "novo"}, {"eSocial/../../" + fora, "mal"}} << "Caminho fora da pasta de destino";
        QTest::newRow("a finance entry that climbs out")
            << QList<Entry>{{"Financeiro/../../" + fora, "mal"}} << "Caminho fora da pasta de destino";
        QTest::newRow("an absolute eSocial entry") << QList<Entry>{{"@FORA@/eSocial/" + fora, "mal"}} << "Caminho absoluto";
        QTest::newRow("an eSocial copy that is a link")
            << QList<Entry>{{"eSocial/S2220_ASO_1.xml", ("@FORA@/" + fora).toUtf8(), true}} << "Link simbólico";
        QTest::newRow("a finance database that is a link")
            << QList<Entry>{{"Financeiro/Dados.db", ("@FORA@/" + fora).toUtf8(), true}} << "Link simbólico";
        QTest::newRow("a damaged finance database")
            << QList<Entry>{{"teste.db", "@DADOS@"}, {"Financeiro/Dados.db", "isto não é um banco de dados"},
                            {"eSocial/S2220_ASO_1.xml", "novo"}, {"00001.log", "novo"}}
            << "O banco de dados do financeiro (Financeiro/Dados.db) do arquivo de backup está danificado";
        // Another program wrote it, or a copy went wrong: which of the two is the data cannot be told.
        QTest::newRow("two entries of one name")
            << QList<Entry>{{"teste.db", "@DADOS@"}, {"00001.log", "primeiro"}, {"Financeiro/Dados.db", "?"},
                            {"00001.log", "segundo"}}
            << "O arquivo compactado @ARCHIVE@ contém mais de uma entrada com o mesmo nome: 00001.log.";
    }
    void refusedArchives()
    {
        ONLY_ON("sqlite");
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, why);
        QTemporaryDir outside;
        const QString fora = "talvora-fora-" + QString::number(QCoreApplication::applicationPid()) + ".log";
        writeFile(outside.filePath(fora), "de fora");
        writeFixtureFolder();
        writeCompanionFiles();
        for (Entry &e : entries) {
            e.name.replace("@FORA@", outside.path());
            e.data.replace("@FORA@", outside.path().toUtf8());
            if (e.data == "@DADOS@")
                e.data = databaseBytes();
        }
        const QString archive = folder() + "backup/hostil.zip";
        why.replace("@ARCHIVE@", archive);
        QSet<QString> names;
        for (const Entry &e : std::as_const(entries))
            names << e.name;
        if (names.size() < entries.size()) {
            // libzip will not write two entries of one name.
            QList<QPair<QByteArray, QByteArray>> raw;
            for (const Entry &e : std::as_const(entries))
                raw.append({e.name.toUtf8(), e.data});
            writeFile(archive, HandZip::stored(raw));
        } else {
            buildArchive(archive, entries);
        }
        const QMap<QString, QByteArray> before = folderSnapshot();
        const QStringList data = databaseDump();

        frmBackup *w = openBackup();
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        runRestore(w, archive);
        checkFailure("A restauração não foi realizada!", why, "Os dados do sistema não foram alterados.");
        if (why.endsWith('.'))  // a whole sentence: it is the whole reason given
            QCOMPARE(MessageBoxes::last().text, "A restauração não foi realizada!\n" + why + "\nOs dados do sistema não foram alterados.");
        QCOMPARE(w->lblProgresso->text(), QString("Restauração não realizada."));
        QCOMPARE(folderSnapshot(), before);
        QCOMPARE(databaseDump(), data);
        QCOMPARE(readFile(outside.filePath(fora)), QByteArray("de fora"));
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
        QVERIFY(!QFileInfo::exists(QDir::tempPath() + "/" + fora));
        QVERIFY(!QFileInfo::exists(QDir(folder()).filePath("../" + fora)));
        QCOMPARE(Run::endRequests(), 0);
    }

    // The archive may never be the database nor a file of the folder it archives, nor an existing file that
    // is not a zip archive: the backup refuses before it asks or writes anything.
    void archivePathTable_data()
    {
        QTest::addColumn<QString>("path");  // relative to the program folder
        QTest::addColumn<QString>("refusal");  // "" for an archive the backup may write; %1 the path
        const QString database = "O arquivo informado é o banco de dados do sistema e não pode ser substituído pelo backup:\n"
                                 "%1\nInforme outro local para salvar a cópia de segurança.";
        const QString inFolder = "O backup não pode ser salvo na pasta do sistema, cujos arquivos ele copia:\n%1\n"
                                 "Informe outra pasta, como a pasta 'backup' do sistema.";
        QTest::newRow("the database") << "teste.db" << database;
        QTest::newRow("a link to the database") << "backup/atalho.zip" << database;
        QTest::newRow("the database's journal") << "teste.db-journal" << database;
        QTest::newRow("the finance database") << "Financeiro/Dados.db" << database;
        QTest::newRow("the finance database's journal") << "Financeiro/Dados.db-wal" << database;
        QTest::newRow("a new file in the eSocial folder") << "eSocial/copia.zip" << inFolder;
        QTest::newRow("the executable") << "talvora" << inFolder;
        QTest::newRow("a session log") << "00001.log" << inFolder;
        QTest::newRow("a new file in the program folder") << "copia.zip" << inFolder;
        QTest::newRow("a folder") << "backup" << "O local informado é uma pasta:\n%1\nInforme também o nome do arquivo de backup.";
        QTest::newRow("a file that is not a zip")
            << "backup/notas.txt"
            << "O arquivo informado já existe e não é um arquivo de backup (.zip), por isso não será substituído:\n%1\n"
               "Informe outro local para salvar a cópia de segurança.";
        QTest::newRow("a previous archive") << "backup/Backup_anterior.zip" << "";
    }
    void archivePathTable()
    {
        ONLY_ON("sqlite");
        QFETCH(QString, path);
        QFETCH(QString, refusal);
        writeFixtureFolder();
        writeCompanionFiles();
        writeFile(folder() + "talvora", "\x7f" "ELF programa");
        writeFile(folder() + "backup/notas.txt", "anotações da recepção");
        QVERIFY(QFile::link(folder() + "teste.db", folder() + "backup/atalho.zip"));
        {
            ZipArchive::CreateOptions previous;
            previous.includePattern = folder() + "*.log";
            QVERIFY(ZipArchive::create(folder() + "backup/Backup_anterior.zip", previous).ok);
        }
        const QMap<QString, QByteArray> before = folderSnapshot();
        const QStringList data = databaseDump();

        frmBackup *w = openBackup();
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(refusal.isEmpty() ? MsgResult::Yes : MsgResult::Ok);  // replace it / the refusal
        runBackup(w, path);
        QCOMPARE(MessageBoxes::shown().size(), 2);
        if (refusal.isEmpty()) {
            QVERIFY(MessageBoxes::last().text.startsWith("Substituir o backup anterior criado em: "));
            QCOMPARE(w->lblProgresso->text(), QString("Backup realizado com sucesso!"));
            QCOMPARE(archiveNames(folder() + path), (QStringList{"00001.log", "00002.log", "Financeiro/Dados.db", "eSocial/S2210_CAT_2.xml",
                                                                 "eSocial/S2220_ASO_1.xml", "leiame.txt", "talvora", "teste.db"}));
            return;
        }
        expectBox(1, MsgIcon::Information, "Atenção!", refusal.arg(QDir::cleanPath(folder() + path)));
        QCOMPARE(w->lblProgresso->text(), QString());
        QCOMPARE(folderSnapshot(), before);
        QCOMPARE(databaseDump(), data);
    }

    // A restore takes no input elsewhere: a click that would open another window does nothing, and every
    // other window is closed before the login over the restored database.
    void restoreTakesNoInputElsewhere()
    {
        ONLY_ON("sqlite");
        writeFixtureFolder();
        frmBackup *w = openBackup();
        const QString archive = todaysArchive();
        MessageBoxes::answer(MsgResult::Yes);
        runBackup(w, archive);
        QCOMPARE(w->lblProgresso->text(), QString("Backup realizado com sucesso!"));

        QAction *operators = m_main->toolbarPadrao()->button("usuario");
        QWidget *operatorsButton = m_main->toolbarPadrao()->widgetForAction(operators);
        QVERIFY(operatorsButton);
        bool clicked = false;
        connect(w->txtZip, &QLineEdit::textChanged, this, [&](const QString &m) {
            if (clicked || modAddZip::ZipAcao(m) != 14)
                return;
            clicked = true;
            // The operator tries to open the operator register and save there while the restore runs.
            QTest::mouseClick(operatorsButton, Qt::LeftButton);
            // A window that got open all the same is closed before the login.
            m_main->addChild(new QWidget);
        });
        QStringList openAtLogin;
        whenModal([&](QWidget *modal) {
            for (QMdiSubWindow *sub : m_main->openSubWindows())
                openAtLogin << sub->widget()->objectName();
            typeLogin(qobject_cast<FrmSenha *>(modal), "ADMINISTRADOR", "adm123");
        });
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Yes);
        runRestore(w, archive);
        QVERIFY(clicked);
        QCOMPARE(w->lblProgresso->text(), QString("Restauração realizada com sucesso!"));
        QCOMPARE(openAtLogin, QStringList{"frmBackup"});
        QVERIFY(!m_main->childWindow("frmOperador"));
        QVERIFY(m_main->widget()->isVisible());
        QCOMPARE(Run::endRequests(), 0);
    }

    // Only what the restore takes is extracted: a large entry that it ignores is never written anywhere,
    // and the extracted copy is gone when the restore ends.
    void ignoredEntryIsNeverExtracted()
    {
        ONLY_ON("sqlite");
        writeFixtureFolder();
        frmBackup *w = openBackup();
        const QString archive = todaysArchive();
        MessageBoxes::answer(MsgResult::Yes);
        runBackup(w, archive);
        QCOMPARE(w->lblProgresso->text(), QString("Backup realizado com sucesso!"));
        {
            int error = 0;
            zip_t *za = zip_open(QFile::encodeName(archive).constData(), 0, &error);
            QVERIFY(za);
            const QByteArray zeros(64 * 1024 * 1024, '\0');
            zip_source_t *src = zip_source_buffer(za, zeros.constData(), zip_uint64_t(zeros.size()), 0);
            QVERIFY(zip_file_add(za, "video.mp4", src, 0) >= 0);
            QVERIFY(zip_close(za) == 0);
        }
        QStringList extracted;
        QStringList inTemporaryFolder;
        connect(w->txtZip, &QLineEdit::textChanged, this, [&](const QString &m) {
            if (modAddZip::ZipAcao(m) == 15)
                extracted << QFileInfo(modAddZip::ZipArquivo(m)).fileName();
            inTemporaryFolder << filesBelow(WorkFolder::root());
        });
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Yes);
        bool emptiedBeforeLogin = false;
        whenModal([&](QWidget *modal) {
            emptiedBeforeLogin = filesBelow(WorkFolder::root()).filter(QRegularExpression("\\.(db|log)$")).isEmpty();
            typeLogin(qobject_cast<FrmSenha *>(modal), "ADMINISTRADOR", "adm123");
        });
        runRestore(w, archive);
        QCOMPARE(w->lblProgresso->text(), QString("Restauração realizada com sucesso!"));
        extracted.sort();
        QCOMPARE(extracted, (QStringList{"00001.log", "00002.log", "teste.db"}));
        QVERIFY2(!inTemporaryFolder.join(' ').contains("video.mp4"), qPrintable(inTemporaryFolder.join(' ')));
        QVERIFY(!QFileInfo::exists(folder() + "video.mp4"));
        QVERIFY(emptiedBeforeLogin);
        QVERIFY(filesBelow(WorkFolder::root()).filter(QRegularExpression("\\.(db|log)$")).isEmpty());
    }

    // A file that declares more than the disk holds is refused before anything is written.
    void declaredSizeBeyondTheFreeSpace()
    {
        ONLY_ON("sqlite");
        writeFixtureFolder();
        const QString archive = folder() + "backup/enorme.zip";
        writeFile(archive, zip64Declaring("00001.log", quint64(1) << 50));
        QCOMPARE(ZipArchive::list(archive).entries.value(0).size, qint64(1) << 50);
        const QMap<QString, QByteArray> before = folderSnapshot();
        frmBackup *w = openBackup();
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        runRestore(w, archive);
        checkFailure("A restauração não foi realizada!", "Não há espaço livre suficiente no disco",
                     "Os dados do sistema não foram alterados.");
        QVERIFY2(MessageBoxes::last().text.contains("são necessários 2.147.483.649,00 MB"), qPrintable(MessageBoxes::last().text));
        QCOMPARE(folderSnapshot(), before);
        QCOMPARE(Run::endRequests(), 0);
    }

    // A killed backup or restore leaves a copy of the database in its run's folder and a partial archive
    // beside the archive: the next backup clears both, and leaves what a running program uses. The archive
    // and the copies are readable by their owner only.
    void staleCopiesAndPartialArchivesCleared()
    {
        ONLY_ON("sqlite");
        writeFixtureFolder();
        const QString temp = WorkFolder::root();
        QVERIFY(QDir().mkpath(temp + "/execucao-morta"));
        writeFile(temp + "/execucao-morta/teste.db", "cópia dos dados da clínica");
        writeDeadRunLock(temp + "/execucao-morta.lock");
        QVERIFY(QDir().mkpath(temp + "/execucao-viva"));
        writeFile(temp + "/execucao-viva/teste.db", "em uso");
        QLockFile alive(temp + "/execucao-viva.lock");
        QVERIFY(alive.tryLock(0));
        const QString archive = todaysArchive();
        writeFile(archive + ".Ab12Cd", "metade de um backup interrompido");

        frmBackup *w = openBackup();
        QStringList copyModes;
        connect(w->txtZip, &QLineEdit::textChanged, this, [&](const QString &m) {
            for (const QString &f : filesBelow(temp))
                if (f.endsWith("/teste.db") && !f.startsWith("execucao-viva/"))
                    copyModes << QString::number(modeOf(temp + "/" + f), 8) + " " + QString::number(modeOf(QFileInfo(temp + "/" + f).path()), 8);
            Q_UNUSED(m);
        });
        MessageBoxes::answer(MsgResult::Yes);
        runBackup(w, archive);
        QCOMPARE(w->lblProgresso->text(), QString("Backup realizado com sucesso!"));
        QVERIFY(!QFileInfo::exists(temp + "/execucao-morta"));
        QVERIFY(!QFileInfo::exists(temp + "/execucao-morta.lock"));
        QCOMPARE(readFile(temp + "/execucao-viva/teste.db"), QByteArray("em uso"));
        QVERIFY(!QFileInfo::exists(archive + ".Ab12Cd"));
        QCOMPARE(QDir(folder() + "backup").entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(archive).fileName()});
        QCOMPARE(modeOf(archive), mode_t(0600));
        QVERIFY(!copyModes.isEmpty());
        QCOMPARE(copyModes.first(), QString("600 700"));
        QCOMPARE(filesBelow(temp).filter(QRegularExpression("\\.db$")), QStringList{"execucao-viva/teste.db"});
    }

    void postgresqlDatabaseStaysWithTheServer()
    {
        ONLY_ON("postgresql");
        writeFixtureFolder();
        const QStringList data = databaseDump();
        frmBackup *w = openBackup();
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        const QString archive = todaysArchive();
        runBackup(w, archive);
        QCOMPARE(MessageBoxes::shown().size(), 2);
        MessageBoxCall notice = MessageBoxes::last();
        QCOMPARE(notice.text, QString("O banco de dados deste sistema fica no servidor PostgreSQL e não faz parte desta cópia: "
                                      "a cópia de segurança do próprio servidor o preserva.\n"
                                      "Serão copiados os demais arquivos da pasta do sistema."));
        QCOMPARE(notice.icon, MsgIcon::Information);
        QCOMPARE(notice.title, QString("Atenção!"));
        QCOMPARE(w->lblProgresso->text(), QString("Backup realizado com sucesso!"));
        QCOMPARE(archiveNames(archive), (QStringList{"00001.log", "00002.log", "leiame.txt"}));

        // A restore brings the logs back and leaves the server's database alone; the session goes on.
        Database::run("DELETE FROM Cadastro_Empresas WHERE Emp_Codigo = 2");
        writeFile(folder() + "00001.log", "mudado");
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        MessageBoxes::answer(MsgResult::Yes);
        runRestore(w, archive);
        QCOMPARE(MessageBoxes::shown().size(), 3);
        notice = MessageBoxes::shown().at(1);
        QVERIFY(notice.text.startsWith("O banco de dados deste sistema fica no servidor PostgreSQL e não é alterado pela restauração"));
        QCOMPARE(notice.icon, MsgIcon::Information);
        QCOMPARE(w->lblProgresso->text(), QString("Restauração realizada com sucesso!"));
        QCOMPARE(readFile(folder() + "00001.log"), Log1);
        QStringList expected = data;
        expected.removeAll("empresa 2 CLINICA NORTE");
        QCOMPARE(databaseDump(), expected);
        QCOMPARE(Run::endRequests(), 0);
    }

    void helpWindow()
    {
        ONLY_ON("sqlite");
        frmBackup *w = openBackup();
        w->cmdAjuda->click();
        auto *help = qobject_cast<frmAjuda *>(m_main->childWindow("frmAjuda"));
        QVERIFY(help);
        QCOMPARE(help->windowTitle(), QString("Ajuda sobre sistema de backup..."));
        const QString text = frmAjuda::TextoAjuda();
        QCOMPARE(help->txtAjuda->toPlainText(), QString(text).replace("\r\n", "\n"));
        const QStringList parts = text.split("\r\n\r\n");
        QCOMPARE(parts.size(), 9);
        QCOMPARE(parts.at(0), QString("Instruções para realização do backup."));
        QCOMPARE(parts.at(4), QString("Procedimento: "));
        QVERIFY(parts.at(2).startsWith("O sistema de backup gera um arquivo com o o nome do dia da semana respectivo. "));
        QVERIFY(parts.at(2).contains(frmBackup::NomeArquivoBackup(QDate(2026, 12, 14))));  // a Monday
        QVERIFY(parts.at(2).endsWith(" Este arquivo será gravado por padrão na pasta '\\Backup', localizada na mesma pasta "
                                     "em que o sistema foi instalado. (Esta pasta padrão pode ser alterada pelo usuário.)"));
        QVERIFY(text.endsWith("clique em 'Iniciar' para iniciar o processo.\""));

        // The help window is a loaded window: the backup does not start while it is open.
        MessageBoxes::answer(MsgResult::Ok);
        runBackup(w, todaysArchive());
        QCOMPARE(MessageBoxes::last().text, QString("É preciso fechar todos os formulários abertos..."));

        help->Command1->click();
        QCoreApplication::processEvents();
        QVERIFY(!m_main->childWindow("frmAjuda"));
    }
};

TALVORA_TEST_MAIN(TestFrmBackup)
#include "tst_frmbackup.moc"
