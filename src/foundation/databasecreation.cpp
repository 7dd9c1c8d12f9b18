#include "foundation/databasecreation.h"

#include "foundation/operatorpassword.h"
#include "foundation/principal.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/sqldialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSqlQuery>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace talvora::DatabaseCreation {

namespace {

constexpr int SqliteBusy = 5;  // SQLITE_BUSY: another connection holds the write lock

bool hasTables()
{
    QSqlDatabase db = Database::connection();
    return !SqlDialect(Database::engine()).tables(db).isEmpty();
}

bool isDefaultFile(const QString &path)
{
    const QString defaultPath = ConnectionSpec::parse(QString::fromLatin1(Principal::DefaultConnectionString)).dataSource;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()) == QDir::cleanPath(QFileInfo(defaultPath).absoluteFilePath());
}

Result failed(const QString &detail)
{
    return Result{Outcome::Failed, detail};
}

// The file's identity on disk, to tell whether the file at a path is still the one opened.
struct FileId
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId &o) const { return exists == o.exists && device == o.device && inode == o.inode; }
};

FileId fileId(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return FileId{true, st.st_dev, st.st_ino};
}

// Makes the missing database file, failing when it exists: only one of two workstations that both found
// it missing makes it, and only that one may ever remove it. An empty file is an empty SQLite database.
enum class Made { Here, Elsewhere, Failed };
Made createFileExclusively(const QString &path, QString &why)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return Made::Here;
    }
    if (errno == EEXIST)
        return Made::Elsewhere;
    why = QStringLiteral("Não foi possível criar o arquivo do banco de dados %1: %2")
              .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
    return Made::Failed;
}

// "Aguarde": shown while another workstation holds the creation lock, so that a start that waits says why.
class WaitNotice
{
public:
    ~WaitNotice() { delete m_window; }

    void show()
    {
        if (m_window)
            return;
        m_window = new QLabel(QStringLiteral("Outra estação de trabalho está criando o banco de dados.\n"
                                             "Aguardando que ela termine para continuar..."));
        m_window->setObjectName(QStringLiteral("AguardaCriacaoBanco"));
        m_window->setWindowTitle(QStringLiteral("Aguarde..."));
        m_window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
        m_window->setMargin(24);
        m_window->setAlignment(Qt::AlignCenter);
        m_window->show();
    }

private:
    QLabel *m_window = nullptr;
};

// Opens the transaction that creates the database and takes the creation lock. A lock held by another
// workstation is waited for with a notice on the screen, trying again every few tenths of a second.
void lockForCreation(std::optional<Schema::Transaction> &transaction, Engine engine)
{
    const SqlDialect dialect(engine);
    WaitNotice notice;
    const auto pause = [&notice] {
        notice.show();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 200) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
            QThread::msleep(20);
        }
    };
    if (engine == Engine::SQLite) {
        // The write lock, tried without the connection's own wait.
        Database::run(QStringLiteral("PRAGMA busy_timeout = 0"));
        for (;;) {
            try {
                transaction.emplace(Schema::Transaction::Exclusive);
                break;
            } catch (const AppError &error) {
                if (error.number() != SqliteBusy) {
                    Database::run(QStringLiteral("PRAGMA busy_timeout = 10000"));
                    throw;
                }
            }
            pause();
        }
        Database::run(QStringLiteral("PRAGMA busy_timeout = 10000"));
        return;
    }
    transaction.emplace(Schema::Transaction::Exclusive);
    for (;;) {
        QSqlQuery q = Database::run(dialect.creationTryLock());
        if (q.next() && q.value(0).toBool())
            return;
        pause();
    }
}

} // namespace

void createStartingDatabase(const Administrator &administrator)
{
    for (const Schema::TableDef &table : Schema::tables())
        Schema::createTable(table);

    Database::run(QStringLiteral("INSERT INTO Utilitarios (VersaoDB, ferramentas, ValorKm, navega, config_inicial_concluida) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {Schema::CurrentVersion, 0, 0.0, 0, 0});
    Database::run(QStringLiteral("INSERT INTO Operador (CodOperador, nome, Senha, InAtivo) VALUES (?, ?, ?, ?)"),
                  {1, administrator.nome, OperatorPassword::hash(administrator.senha), 0});
    // The clinic row that the first login chooses and the first-run wizard completes. Its test data include
    // a CNPJ (a well-formed example number), so that the wizard's "go on with the test data" can finish.
    const QString noPhone = QStringLiteral("(  )    -    ");
    Database::run(QStringLiteral("INSERT INTO Cadastro_Empresas (Emp_Codigo, Atividade, Nome_Fantasia, Razao_Social, Pais, "
                                 "Tipo, CGC_CPF, Telefone, Celular, fax, Ativo, certificado_ambiente) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {1, QStringLiteral("Segurança do Trabalho"), QStringLiteral("CLÍNICA DE TESTE"),
                   QStringLiteral("CLÍNICA DE TESTE"), QStringLiteral("BRASIL"), 1, QStringLiteral("11.222.333/0001-81"),
                   noPhone, QStringLiteral("(  )     -    "), noPhone, 1, 2});
}

Result prepare(const AdministratorAsker &askAdministrator)
{
    ConnectionSpec target;
    try {
        target = ConnectionSpec::parse(Database::connectionString());
    } catch (const AppError &error) {
        return failed(error.description());
    }

    // QSQLITE makes a missing file as it opens it: decide before opening.
    const bool sqlite = target.engine == Engine::SQLite;
    const bool missingFile = sqlite && !QFileInfo::exists(target.dataSource);
    if (missingFile) {
        const QFileInfo file(target.dataSource);
        if (!file.absoluteDir().exists())
            return failed(QStringLiteral("A pasta do banco de dados não existe:\n%1").arg(QDir::toNativeSeparators(file.absolutePath())));
        if (!isDefaultFile(target.dataSource)) {
            const MsgResult answer = msgBox(QStringLiteral("O arquivo do banco de dados não foi encontrado:\n%1\n\n"
                                                           "Deseja criar um banco de dados novo neste local?")
                                                .arg(QDir::toNativeSeparators(file.absoluteFilePath())),
                                            MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Confirmação"));
            if (answer != MsgResult::Yes)
                return Result{Outcome::Refused, QDir::toNativeSeparators(file.absoluteFilePath())};
        }
    }

    try {
        if (!missingFile && hasTables())
            return Result{Outcome::Existing, {}};
        // The administrator is asked before any lock is taken: another workstation starting meanwhile
        // waits only for the creation itself, never for this operator's typing.
        const std::optional<Administrator> administrator = askAdministrator();
        if (!administrator)
            return Result{Outcome::Cancelled, {}};

        // "Made here" is decided by the creation itself: a file that another workstation made after this
        // one found it missing is never removed by this one.
        bool madeHere = false;
        if (missingFile) {
            QString why;
            const Made made = createFileExclusively(target.dataSource, why);
            if (made == Made::Failed)
                return failed(why);
            madeHere = made == Made::Here;
        }
        const FileId opened = sqlite ? fileId(target.dataSource) : FileId{};
        Database::connection();

        std::optional<Schema::Transaction> transaction;
        lockForCreation(transaction, target.engine);
        // The file may have been removed by the workstation that made it, after a failed creation.
        if (sqlite && !(fileId(target.dataSource) == opened)) {
            transaction->rollback();
            Database::close();
            return failed(QStringLiteral("O arquivo do banco de dados foi removido ou substituído durante a criação:\n%1")
                              .arg(QDir::toNativeSeparators(target.dataSource)));
        }
        // Another workstation may have created it while this one asked or waited.
        if (hasTables()) {
            transaction->commit();
            return Result{Outcome::CreatedElsewhere, {}};
        }
        try {
            createStartingDatabase(*administrator);
        } catch (const AppError &) {
            // Still under the lock: no other workstation is writing into the file being removed, and one
            // that waits for it finds it gone.
            if (madeHere)
                QFile::remove(target.dataSource);
            transaction->rollback();
            Database::close();
            throw;
        }
        transaction->commit();
        return Result{Outcome::Created, {}};
    } catch (const AppError &error) {
        return failed(error.description());
    }
}

Result prepare()
{
    return prepare([] { return DlgAdministrador::pergunta(); });
}

bool preparaBancoDeDados()
{
    const Result result = prepare();
    const QString end = QStringLiteral("\nO programa será encerrado.");
    QString text;
    switch (result.outcome) {
    case Outcome::Existing:
    case Outcome::Created:
        return true;
    case Outcome::CreatedElsewhere:
        msgBox(QStringLiteral("O banco de dados foi criado por outra estação de trabalho enquanto o administrador era "
                              "informado nesta.\rO administrador informado aqui não foi gravado: entre no sistema com o "
                              "administrador criado na outra estação."),
               MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
        return true;
    case Outcome::Refused:
        text = QStringLiteral("O banco de dados não foi criado:\n%1%2").arg(result.detail, end);
        break;
    case Outcome::Cancelled:
        text = QStringLiteral("O banco de dados não foi criado, pois o administrador do sistema não foi informado.%1").arg(end);
        break;
    case Outcome::Failed:
        text = QStringLiteral("Não foi possível abrir ou criar o banco de dados:\n%1\n%2%3")
                   .arg(result.detail, redactedConnectionString(Database::connectionString()), end);
        break;
    }
    msgBox(text, MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Erro"));
    return false;
}

} // namespace talvora::DatabaseCreation
