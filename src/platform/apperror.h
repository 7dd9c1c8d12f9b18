#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <memory>

namespace talvora {

// What made a database or file operation fail, told from the driver's own code and text, whatever language
// the driver, SQLite or the server speaks.
namespace ErroDados {

enum class Causa {
    Outra,             // none of the below: the driver's text is kept
    Bloqueado,         // another connection holds the file or the rows
    NaoEBancoDeDados,  // not a database, or a damaged one
    DiscoCheio,        // no space left, or the file reached the largest size allowed
    SomenteLeitura,    // the file, its folder or the server take no writes
    ErroDisco,         // the disk failed to read or write
    NaoAbre,           // the file or its folder cannot be opened
    SemConexao,        // the server cannot be reached (no route, no such host or socket, a connection that ended)
    ConexaoRecusada,   // the server's machine turned the connection away (nothing listens there)
    ConexaoPerdida,    // the connection ended while a statement was under way (server restarted, network cut)
    SemResposta,       // the server did not answer within the program's deadline, or stopped the statement itself
    RegistroEmUso,     // another workstation holds the rows (or the table) beyond the lock wait
    ChaveDuplicada,    // another row already holds the same key or unique values
    CampoVazio,        // a required column was left empty
    Restricao,         // another rule of the database (check, reference, trigger) refused the row
    TextoLongo,        // a text longer than its column
    EstruturaAusente,  // a table or column the statement names does not exist
};

struct Falha
{
    Causa causa = Causa::Outra;
    QStringList colunas;  // the columns the database named (duplicate values, an empty required column)
    QString regra;        // the rule or table the database named, or the trigger's own text
    // For ConexaoPerdida and SemResposta: the statement whose answer was lost may have been stored (a COMMIT,
    // or a change outside a transaction, which the server commits by itself).
    bool podeTerGravado = false;
};

// `codigo` is the driver's native code: SQLite's extended result code as a number, or PostgreSQL's
// five-character SQLSTATE; `texto` is the driver's text of the failure.
Falha classifica(const QString &codigo, const QString &texto);

// The failure as a Portuguese sentence that names `alvo` (what was being read or written: "o arquivo
// Financeiro/Dados.db", "o banco de dados clinica"; empty: "o arquivo do banco de dados") and the cause. A
// failure of no known cause keeps the driver's text after a Portuguese lead, so that support can still read it.
QString descricao(const QString &codigo, const QString &texto, const QString &alvo);
QString descricao(const Falha &falha, const QString &texto, const QString &alvo);

// "ao banco de dados clinica", "à pasta", "a um arquivo": the preposition "a" joined to what follows.
QString aoAlvo(const QString &alvo);
// "do banco de dados clinica", "da pasta", "de um arquivo": the preposition "de" joined to what follows.
QString doAlvo(const QString &alvo);

// "O arquivo está em uso" read after a colon: the sentence with its first letter in lower case.
QString emMinuscula(const QString &frase);

} // namespace ErroDados

// The one error type that reaches a caller: a number (a database error's code already mapped to a decimal,
// or the run-time error number the old program would have raised) and a description for the operator.
class AppError : public std::exception
{
public:
    AppError(int number, QString description);
    AppError(int number, QString description, ErroDados::Causa causa, QStringList colunas = {});

    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }
    // What the database said the failure was, when it came from the database; Outra otherwise.
    ErroDados::Causa causa() const { return m_causa; }
    // The columns the database named with it (the repeated key, the empty required column).
    const QStringList &colunas() const { return m_colunas; }

    // A failure that the rest of a unit of work meets again (a server given up on) is said once, whichever of
    // its copies reaches a message first: sayOnce() gives it one mark shared by every copy made from then on.
    void sayOnce();
    bool alreadySaid() const { return m_said && *m_said; }
    void markSaid() const
    {
        if (m_said)
            *m_said = true;
    }

    // Run-time errors that the data helpers raise themselves.
    static AppError overflow();      // 6
    static AppError typeMismatch();  // 13
    static AppError invalidNull();   // 94

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
    ErroDados::Causa m_causa = ErroDados::Causa::Outra;
    QStringList m_colunas;
    std::shared_ptr<bool> m_said;
};

} // namespace talvora
