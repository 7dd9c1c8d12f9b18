#include "finance/financeiro.h"

#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/systemerror.h"
#include "platform/values.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <limits>

namespace talvora::Financeiro {

namespace {

const QString ConnectionName = QStringLiteral("talvora_financeiro");

// The columns the finance program reads, each of the kind its values are.
const char *const CreateCadastro = "CREATE TABLE IF NOT EXISTS Cadastro (Codigo INTEGER, Categoria TEXT, Empresa INTEGER, "
                                   "Nome_Fantasia TEXT, Razao_Social TEXT, Endereco TEXT, CGC_CPF TEXT)";
const char *const CreateMovimento =
    "CREATE TABLE IF NOT EXISTS Movimento (Numero INTEGER, NumDoc TEXT, Parcela INTEGER, Mov TEXT, Empresa INTEGER, "
    "Data_Emissao DATE, Data_Vencimento DATE, Data_Pagamento DATE, Valor_Bruto DOUBLE, Valor_Liquido DOUBLE, "
    "Banco INTEGER, Tipo TEXT, Historico TEXT, Situacao TEXT, Codigo INTEGER, Fatura INTEGER)";

AppError failure(const QSqlError &error)
{
    return Database::toAppError(error, QStringLiteral("o arquivo ") + QDir::toNativeSeparators(caminho()));
}

// One connection for one step: opened here, closed by the destructor whatever happens.
class Conexao
{
public:
    Conexao()
    {
        const QString file = caminho();
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            throw AppError(75, QStringLiteral("Não foi possível criar a pasta %1: %2.")
                                   .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()), systemErrorText(errno)));
        {
            QSqlDatabase db = QSqlDatabase::contains(ConnectionName) ? QSqlDatabase::database(ConnectionName, false)
                                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            if (!db.open())
                throw failure(db.lastError());
        }
        for (const char *create : {CreateCadastro, CreateMovimento})
            exec(QString::fromLatin1(create));
    }
    ~Conexao()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
            if (db.isOpen())
                db.close();
        }
    }
    Conexao(const Conexao &) = delete;
    Conexao &operator=(const Conexao &) = delete;

    QSqlQuery exec(const QString &sql, const QVariantList &params = {})
    {
        QSqlQuery q(QSqlDatabase::database(ConnectionName, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw failure(q.lastError());
        for (const QVariant &value : params)
            q.addBindValue(Database::bindable(value, Engine::SQLite));
        if (!q.exec())
            throw failure(q.lastError());
        return q;
    }

    qint32 first(const QString &sql, const QVariantList &params)
    {
        QSqlQuery q = exec(sql, params);
        if (!q.next() || q.value(0).isNull())
            return 0;
        bool ok = false;
        const qlonglong n = q.value(0).toLongLong(&ok);
        if (!ok)
            throw AppError::typeMismatch();
        if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            throw AppError::overflow();
        return qint32(n);
    }
};

void mostraErro(const AppError &e)
{
    msgBox(e.description());
}

} // namespace

QString caminho()
{
    return QDir(ProgramFolder::path()).absoluteFilePath(QStringLiteral("Financeiro/Dados.db"));
}

bool ExecutarComandoFinanceiro(const QString &sql, const QVariantList &params)
{
    try {
        Conexao conexao;
        conexao.exec(sql, params);
        return true;
    } catch (const AppError &e) {
        mostraErro(e);
        return false;
    }
}

qint32 VerificaRegistroFinanceiro(const QString &sql, const QVariantList &params)
{
    Conexao conexao;
    return conexao.first(sql, params);
}

std::optional<qint32> InsereComProximoNumero(const QString &highestSql, const QString &insertSql, const QVariantList &params)
{
    try {
        Conexao conexao;
        conexao.exec(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            const qint32 highest = conexao.first(highestSql, {});
            if (highest == std::numeric_limits<qint32>::max())
                throw AppError::overflow();
            const qint32 next = highest + 1;
            conexao.exec(insertSql, QVariantList{next} + params);
            conexao.exec(QStringLiteral("COMMIT"));
            return next;
        } catch (const AppError &) {
            try {
                conexao.exec(QStringLiteral("ROLLBACK"));
            } catch (const AppError &) {
            }
            throw;
        }
    } catch (const AppError &e) {
        mostraErro(e);
        return std::nullopt;
    }
}

} // namespace talvora::Financeiro
