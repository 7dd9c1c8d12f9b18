#include "finance/financeiro.h"

#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/systemerror.h"
#include "platform/values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <functional>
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

// What one step found missing and made: the folder and the file. A step that fails takes back a file it
// made while the file is still empty (its tables are created inside the step's own transaction, so nothing
// was written), and then the folder it made, when nothing else came into it. A file that was there before, or
// that another workstation has written into since, stays.
class NovoArquivo
{
public:
    NovoArquivo()
        : m_file(caminho()),
          m_folder(QFileInfo(m_file).absolutePath()),
          m_madeFolder(!QFileInfo::exists(m_folder)),
          m_madeFile(!QFileInfo::exists(m_file))
    {
    }
    ~NovoArquivo()
    {
        if (m_kept)
            return;
        if (m_madeFile) {
            const QFileInfo file(m_file);
            if (file.exists() && file.size() == 0) {
                QFile::remove(m_file);
                QFile::remove(m_file + QStringLiteral("-journal"));
            }
        }
        if (m_madeFolder)
            QDir().rmdir(m_folder);
    }
    NovoArquivo(const NovoArquivo &) = delete;
    NovoArquivo &operator=(const NovoArquivo &) = delete;

    void keep() { m_kept = true; }

private:
    QString m_file;
    QString m_folder;
    bool m_madeFolder;
    bool m_madeFile;
    bool m_kept = false;
};

// One connection for one step: opened here, closed by its destructor whatever happens. The step calls done()
// when it succeeded; otherwise what the step made is taken back.
class Conexao
{
public:
    Conexao()
    {
        const QString file = caminho();
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            throw AppError(75, QStringLiteral("Não foi possível criar a pasta %1: %2.")
                                   .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()), systemErrorText(errno)));
        QSqlDatabase db = QSqlDatabase::contains(ConnectionName) ? QSqlDatabase::database(ConnectionName, false)
                                                                 : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            throw failure(db.lastError());
    }
    Conexao(const Conexao &) = delete;
    Conexao &operator=(const Conexao &) = delete;

    void done() { m_novo.keep(); }

    // The two tables the export writes, where they are missing.
    void createTables()
    {
        for (const char *create : {CreateCadastro, CreateMovimento})
            exec(QString::fromLatin1(create));
    }

    // The write lock of the file, held until commit() or the end of the step (which rolls back). A file taken
    // back by a failed export of another instance while this one waited for it is not written into: its rows
    // would be lost with it.
    void beginImmediate()
    {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        m_inTransaction = true;
        if (!QFileInfo::exists(caminho()))
            throw failure(QSqlError(QString(), QStringLiteral("database is locked"), QSqlError::StatementError,
                                    QStringLiteral("5")));
    }
    void commit()
    {
        exec(QStringLiteral("COMMIT"));
        m_inTransaction = false;
    }
    // The connection is closed here, before the members go: a file made for it is taken back only then.
    ~Conexao()
    {
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        if (m_inTransaction) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("ROLLBACK"));
        }
        if (db.isOpen())
            db.close();
    }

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

    qint32 first(const QString &sql, const QVariantList &params = {})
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

    // The highest number that `highestSql` finds (none: 0) plus one.
    qint32 next(const QString &highestSql)
    {
        const qint32 highest = first(highestSql);
        if (highest == std::numeric_limits<qint32>::max())
            throw AppError::overflow();
        return highest + 1;
    }

private:
    NovoArquivo m_novo;
    bool m_inTransaction = false;
};

void mostraErro(const AppError &e)
{
    msgBox(e.description());
}

// `steps` on the file's write lock, with the tables in place; committed when they all ran. False, the failure's
// description shown and nothing written, otherwise.
bool emTransacao(const std::function<void(Conexao &)> &steps)
{
    try {
        Conexao conexao;
        conexao.beginImmediate();
        conexao.createTables();
        steps(conexao);
        conexao.commit();
        conexao.done();
        return true;
    } catch (const AppError &e) {
        mostraErro(e);
        return false;
    }
}

} // namespace

QString caminho()
{
    return QDir(ProgramFolder::path()).absoluteFilePath(QStringLiteral("Financeiro/Dados.db"));
}

bool ExecutarComandoFinanceiro(const QString &sql, const QVariantList &params)
{
    return emTransacao([&](Conexao &conexao) { conexao.exec(sql, params); });
}

qint32 VerificaRegistroFinanceiro(const QString &sql, const QVariantList &params)
{
    Conexao conexao;
    conexao.createTables();
    const qint32 value = conexao.first(sql, params);
    conexao.done();
    return value;
}

bool ExportaFatura(const Exportacao &e)
{
    return emTransacao([&](Conexao &conexao) {
        const QString porCnpj = QStringLiteral("SELECT Codigo FROM Cadastro WHERE CGC_CPF = ?");
        qint32 cliente = conexao.first(porCnpj, {e.cnpj});
        if (cliente == 0) {
            cliente = conexao.next(
                QStringLiteral("SELECT Codigo FROM Cadastro WHERE Categoria = 'CLI' ORDER BY Codigo DESC LIMIT 1"));
            conexao.exec(QStringLiteral("INSERT INTO Cadastro (Codigo, Categoria, Empresa, Nome_Fantasia, Razao_Social, "
                                        "Endereco, CGC_CPF) VALUES (?, 'CLI', 1, ?, ?, ?, ?)"),
                         {cliente, e.nomeFantasia, e.razaoSocial, e.endereco, e.cnpj});
        }
        const QString historico = QStringLiteral("Valor recebido fatura ") + e.numDoc;
        const QVariantList values{e.numDoc,  e.data,      e.data,     e.pagamento, e.valor,
                                  e.valor,   historico,   e.situacao, cliente,     e.fatura};
        const qint32 numero =
            conexao.first(QStringLiteral("SELECT Numero FROM Movimento WHERE Mov = 'RECEBER' AND Fatura = ?"), {e.fatura});
        if (numero != 0) {
            conexao.exec(QStringLiteral("UPDATE Movimento SET NumDoc = ?, Parcela = 1, Mov = 'RECEBER', Empresa = 1, "
                                        "Data_Emissao = ?, Data_Vencimento = ?, Data_Pagamento = ?, Valor_Bruto = ?, "
                                        "Valor_Liquido = ?, Banco = 1, Tipo = 'FAT', Historico = ?, Situacao = ?, Codigo = ? "
                                        "WHERE Mov = 'RECEBER' AND Fatura = ?"),
                         values);
        } else {
            const qint32 novo =
                conexao.next(QStringLiteral("SELECT Numero FROM Movimento WHERE Mov = 'RECEBER' ORDER BY Numero DESC LIMIT 1"));
            conexao.exec(QStringLiteral("INSERT INTO Movimento (Numero, NumDoc, Parcela, Mov, Empresa, Data_Emissao, "
                                        "Data_Vencimento, Data_Pagamento, Valor_Bruto, Valor_Liquido, Banco, Tipo, Historico, "
                                        "Situacao, Codigo, Fatura) VALUES (?, ?, 1, 'RECEBER', 1, ?, ?, ?, ?, ?, 1, 'FAT', ?, ?, ?, ?)"),
                         QVariantList{novo} + values);
        }
    });
}

} // namespace talvora::Financeiro
