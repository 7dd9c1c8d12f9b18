/*
 * Leaves an event's row as a send in progress would, either by writing the row directly or by
 * running the transmission's first step and holding back the rest. The constructor calls
 * prepara(), and conclui() later calls troca() and registra() on the same session and operation.
 * Times are written and read by the database's clock, so the workstation's clock plays no part.
 */
#include "support/envioemcurso.h"

#include "foundation/certificatepassword.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/sqldialect.h"
#include "support/scriptedtransmissor.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace talvora::test {

void ComecaEnvioHa(const QString &tabela, qint32 id, int segundos)
{
    // Values bind in textual order: the status, the seconds inside the utcNow(true) expression,
    // then the id.
    Database::run(QStringLiteral("UPDATE %1 SET status_esocial = ?, data_envio_esocial = %2 WHERE id = ?")
                      .arg(tabela, SqlDialect(Database::engine()).utcNow(true)),
                  {QStringLiteral("Enviando"), segundos, id});
}

qint64 SegundosDoBanco()
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT ") + SqlDialect(Database::engine()).utcNowSeconds());
    return Database::next(q) ? Database::readValue(q, 0).toLongLong() : -1;
}

// A missing row and a row without a start both give -1.
qint64 InicioDoEnvio(const QString &tabela, qint32 id)
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
                                    .arg(SqlDialect(Database::engine()).utcSeconds(QStringLiteral("data_envio_esocial")),
                                         tabela),
                                {id});
    if (!Database::next(q))
        return -1;
    const QVariant v = Database::readValue(q, 0);
    return v.isNull() ? -1 : v.toLongLong();
}

EnvioEmCurso::EnvioEmCurso(const QString &tabela, qint32 id)
{
    const QString certificado = QDir(ProgramFolder::path()).filePath(QStringLiteral("envio-em-curso.pfx"));
    QFile arquivo(certificado);
    if (arquivo.open(QIODevice::WriteOnly))
        arquivo.write("not read by the scripted transmitter");
    arquivo.close();
    QSqlQuery clinicas = Database::run(QStringLiteral("SELECT COUNT(*) FROM Cadastro_Empresas"));
    const bool semClinica = !Database::next(clinicas) || Database::readValue(clinicas, 0).toInt() == 0;
    // Ends the SELECT before the writes below, so that it does not stay open on the connection.
    clinicas.finish();
    if (semClinica)
        Database::run(QStringLiteral("INSERT INTO Cadastro_Empresas (Emp_Codigo) VALUES (1)"));
    Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET certificado_arquivo = ?, certificado_senha = ?"),
                  {certificado, CertificatePassword::storeForm(QStringLiteral("senha do certificado"))});
    // Fills only missing numbers, here and for the company below, so values a test has set are
    // kept.
    Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET CGC_CPF = ? WHERE CGC_CPF IS NULL OR CGC_CPF = ''"),
                  {QStringLiteral("98.765.432/0001-98")});
    Database::run(QStringLiteral("UPDATE Cadastro SET CGC_CPF = ? WHERE (CGC_CPF IS NULL OR CGC_CPF = '') AND Codigo IN "
                                 "(SELECT empresa_codigo FROM %1 WHERE id = ?)")
                      .arg(tabela),
                  {QStringLiteral("12.345.678/0001-95"), id});
    m_operacao.id = id;
    m_operacao.tabela = tabela;
    m_operacao.prepara(m_sessao);
}

bool EnvioEmCurso::conclui(const QString &protocolo)
{
    // The answer must be queued before troca(), which asks for it.
    ScriptedTransmissor::answerEnvio({true, protocolo, QStringLiteral("<aceito/>")});
    m_operacao.troca(m_sessao);
    m_operacao.registra(m_sessao);
    return m_operacao.resultado;
}

} // namespace talvora::test
