#include "shell/frmbackup.h"

#include "common/activation.h"
#include "common/windowregistry.h"
#include "foundation/frmsenha.h"
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/connectionstring.h"
#include "platform/database.h"
#include "platform/filedialogs.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/sqlitecopy.h"
#include "platform/systemerror.h"
#include "platform/units.h"
#include "platform/workfolder.h"
#include "shell/mdiprincipal.h"
#include "shell/modaddzip.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <vector>

namespace talvora {

namespace {

const char *const Caption = "Cópia de Segurança do Sistema....";
const char *const TextoBackup = "Indique um local para salvar a cópia de segurança:";
const char *const TextoRestaurar = "Informe o local onde se encontra o arquivo para restaurar:";
const char *const TituloAtencao = "Atenção!";
const char *const TituloErro = "Erro";

// Fixed Portuguese abbreviations: the locale's carry a dot ("dez.", "qua.").
const char *const Meses[12] = {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
const char *const DiasSemana[7] = {"Seg", "Ter", "Qua", "Qui", "Sex", "Sab", "Dom"};  // Monday first, as QDate counts

QString tr8(const char *text)
{
    return QString::fromUtf8(text);
}

// The program folder with exactly one final separator.
QString basePath()
{
    return ProgramFolder::path();
}

QString defaultFolder()
{
    return basePath() + QStringLiteral("backup/");
}

// The files the program writes below its folder, archived under their folder's name: the companion finance
// program's database (written by the finance export) and the copies of the generated eSocial events.
const QString FinanceFile = QStringLiteral("Financeiro/Dados.db");
const QString EventFolder = QStringLiteral("eSocial");

// Where the file dialog starts: a folder that the backup accepts, never the program folder itself, which it
// refuses. The program folder's "backup" folder when someone made it, else a "Backups" folder beside the
// program folder, else the operator's home. The program makes none of them.
QString proposedFolder()
{
    const QString base = QDir(basePath()).canonicalPath();
    QDir parent(base);
    parent.cdUp();
    const QStringList candidates{defaultFolder(), parent.filePath(QStringLiteral("Backups")) + QLatin1Char('/'),
                                 QDir::homePath() + QLatin1Char('/')};
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isDir() && QDir(candidate).canonicalPath() != base)
            return candidate;
    }
    return parent.absolutePath() + (parent.isRoot() ? QString() : QStringLiteral("/"));
}

// An entry of the archive that is one of the eSocial copies: a file right inside the folder.
bool isEventFile(const QString &name)
{
    const QString prefix = EventFolder + QLatin1Char('/');
    if (!name.startsWith(prefix))
        return false;
    const QString file = name.mid(prefix.size());
    return !file.isEmpty() && !file.contains(QLatin1Char('/')) && file != QLatin1String(".") && file != QLatin1String("..");
}

// Where the database of the run lives, as the backup sees it: only a file among the program folder's own
// files can go into an archive of that folder and come back from it.
struct DatabaseLocation
{
    enum Kind { FileInFolder, FileElsewhere, Server };
    Kind kind = Server;
    QString path;  // the SQLite file
    QString name;  // its name in the folder and in the archive
};

DatabaseLocation databaseLocation()
{
    const ConnectionSpec target = ConnectionSpec::parse(Database::connectionString());
    DatabaseLocation location;
    if (target.engine == Engine::PostgreSQL)
        return location;
    const QFileInfo file(target.dataSource);
    location.path = file.absoluteFilePath();
    location.name = file.fileName();
    const QString folder = QDir(file.absolutePath()).canonicalPath();
    location.kind = !folder.isEmpty() && folder == QDir(basePath()).canonicalPath() ? DatabaseLocation::FileInFolder
                                                                                  : DatabaseLocation::FileElsewhere;
    return location;
}

QStringList journalsOf(const QString &name)
{
    return {name + QStringLiteral("-journal"), name + QStringLiteral("-wal"), name + QStringLiteral("-shm")};
}

bool isSessionLog(const QString &name)
{
    static const QRegularExpression log(QStringLiteral("^[0-9]{5}\\.log$"));
    return log.match(name).hasMatch();
}

// A connection of its own to one SQLite file, closed and removed when it goes.
class PrivateConnection
{
public:
    PrivateConnection(const QString &name, const QString &file, const QString &options) : m_name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(options);
        if (!db.open())
            m_error = Database::errorDescription(db.lastError());
    }
    ~PrivateConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    PrivateConnection(const PrivateConnection &) = delete;
    PrivateConnection &operator=(const PrivateConnection &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    QString error() const { return m_error; }

private:
    QString m_name;
    QString m_error;
};

// Whether a database taken from an archive is sound and, when `ownTable` is given, one of this program's.
// Gives why not, or "".
QString checkDatabase(const QString &path, const QString &ownTable)
{
    QString why;
    {
        const PrivateConnection connection(QStringLiteral("talvora_restore_check"), path,
                                           QStringLiteral("QSQLITE_OPEN_READONLY"));
        why = connection.error();
        if (why.isEmpty()) {
            QSqlQuery q(connection.db());
            if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
                why = Database::errorDescription(q.lastError());
            } else {
                QStringList problems;
                while (q.next() && problems.size() < 5)
                    problems << q.value(0).toString();
                q.finish();
                if (problems != QStringList{QStringLiteral("ok")})
                    why = problems.join(QLatin1Char('\r'));
            }
        }
        if (why.isEmpty() && !ownTable.isEmpty()) {
            QSqlQuery q(connection.db());
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
            q.addBindValue(ownTable);
            if (!q.exec() || !q.next())
                why = Database::errorDescription(q.lastError());
            else if (q.value(0).toInt() == 0)
                why = QStringLiteral("O arquivo não é um banco de dados deste sistema.");
        }
    }
    return why;
}

struct Replacement
{
    QString source;
    QString name;  // relative to the program folder: "00001.log", "eSocial/S2220_ASO_1.xml"
};

// Every file is first written in full to a private temporary file beside its destination, in a real folder
// of the program folder (made when missing; a link on the way is refused); only then are `removedFirst`
// (journals that would be played back into a replaced database) removed and the files renamed into place,
// the first one first. A destination that is a link is replaced, never written through. Gives why it failed
// and whether anything had already been replaced.
QString replaceFiles(const QList<Replacement> &list, const QStringList &removedFirst, bool &changedSomething)
{
    changedSomething = false;
    // The system's own error number, read at once: Qt's texts would come in English or as "Erro
    // desconhecido".
    const auto cannot = [](const char *what, const QString &path) {
        const int code = errno;
        return QString::fromUtf8(what).arg(QDir::toNativeSeparators(path), systemErrorText(code));
    };
    const QString base = QDir(basePath()).canonicalPath();
    struct Written
    {
        std::unique_ptr<QTemporaryFile> file;
        QString destination;
    };
    std::vector<Written> written;
    for (const Replacement &r : list) {
        QStringList folders = r.name.split(QLatin1Char('/'));
        const QString fileName = folders.takeLast();
        QString why;
        const QString folder = ZipArchive::folderWithin(base, folders, why);
        if (folder.isEmpty())
            return why;
        const QString destination = folder + QLatin1Char('/') + fileName;
        const QFileInfo existing(destination);
        if (existing.isDir() && !existing.isSymLink())
            return tr8("Já existe uma pasta com o nome do arquivo %1.").arg(QDir::toNativeSeparators(destination));
        QFile in(r.source);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return cannot("Não foi possível ler o arquivo %1: %2.", r.source);
        auto out = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.talvora-XXXXXX"));
        if (!out->open())
            return cannot("Não foi possível gravar o arquivo %1: %2.", destination);
        // Written without a buffer, so that a refusal of the disk is told with its own error number.
        QFile direct;
        if (!direct.open(out->handle(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
            return cannot("Não foi possível gravar o arquivo %1: %2.", destination);
        for (;;) {
            const QByteArray chunk = in.read(256 * 1024);
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                return cannot("Não foi possível ler o arquivo %1: %2.", r.source);
            if (chunk.isEmpty())
                break;
            if (direct.write(chunk) != chunk.size())
                return cannot("Não foi possível gravar o arquivo %1: %2.", destination);
        }
        // The file keeps the permissions it had in the archive.
        struct stat st {};
        if (::fstat(in.handle(), &st) != 0 || ::fchmod(out->handle(), st.st_mode & 0777) != 0 || ::fsync(out->handle()) != 0)
            return cannot("Não foi possível gravar o arquivo %1: %2.", destination);
        written.push_back({std::move(out), destination});
    }
    for (const QString &name : removedFirst)
        QFile::remove(basePath() + name);
    for (Written &w : written) {
        // rename() replaces the destination itself, a link included.
        if (::rename(QFile::encodeName(w.file->fileName()).constData(), QFile::encodeName(w.destination).constData()) != 0)
            return cannot("Não foi possível substituir o arquivo %1: %2.", w.destination);
        w.file->setAutoRemove(false);
        changedSomething = true;
    }
    return QString();
}

// While a backup or a restore works, the rest of the program takes no input: a record saved meanwhile in
// another window would be lost when the restore replaces the database. The work yields to the window
// system only so that its progress repaints.
class InputBlock : public QObject
{
public:
    InputBlock() { qApp->installEventFilter(this); }
    ~InputBlock() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            // A window closed from its title bar; the program's own closing is not an input.
            if (event->spontaneous()) {
                event->ignore();
                return true;
            }
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Why an archive may not be written at `archive`, or "": it must never replace a database of the program
// (the clinic's or the finance program's) nor any file of a folder it archives, nor an existing file that is
// not a zip archive.
QString unsuitableArchive(const QString &archive, const DatabaseLocation &location)
{
    const QFileInfo info(archive);
    const QString shown = QDir::toNativeSeparators(archive);
    const QString parent = QDir(info.absolutePath()).canonicalPath();
    const QString canonical = info.exists() ? info.canonicalFilePath()
                                            : (parent.isEmpty() ? QString() : parent + QLatin1Char('/') + info.fileName());
    if (!canonical.isEmpty()) {
        QStringList databases;
        const auto withJournals = [&](const QString &folder, const QString &name) {
            if (folder.isEmpty())
                return;
            for (const QString &file : QStringList{name} + journalsOf(name))
                databases << folder + QLatin1Char('/') + file;
        };
        if (location.kind != DatabaseLocation::Server) {
            const QFileInfo database(location.path);
            withJournals(QDir(database.absolutePath()).canonicalPath(), database.fileName());
        }
        const QFileInfo finance(basePath() + FinanceFile);
        withJournals(QDir(finance.absolutePath()).canonicalPath(), finance.fileName());
        if (databases.contains(canonical))
            return tr8("O arquivo informado é o banco de dados do sistema e não pode ser substituído pelo backup:\r%1\r"
                       "Informe outro local para salvar a cópia de segurança.")
                .arg(shown);
    }
    if (info.isDir())
        return tr8("O local informado é uma pasta:\r%1\rInforme também o nome do arquivo de backup.").arg(shown);
    const QString base = QDir(basePath()).canonicalPath();
    const QString events = QDir(basePath() + EventFolder).canonicalPath();
    const QString folder = canonical.isEmpty() ? QString() : QFileInfo(canonical).absolutePath();
    if (!folder.isEmpty() && (folder == base || folder == events))
        return tr8("O backup não pode ser salvo na pasta do sistema, cujos arquivos ele copia:\r%1\r"
                   "Informe outra pasta, como a pasta 'backup' do sistema.")
            .arg(shown);
    if (info.exists()) {
        QFile file(archive);
        const QByteArray start = file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
        if (start != QByteArray("PK\x03\x04", 4) && start != QByteArray("PK\x05\x06", 4))
            return tr8("O arquivo informado já existe e não é um arquivo de backup (.zip), por isso não será substituído:\r%1\r"
                       "Informe outro local para salvar a cópia de segurança.")
                .arg(shown);
    }
    return QString();
}

// Why `bytes` more would not fit in each of the folders, or "". Folders on one disk share its free space.
QString spaceProblem(qint64 bytes, const QStringList &folders)
{
    QHash<QString, qint64> needed;
    QHash<QString, QStorageInfo> disks;
    for (const QString &folder : folders) {
        const QStorageInfo disk(folder);
        needed[disk.rootPath()] += bytes;
        disks.insert(disk.rootPath(), disk);
    }
    for (auto it = needed.cbegin(); it != needed.cend(); ++it) {
        const QStorageInfo &disk = disks[it.key()];
        // A margin of 1 MB for the file system's own records.
        if (!disk.isValid() || disk.bytesAvailable() < it.value() + (1 << 20))
            return tr8("Não há espaço livre suficiente no disco %1 para restaurar o arquivo de backup: "
                       "são necessários %2 MB e há %3 MB livres.")
                .arg(QDir::toNativeSeparators(it.key()), BrFormat::amount(double(it.value() + (1 << 20)) / (1 << 20)),
                     BrFormat::amount(double(qMax<qint64>(0, disk.bytesAvailable())) / (1 << 20)));
    }
    return QString();
}

class RunningGuard
{
public:
    explicit RunningGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~RunningGuard() { m_flag = false; }
    RunningGuard(const RunningGuard &) = delete;
    RunningGuard &operator=(const RunningGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace

// ---- frmBackup ----

frmBackup::frmBackup(QWidget *parent) : QWidget(parent)
{
    m_activation = new ActivationWatcher(this, [this] { Form_Activate(); });
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(tr8(Caption));
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    Frame1 = new QGroupBox(QStringLiteral("Dados:"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label2 = new QLabel(tr8(TextoBackup), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtArqCompactado = new QLineEdit(Frame1);
    txtArqCompactado->setObjectName(QStringLiteral("txtArqCompactado"));
    Command1 = new QPushButton(QStringLiteral("Procurar"), Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    // The zip layer's latest message: of no meaning to the operator.
    txtZip = new QLineEdit(Frame1);
    txtZip->setObjectName(QStringLiteral("txtZip"));
    txtZip->setReadOnly(true);
    txtZip->hide();
    auto *data = new QGridLayout(Frame1);
    data->addWidget(Label2, 0, 0, 1, 2);
    data->addWidget(txtArqCompactado, 1, 0);
    data->addWidget(Command1, 1, 1);
    data->addWidget(txtZip, 2, 0, 1, 2);

    Frame2 = new QGroupBox(tr8("Operação:"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Option1[0] = new QRadioButton(QStringLiteral("Backup"), Frame2);
    Option1[0]->setObjectName(QStringLiteral("Option1_0"));
    Option1[1] = new QRadioButton(QStringLiteral("Restaurar"), Frame2);
    Option1[1]->setObjectName(QStringLiteral("Option1_1"));
    Option1[0]->setChecked(true);
    auto *operation = new QHBoxLayout(Frame2);
    operation->addWidget(Option1[0]);
    operation->addWidget(Option1[1]);
    operation->addStretch(1);

    Frame3 = new QGroupBox(QStringLiteral("Progresso:"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    lblProgresso = new QLabel(Frame3);
    lblProgresso->setObjectName(QStringLiteral("lblProgresso"));
    lblProgresso->setMinimumWidth(twipsToPixels(6000, logicalDpiX()));
    auto *progress = new QVBoxLayout(Frame3);
    progress->addWidget(lblProgresso);

    cmdIniciar = new QPushButton(QStringLiteral("Iniciar"), this);
    cmdIniciar->setObjectName(QStringLiteral("cmdIniciar"));
    cmdAjuda = new QPushButton(QStringLiteral("Ajuda"), this);
    cmdAjuda->setObjectName(QStringLiteral("cmdAjuda"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdIniciar);
    buttons->addWidget(cmdAjuda);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addWidget(Frame3);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());

    for (QRadioButton *option : Option1)
        connect(option, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                Option1_Click();
        });
    connect(Command1, &QPushButton::clicked, this, &frmBackup::Command1_Click);
    connect(cmdIniciar, &QPushButton::clicked, this, &frmBackup::cmdIniciar_Click);
    connect(cmdAjuda, &QPushButton::clicked, this, &frmBackup::cmdAjuda_Click);
    connect(txtZip, &QLineEdit::textChanged, this, &frmBackup::txtZip_Change);
}

void frmBackup::registerWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmBackup"), []() -> QWidget * { return new frmBackup; });
    WindowRegistry::registerWindow(QStringLiteral("frmAjuda"), []() -> QWidget * { return new frmAjuda; });
}

QString frmBackup::NomeArquivoBackup(const QDate &date)
{
    return QStringLiteral("Backup_%1%2%3%4.zip")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(Meses[date.month() - 1]))
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(QLatin1String(DiasSemana[date.dayOfWeek() - 1]));
}

int frmBackup::loadedWindows()
{
    int count = 0;
    MainWindow *main = WindowRegistry::existingMainWindow();
    QWidget *frame = main ? main->widget() : nullptr;
    if (frame) {
        ++count;
        if (auto *mdi = dynamic_cast<MDIPrincipal *>(main))
            count += int(mdi->openSubWindows().size());
    }
    const QWidgetList topLevel = QApplication::topLevelWidgets();
    for (QWidget *w : topLevel) {
        if (w == frame || !w->isVisible())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Window || type == Qt::Dialog)
            ++count;
    }
    return count;
}

void frmBackup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void frmBackup::closeEvent(QCloseEvent *event)
{
    // The zip work yields to the window system: closing now would destroy the window under it.
    if (m_running) {
        event->ignore();
        return;
    }
    event->accept();
}

void frmBackup::Form_Load()
{
    // Offered whenever "Iniciar" would refuse: with three or four windows loaded (the home page and the
    // support panel after every login) the operator would otherwise be refused without being offered to
    // close them.
    if (loadedWindows() > 2) {
        if (msgBox(QStringLiteral("Todos os formulário abertos devem ser fechados para efetuar o backup!\rDeseja fechar agora?"),
                   MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Confirmação...")) == MsgResult::Yes)
            closeOtherWindows();
    }
    modAddZip::InicializaZip(this, txtZip);
}

void frmBackup::closeOtherWindows()
{
    auto *main = dynamic_cast<MDIPrincipal *>(WindowRegistry::existingMainWindow());
    if (!main)
        return;
    QWidget *own = parentWidget();
    const QList<QMdiSubWindow *> open = main->openSubWindows();
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        if (*it == own)
            continue;
        // A window that stays open (its own exit confirmation answered No) stops the closing: asking it
        // again would only repeat the question, and "Iniciar" refuses while it is open.
        if (!(*it)->close())
            return;
    }
}

void frmBackup::Form_Activate()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    MainWindow *main = WindowRegistry::existingMainWindow();
    if (sub && main) {
        const QSize outer = main->placementGeometry().size();
        const int up = twipsToPixels(1000, logicalDpiY());
        const int top = outer.height() / 2 - sub->height() / 2 - up;
        const int left = outer.width() / 2 - sub->width() / 2;
        sub->move(qMax(0, left), qMax(0, top));
    }
    Principal::HabilitaNavegacao(false);
}

void frmBackup::Option1_Click()
{
    Label2->setText(tr8(Option1[0]->isChecked() ? TextoBackup : TextoRestaurar));
    txtArqCompactado->clear();
}

void frmBackup::Command1_Click()
{
    if (m_running)
        return;
    const QString proposed = NomeArquivoBackup(Clock::today());
    const QString caption = QStringLiteral("Local para salvar backup...");
    const QString filter = QStringLiteral("Zip (*.zip)");
    // The archive to restore is an existing file: a save dialog would ask whether to replace it.
    const QString start = proposedFolder() + proposed;
    QString chosen = Option1[0]->isChecked() ? chooseFileToSave(this, caption, start, filter)
                                             : chooseFileToOpen(this, caption, start, filter);
    if (!chosen.isEmpty()) {
        if (QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".zip");
        if (chosen != proposed)
            txtArqCompactado->setText(QDir::toNativeSeparators(chosen));
    }
    QDir::setCurrent(basePath());
    QCoreApplication::processEvents();
}

void frmBackup::cmdIniciar_Click()
{
    if (m_running)
        return;
    if (loadedWindows() > 2) {
        msgBox(tr8("É preciso fechar todos os formulários abertos..."), MsgButtons::Ok, MsgIcon::Information,
               tr8(TituloAtencao));
        return;
    }
    if (msgBox(tr8("Nenhum outro usuário poderá estar utilizando o sistema no momento, deseja continuar?"),
               MsgButtons::YesNo, MsgIcon::Question, tr8("Confirmação")) != MsgResult::Yes)
        return;
    const bool backup = Option1[0]->isChecked();
    const QString typed = txtArqCompactado->text().trimmed();
    if (typed.isEmpty()) {
        msgBox(tr8(backup ? "Voce precisa informar o local onde será salvo o arquivo!\rClique no botão 'Procurar'..."
                          : "Voce precisa informar o local onde está o arquivo de backup!\rClique no botão 'Procurar'..."),
               MsgButtons::Ok, MsgIcon::Information, tr8(TituloAtencao));
        return;
    }
    // A relative path is read from the program folder, the current folder of the old program.
    const QString archive = QDir::cleanPath(QDir(basePath()).absoluteFilePath(typed));
    const RunningGuard guard(m_running);
    m_zipError.clear();
    if (backup)
        realizaBackup(archive);
    else
        realizaRestauracao(archive);
}

void frmBackup::realizaBackup(const QString &archive)
{
    const bool hadArchive = QFileInfo::exists(archive);
    const auto fail = [&](const QString &why) {
        lblProgresso->setText(tr8("Backup não realizado."));
        QString text = tr8("O backup não foi realizado!\r") + why;
        if (hadArchive)
            text += tr8("\rO backup anterior foi mantido.");
        msgBox(text, MsgButtons::Ok, MsgIcon::Critical, tr8(TituloErro));
    };

    DatabaseLocation location;
    try {
        location = databaseLocation();
    } catch (const AppError &e) {
        fail(e.description());
        return;
    }
    // Refused before anything is asked or written: the archive would replace the database or a file that
    // it archives.
    const QString unsuitable = unsuitableArchive(archive, location);
    if (!unsuitable.isEmpty()) {
        msgBox(unsuitable, MsgButtons::Ok, MsgIcon::Information, tr8(TituloAtencao));
        return;
    }
    if (location.kind == DatabaseLocation::Server) {
        msgBox(tr8("O banco de dados deste sistema fica no servidor PostgreSQL e não faz parte desta cópia: "
                   "a cópia de segurança do próprio servidor o preserva.\r"
                   "Serão copiados os demais arquivos da pasta do sistema."),
               MsgButtons::Ok, MsgIcon::Information, tr8(TituloAtencao));
    } else if (location.kind == DatabaseLocation::FileElsewhere) {
        msgBox(tr8("O banco de dados deste sistema (%1) fica fora da pasta do sistema e não faz parte desta cópia.\r"
                   "Serão copiados os demais arquivos da pasta do sistema.")
                   .arg(QDir::toNativeSeparators(location.path)),
               MsgButtons::Ok, MsgIcon::Information, tr8(TituloAtencao));
    }

    if (hadArchive) {
        const QDateTime changed = QFileInfo(archive).lastModified();
        if (msgBox(tr8("Substituir o backup anterior criado em: \r") + BrFormat::storedDateTime(changed),
                   MsgButtons::YesNo, MsgIcon::Question, tr8("Confirmação...")) != MsgResult::Yes)
            return;
        // The old archive stays until the new one is complete: a backup that fails leaves it as it was.
    }

    // Copies of the database that an interrupted backup or restore left behind go first.
    WorkFolder::clearLeftovers();
    QString why;
    {
        const InputBlock block;
        // An open database is never archived as it lies on disk, nor its journal beside it: each goes in as a
        // consistent copy. The online-backup API copies the pages as they are, under one read transaction,
        // faster than rebuilding the database with VACUUM INTO.
        QList<std::pair<QString, QString>> databases;  // name in the archive, file
        if (location.kind == DatabaseLocation::FileInFolder)
            databases.append({location.name, location.path});
        if (QFileInfo(basePath() + FinanceFile).isFile())
            databases.append({FinanceFile, basePath() + FinanceFile});
        QStringList excluded;
        QList<ZipArchive::Substitute> substitutes;
        std::optional<QTemporaryDir> work;
        if (!databases.isEmpty()) {
            const QString runFolder = WorkFolder::runFolder(&why);
            if (!runFolder.isEmpty()) {
                work.emplace(runFolder + QStringLiteral("/backup-XXXXXX"));
                if (!work->isValid())
                    why = tr8("Não foi possível criar uma pasta temporária em %1.").arg(QDir::toNativeSeparators(runFolder));
            }
        }
        for (const auto &[name, path] : databases) {
            if (!why.isEmpty())
                break;
            excluded << journalsOf(name);
            const QString copy = work->filePath(name);
            if (!QDir().mkpath(QFileInfo(copy).absolutePath()))
                why = tr8("Não foi possível criar uma pasta temporária em %1.").arg(QDir::toNativeSeparators(work->path()));
            else
                why = SqliteCopy::copy(path, copy, SqliteCopy::Method::OnlineBackup);
            substitutes << ZipArchive::Substitute{name, copy};
        }
        if (why.isEmpty()
            && !modAddZip::CompactaArquivos(archive, basePath() + QStringLiteral("*.*"), excluded, substitutes, {EventFolder}))
            why = zipError();
        // The copies go with their folder here, whatever the outcome.
    }
    if (!why.isEmpty()) {
        fail(why);
        return;
    }
    lblProgresso->setText(tr8("Backup realizado com sucesso!"));
}

// The work of a restore once it was confirmed. Gives why it failed, or "", and whether the program's files
// are as they were.
static QString restoreFiles(const QString &archive, const DatabaseLocation &location, bool &unchanged,
                            const std::function<QString()> &zipError)
{
    unchanged = true;
    const bool withDatabase = location.kind == DatabaseLocation::FileInFolder;
    // Only what the restore takes is extracted, the program's data files: the database, the session logs,
    // the finance program's database and the eSocial copies. Their declared sizes must fit, in the temporary
    // folder and then in the program folder.
    const ZipArchive::Listing listing = ZipArchive::list(archive);
    if (!listing.ok)
        return listing.error;
    QStringList taken;
    qint64 bytes = 0;
    for (const ZipArchive::EntryInfo &entry : listing.entries) {
        if ((withDatabase && entry.name == location.name) || isSessionLog(entry.name) || entry.name == FinanceFile
            || isEventFile(entry.name)) {
            taken << entry.name;
            bytes += qMax<qint64>(0, entry.size);
        }
    }
    QString why;
    const QString runFolder = WorkFolder::runFolder(&why);
    if (runFolder.isEmpty())
        return why;
    why = spaceProblem(bytes, {runFolder, basePath()});
    if (!why.isEmpty())
        return why;

    // The archive is extracted into a private folder first: the zip layer refuses a hostile archive whole
    // (an entry that would leave the folder, a link), and the databases are checked before they replace
    // anything. The folder goes when this returns, whatever the outcome.
    QTemporaryDir work(runFolder + QStringLiteral("/restauracao-XXXXXX"));
    if (!work.isValid())
        return tr8("Não foi possível criar uma pasta temporária em %1.").arg(QDir::toNativeSeparators(runFolder));
    // Structure flag 1: the finance database and the eSocial copies come in their folders.
    if (!modAddZip::DescompactaArquivos(archive, QStringLiteral("*.*"), work.path(), 1, taken))
        return zipError();

    QList<Replacement> replacements;
    QStringList journals;
    if (withDatabase) {
        const QString copy = work.filePath(location.name);
        if (!QFileInfo(copy).isFile())
            return tr8("O arquivo de backup não contém o banco de dados do sistema (%1).").arg(location.name);
        why = checkDatabase(copy, QStringLiteral("Utilitarios"));
        if (!why.isEmpty())
            return tr8("O banco de dados do arquivo de backup está danificado:\r") + why;
        replacements << Replacement{copy, location.name};
        journals << journalsOf(location.name);
    }
    const QStringList names = QDir(work.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names)
        if (isSessionLog(name))
            replacements << Replacement{work.filePath(name), name};
    if (taken.contains(FinanceFile)) {
        // The finance program makes its tables when they are missing: any sound database will do.
        const QString copy = work.filePath(FinanceFile);
        why = checkDatabase(copy, QString());
        if (!why.isEmpty())
            return tr8("O banco de dados do financeiro (%1) do arquivo de backup está danificado:\r").arg(FinanceFile) + why;
        replacements << Replacement{copy, FinanceFile};
        journals << journalsOf(FinanceFile);
    }
    const QStringList events = QDir(work.filePath(EventFolder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : events)
        replacements << Replacement{work.filePath(EventFolder + QLatin1Char('/') + name), EventFolder + QLatin1Char('/') + name};
    if (replacements.isEmpty())
        return tr8("O arquivo de backup não contém dados do sistema.");

    // Nothing may hold the old database open while it is replaced, and a journal left beside a database
    // would be played back into the restored one.
    if (withDatabase)
        Database::close();
    bool changed = false;
    why = replaceFiles(replacements, journals, changed);
    unchanged = !changed;
    return why;
}

void frmBackup::realizaRestauracao(const QString &archive)
{
    if (!QFileInfo(archive).isFile()) {
        msgBox(tr8("Arquivo de backup não encontrado, verifique o endereço informado!"), MsgButtons::Ok,
               MsgIcon::Information, tr8(TituloAtencao));
        return;
    }
    const auto fail = [&](const QString &why, bool unchanged = true) {
        lblProgresso->setText(tr8("Restauração não realizada."));
        QString text = tr8("A restauração não foi realizada!\r") + why;
        if (unchanged)
            text += tr8("\rOs dados do sistema não foram alterados.");
        msgBox(text, MsgButtons::Ok, MsgIcon::Critical, tr8(TituloErro));
    };

    DatabaseLocation location;
    try {
        location = databaseLocation();
    } catch (const AppError &e) {
        fail(e.description());
        return;
    }
    const bool withDatabase = location.kind == DatabaseLocation::FileInFolder;
    if (location.kind == DatabaseLocation::Server) {
        msgBox(tr8("O banco de dados deste sistema fica no servidor PostgreSQL e não é alterado pela restauração: "
                   "ele se recupera pela cópia de segurança do próprio servidor.\r"
                   "Serão restaurados apenas os registros de sessão dos operadores, o banco de dados do financeiro e "
                   "as cópias dos eventos do eSocial."),
               MsgButtons::Ok, MsgIcon::Information, tr8(TituloAtencao));
    } else if (location.kind == DatabaseLocation::FileElsewhere) {
        msgBox(tr8("O banco de dados deste sistema (%1) fica fora da pasta do sistema e não é alterado pela restauração.\r"
                   "Serão restaurados apenas os registros de sessão dos operadores, o banco de dados do financeiro e "
                   "as cópias dos eventos do eSocial.")
                   .arg(QDir::toNativeSeparators(location.path)),
               MsgButtons::Ok, MsgIcon::Information, tr8(TituloAtencao));
    }

    if (msgBox(tr8("Esta operação irá substituir todos os dados existentes no sistema!\rTem certeza que deseja continuar?"),
               MsgButtons::YesNo, MsgIcon::Question, tr8("Confirmação")) != MsgResult::Yes)
        return;

    WorkFolder::clearLeftovers();
    QString why;
    bool unchanged = true;
    {
        const InputBlock block;
        why = restoreFiles(archive, location, unchanged, [this] { return zipError(); });
    }
    if (!why.isEmpty()) {
        fail(why, unchanged);
        return;
    }
    lblProgresso->setText(tr8("Restauração realizada com sucesso!"));
    if (!withDatabase)
        return;

    // The session and every open window belong to the database that was replaced: the windows close, and
    // the operator logs in again on the restored one (whose schema the login brings up to date), or the
    // run ends.
    closeEveryOtherWindow();
    QCoreApplication::processEvents();
    if (!FrmSenha::showOverSession())
        Run::end();
}

void frmBackup::closeEveryOtherWindow()
{
    auto *main = dynamic_cast<MDIPrincipal *>(WindowRegistry::existingMainWindow());
    if (!main)
        return;
    QWidget *own = parentWidget();
    const QList<QMdiSubWindow *> open = main->openSubWindows();
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        if (*it == own)
            continue;
        // An edit kept open would save into the restored database what was typed over the replaced one.
        if (!(*it)->close())
            delete *it;
    }
}

QString frmBackup::zipError() const
{
    return m_zipError.isEmpty() ? modAddZip::CampoZip(txtZip->text(), QStringLiteral("|"), 5) : m_zipError;
}

void frmBackup::cmdAjuda_Click()
{
    MainWindow *main = WindowRegistry::existingMainWindow();
    QWidget *window = main ? main->showChild(QStringLiteral("frmAjuda")) : nullptr;
    auto *help = qobject_cast<frmAjuda *>(window);
    if (!help) {
        help = new frmAjuda;
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->show();
    }
    help->setWindowTitle(QStringLiteral("Ajuda sobre sistema de backup..."));
    help->txtAjuda->setPlainText(QString(frmAjuda::TextoAjuda()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void frmBackup::txtZip_Change()
{
    const QString message = txtZip->text();
    const QString separator = QStringLiteral("|");
    // The first error tells what went wrong; the ones after it only that the archive was not finished.
    if (m_running && m_zipError.isEmpty() && modAddZip::CampoZip(message, separator, 2).trimmed() == QLatin1String("22"))
        m_zipError = modAddZip::CampoZip(message, separator, 5);
    try {
        // A long path gives way in its middle, so that the action and the percentage always show.
        const QString action = modAddZip::DescricaoAcaoZip(modAddZip::ZipAcao(message)) + QLatin1Char(' ');
        const QString percentage = QStringLiteral(" -> ") + QString::number(modAddZip::ZipPercentual(message)) + QLatin1Char('%');
        const QFontMetrics metrics(lblProgresso->font());
        const int room = qMax(lblProgresso->minimumWidth(), lblProgresso->contentsRect().width())
                         - metrics.horizontalAdvance(action + percentage);
        lblProgresso->setText(action + metrics.elidedText(modAddZip::ZipArquivo(message), Qt::ElideMiddle, qMax(0, room))
                              + percentage);
    } catch (const AppError &) {
        // A number beyond 16 bits: the label keeps the previous step.
    }
    QCoreApplication::processEvents();
}

// ---- frmAjuda ----

frmAjuda::frmAjuda(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAjuda"));
    setWindowTitle(QStringLiteral("Ajuda sobre sistema de backup..."));
    txtAjuda = new QPlainTextEdit(this);
    txtAjuda->setObjectName(QStringLiteral("txtAjuda"));
    txtAjuda->setReadOnly(true);
    txtAjuda->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtAjuda->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtAjuda);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    layout->addLayout(buttons);
    const int dpi = logicalDpiX();
    resize(twipsToPixels(7500, dpi), twipsToPixels(5500, dpi));
    connect(Command1, &QPushButton::clicked, this, &frmAjuda::Command1_Click);
}

QString frmAjuda::TextoAjuda()
{
    const QStringList parts = {
        QStringLiteral("Instruções para realização do backup."),
        QStringLiteral("Informações Iniciais:"),
        QStringLiteral("O sistema de backup gera um arquivo com o o nome do dia da semana respectivo. "
                       "Por exemplo, o backup feito na segunda-feira, 14 de dezembro de 2026, gera o arquivo "
                       "'Backup_14dez2026Seg.zip'. "
                       "Este arquivo será gravado por padrão na pasta '\\Backup', localizada na mesma pasta em que o "
                       "sistema foi instalado. (Esta pasta padrão pode ser alterada pelo usuário.)"),
        QStringLiteral("Desta forma, o sistema irá registrar um backup diferente para cada dia da semana, garantindo "
                       "assim maior segurança para os dados. Assim, caso o usuário detecte algum problema nos dados, "
                       "terá opção de voltar o backup de até 7 dias atrás."),
        QStringLiteral("Procedimento: "),
        QStringLiteral("1. 'Efetuar backup de:' - Informar neste campo o caminho e o nome dos arquivos que deseja "
                       "realizar o backup. (Podem ser usados caracteres curinga como '*.*')"),
        QStringLiteral("2. 'Arquivo compactado:' - Informar o nome do aquivo que está sendo gerado ou o nome do arquivo "
                       "que estará sendo restaurado no momento. Esta opção é preenchida automaticamente pelo sistma."),
        QStringLiteral("3. 'Local para restauração:' - Informar a pasta onde será descompactado os arquivos gerados "
                       "pelo backup."),
        QStringLiteral("4. 'Operação' - Selecione a opção desejada 'Backup' ou 'Restaurar' e clique em 'Iniciar' para "
                       "iniciar o processo.\""),
    };
    return parts.join(QStringLiteral("\r\n\r\n"));
}

void frmAjuda::Command1_Click()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

} // namespace talvora
