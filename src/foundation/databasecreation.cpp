#include "foundation/databasecreation.h"

#include "foundation/operatorpassword.h"
#include "foundation/principal.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/sqldialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace talvora::DatabaseCreation {

namespace {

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

// The SQLite file that opening the connection made and creation then abandoned.
void removeAbandonedFile(const QString &path)
{
    Database::close();
    QFile::remove(path);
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
    bool fileMadeHere = false;
    if (target.engine == Engine::SQLite && !QFileInfo::exists(target.dataSource)) {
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
        fileMadeHere = true;
    }

    try {
        if (hasTables())
            return Result{Outcome::Existing, {}};
        Schema::Transaction transaction(Schema::Transaction::Exclusive);
        const QString lock = SqlDialect(target.engine).creationLock();
        if (!lock.isEmpty())
            Database::run(lock);
        // Another workstation may have created it while this one waited for the lock.
        if (hasTables()) {
            transaction.commit();
            return Result{Outcome::Existing, {}};
        }
        const std::optional<Administrator> administrator = askAdministrator();
        if (!administrator) {
            transaction.rollback();
            if (fileMadeHere)
                removeAbandonedFile(target.dataSource);
            return Result{Outcome::Cancelled, {}};
        }
        createStartingDatabase(*administrator);
        transaction.commit();
        return Result{Outcome::Created, {}};
    } catch (const AppError &error) {
        if (fileMadeHere)
            removeAbandonedFile(target.dataSource);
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
