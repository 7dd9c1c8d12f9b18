/*
 * Carries a failure as a number with a text, and turns what a database driver reports into a cause
 * and a Portuguese sentence for the operator. classifica() reads the driver's text first and then
 * lets the error code confirm or overrule that reading, keeping the columns or rule found in the
 * text while both agree. descricao() builds the sentence from the resulting Falha and the name of
 * the target, and falls back on the driver's own first line when no cause was recognised. The
 * functions keep no state between calls beyond constant patterns and tables.
 */
#include "platform/apperror.h"

#include <QRegularExpression>

#include <array>

namespace talvora {

// m_what is made from m_description, not from the parameter, which is already moved from at that
// point. This needs m_description declared before m_what in the class, because members are
// initialised in the order of their declaration.
AppError::AppError(int number, QString description)
    : m_number(number), m_description(std::move(description)), m_what(m_description.toUtf8())
{
}

AppError::AppError(int number, QString description, ErroDados::Causa causa, QStringList colunas)
    : m_number(number), m_description(std::move(description)), m_what(m_description.toUtf8()), m_causa(causa),
      m_colunas(std::move(colunas))
{
}

// The flag is shared, so copies of the error made after this call refer to the same one. A second
// call keeps the existing flag, and with it a true that was already set.
void AppError::sayOnce()
{
    if (!m_said)
        m_said = std::make_shared<bool>(false);
}

// storedVersion() of the schema upgrade throws this for a version outside 16 bits, such as 40000.
AppError AppError::overflow() { return AppError(6, QStringLiteral("Estouro")); }
AppError AppError::typeMismatch() { return AppError(13, QStringLiteral("Tipos incompatíveis")); }
AppError AppError::invalidNull() { return AppError(94, QStringLiteral("Uso inválido de Null")); }

namespace ErroDados {

namespace {

// SQLite's primary result codes (the low byte of an extended one) and the extended codes of a constraint.
enum SqliteCode {
    Busy = 5, Locked = 6, ReadOnly = 8, IoErr = 10, Corrupt = 11, Full = 13, CantOpen = 14, Constraint = 19,
    NotADb = 26,
    // An extended code is the primary code plus a multiple of 256: 2067 is 8 * 256 + 19, so its
    // low byte is Constraint.
    ConstraintCheck = 275, ConstraintForeignKey = 787, ConstraintNotNull = 1299, ConstraintPrimaryKey = 1555,
    ConstraintTrigger = 1811, ConstraintUnique = 2067,
};

// Returns the first group of the pattern, so each pattern needs one. No match gives an empty text,
// which callers take as the sign to try the other engine's wording.
QString captured(const QString &text, const char *pattern)
{
    const QRegularExpression re(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// "t.a, t.b" as SQLite names the columns of a constraint, or "a, b" as PostgreSQL does: the bare names.
QStringList columnNames(const QString &list)
{
    QStringList names;
    for (QString part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        part.remove(QLatin1Char('"'));
        // The last dot counts, so a name with several qualifiers, "main.ASO.id", still gives "id".
        // The quotes are gone by now and can't end up in the name.
        const int dot = part.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            part = part.mid(dot + 1);
        if (!part.isEmpty())
            names << part;
    }
    return names;
}

// The server's own words without its "ERROR:" lead, its detail lines and its code.
QString firstLine(const QString &text)
{
    QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    // Anchored at the start, which is why the line is trimmed first. "ERROR:  value too long"
    // becomes "value too long"; a line without such a lead stays whole.
    static const QRegularExpression lead(QStringLiteral("^(ERROR|FATAL|PANIC|ERRO):\\s*"));
    line.remove(lead);
    return line;
}

bool has(const QString &text, const char *words)
{
    return text.contains(QLatin1String(words), Qt::CaseInsensitive);
}

// The first match wins, so the order is part of the logic: narrow wordings stand before wider ones
// that the same message can contain. 'connection to server at "x" failed: Connection refused' must
// meet the refusal before "connection to server", and "UNIQUE constraint failed" must come before
// plain "constraint failed". When nothing matches, the Falha goes back as it was constructed.
Falha fromText(const QString &text)
{
    Falha f;
    if (has(text, "database is locked") || has(text, "database table is locked"))
        f.causa = Causa::Bloqueado;
    else if (has(text, "could not obtain lock") || has(text, "deadlock detected") || has(text, "lock timeout"))
        f.causa = Causa::RegistroEmUso;
    else if (has(text, "statement timeout"))
        f.causa = Causa::SemResposta;
    else if (has(text, "terminating connection"))
        f.causa = Causa::ConexaoPerdida;
    else if (has(text, "file is not a database") || has(text, "malformed") || has(text, "file is encrypted"))
        f.causa = Causa::NaoEBancoDeDados;
    else if (has(text, "disk is full") || has(text, "No space left on device") || has(text, "File too large")
             || has(text, "Disk quota exceeded"))
        f.causa = Causa::DiscoCheio;
    else if (has(text, "readonly database") || has(text, "read-only") || has(text, "read only"))
        f.causa = Causa::SomenteLeitura;
    else if (has(text, "I/O error") || has(text, "Input/output error"))
        f.causa = Causa::ErroDisco;
    else if (has(text, "unable to open database") || has(text, "Permission denied"))
        f.causa = Causa::NaoAbre;
    else if (has(text, "Connection refused"))
        f.causa = Causa::ConexaoRecusada;
    else if (has(text, "timeout expired"))
        f.causa = Causa::SemResposta;  // the server took the connection and never finished its start-up
    else if (has(text, "could not connect") || has(text, "connection to server") || has(text, "server closed the connection")
             || has(text, "no connection to the server"))
        f.causa = Causa::SemConexao;
    else if (has(text, "UNIQUE constraint failed") || has(text, "duplicate key")) {
        f.causa = Causa::ChaveDuplicada;
        const QString sqlite = captured(text, "UNIQUE constraint failed:\\s*([^\\n]+)");
        // PostgreSQL's detail "Key (id, exame)=(1, 2) already exists." gives "id" and "exame". A
        // key on an expression, "Key (lower(nome))=", doesn't fit the pattern and leaves the list
        // empty, for which descricao() has a sentence without columns.
        f.colunas = columnNames(sqlite.isEmpty() ? captured(text, "Key \\(([^)]*)\\)=") : sqlite);
    } else if (has(text, "NOT NULL constraint failed") || has(text, "violates not-null")) {
        f.causa = Causa::CampoVazio;
        const QString sqlite = captured(text, "NOT NULL constraint failed:\\s*([^\\n]+)");
        // PostgreSQL's 'null value in column "nome"' gives "nome"; its message has no table prefix
        // to strip.
        f.colunas = columnNames(sqlite.isEmpty() ? captured(text, "column \"([^\"]+)\"") : sqlite);
    } else if (has(text, "constraint failed") || has(text, "violates")) {
        // Reached by the constraints that are neither duplicate keys nor empty fields. SQLite's
        // "FOREIGN KEY constraint failed" names no rule, so regra stays empty; PostgreSQL's
        // 'violates foreign key constraint "x_fk"' gives "x_fk".
        f.causa = Causa::Restricao;
        f.regra = captured(text, "constraint failed:\\s*([^\\n]+)");
        if (f.regra.isEmpty())
            f.regra = captured(text, "constraint \"([^\"]+)\"");
    } else if (has(text, "value too long") || has(text, "string or blob too big")) {
        f.causa = Causa::TextoLongo;
    } else if (has(text, "no such table") || has(text, "no such column") || has(text, "does not exist")) {
        f.causa = Causa::EstruturaAusente;
        f.regra = captured(text, "no such (?:table|column):\\s*(\\S+)");
        // For 'column "a" of relation "b" does not exist' the pattern skips the column and
        // captures "b", since the quoted name must stand directly before "does not exist".
        if (f.regra.isEmpty())
            f.regra = captured(text, "(?:relation|column) \"([^\"]+)\" does not exist");
    }
    return f;
}

QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

} // namespace

// The text is read even when a code is present, because the columns and most rule names can be had
// only from it. A code that is empty or not listed below leaves the reading of the text as it is.
Falha classifica(const QString &codigo, const QString &texto)
{
    Falha f = fromText(texto);
    const QString code = codigo.trimmed();
    bool numeric = false;
    const int n = code.toInt(&numeric);
    // Sets the cause the code stands for. Columns and rule survive only if the text led to the
    // same cause; otherwise they belong to a different reading and would put wrong names into the
    // sentence. Code 2067 with "UNIQUE constraint failed: ASO.id" therefore keeps "id".
    const auto by = [&f](Causa causa) {
        if (f.causa != causa) {
            f.causa = causa;
            f.colunas.clear();
            f.regra.clear();
        }
    };
    // The length is tested before the number because "23505" also converts to an integer. The
    // SQLite codes listed above have at most four digits, so they go to the other branch.
    if (code.size() == 5) {
        // PostgreSQL's SQLSTATE: the class (its first two characters) and the condition.
        const QString cls = code.left(2);
        // The two conditions with a cause of their own come before the test of class 23, which
        // would otherwise take them as a general constraint.
        if (code == QLatin1String("23505"))
            by(Causa::ChaveDuplicada);
        else if (code == QLatin1String("23502"))
            by(Causa::CampoVazio);
        else if (cls == QLatin1String("23"))
            by(Causa::Restricao);
        else if (code == QLatin1String("P0001")) {
            by(Causa::Restricao);
            // P0001 is an exception raised by server-side code, so its message is the rule itself
            // and replaces whatever the patterns captured.
            f.regra = firstLine(texto);
        } else if (code == QLatin1String("22001"))
            by(Causa::TextoLongo);
        else if (code == QLatin1String("55P03") || code == QLatin1String("40P01"))
            by(Causa::RegistroEmUso);  // a lock wait that ran out, or two workstations waiting for each other
        else if (code == QLatin1String("40001"))
            by(Causa::Bloqueado);
        else if (code == QLatin1String("57014"))
            by(Causa::SemResposta);  // the server stopped the statement: its own time limit, or the program's cancel
        else if (code == QLatin1String("57P01") || code == QLatin1String("57P02"))
            by(Causa::ConexaoPerdida);  // the server ended the session (a restart, an administrator)
        else if (code == QLatin1String("53100"))
            by(Causa::DiscoCheio);
        else if (code == QLatin1String("25006"))
            by(Causa::SomenteLeitura);
        else if (code == QLatin1String("58030"))
            by(Causa::ErroDisco);
        else if (cls == QLatin1String("08")) {
            // The driver's text tells a refusal and a start-up that never ended apart from the rest.
            if (f.causa != Causa::ConexaoRecusada && f.causa != Causa::SemResposta)
                by(Causa::SemConexao);
        }
        else if (code == QLatin1String("42P01") || code == QLatin1String("42703"))
            by(Causa::EstruturaAusente);
        else if (code == QLatin1String("XX001") || code == QLatin1String("XX002"))
            by(Causa::NaoEBancoDeDados);
        else if (code == QLatin1String("3D000"))
            by(Causa::NaoAbre);
    } else if (numeric && n > 0) {
        // The low byte reduces an extended code to its primary one: 517 is 2 * 256 + 5 and counts
        // as Busy. Zero, negative and non-numeric codes don't get here.
        switch (n & 0xff) {
        case Busy:
        case Locked: by(Causa::Bloqueado); break;
        case NotADb:
        case Corrupt: by(Causa::NaoEBancoDeDados); break;
        case Full: by(Causa::DiscoCheio); break;
        case ReadOnly: by(Causa::SomenteLeitura); break;
        case IoErr: by(Causa::ErroDisco); break;
        case CantOpen: by(Causa::NaoAbre); break;
        case Constraint:
            // The whole number is compared here, since the low byte is 19 for each kind of
            // constraint. A plain 19 doesn't tell the kind, so a duplicate key or an empty field
            // recognised in the text is left standing.
            if (n == ConstraintPrimaryKey || n == ConstraintUnique) {
                by(Causa::ChaveDuplicada);
            } else if (n == ConstraintNotNull) {
                by(Causa::CampoVazio);
            } else if (n == ConstraintTrigger) {
                // A trigger's RAISE gives the rule's own words as the text.
                by(Causa::Restricao);
                f.regra = firstLine(texto);
            } else if (f.causa != Causa::ChaveDuplicada && f.causa != Causa::CampoVazio) {
                by(Causa::Restricao);
            }
            break;
        default: break;
        }
    }
    return f;
}

QString descricao(const QString &codigo, const QString &texto, const QString &alvo)
{
    // classifica() doesn't set podeTerGravado. A caller that knows a write was under way has to
    // set it on the Falha and use the other overload.
    return descricao(classifica(codigo, texto), texto, alvo);
}

QString descricao(const Falha &falha, const QString &texto, const QString &alvo)
{
    // The target is expected with its article in lower case, as in the default, because it also
    // stands in mid-sentence; A is the same text for the start of a sentence.
    const QString a = alvo.isEmpty() ? QStringLiteral("o arquivo do banco de dados") : alvo;
    const QString A = capitalised(a);
    const QString colunas = falha.colunas.join(QStringLiteral(", "));
    // Each cause returns its sentence except Outra, which leaves the switch for the general
    // wording at the end.
    switch (falha.causa) {
    case Causa::Bloqueado:
        return A + QStringLiteral(" está em uso por outra estação ou outro programa e não pôde ser gravado agora; "
                                  "aguarde alguns instantes e tente novamente.");
    case Causa::NaoEBancoDeDados: return A + QStringLiteral(" não é um banco de dados válido ou está danificado.");
    case Causa::DiscoCheio:
        return QStringLiteral("Não há espaço livre no disco para gravar ") + a
               + QStringLiteral(" (o disco está cheio ou o arquivo chegou ao tamanho máximo permitido).");
    case Causa::SomenteLeitura: return A + QStringLiteral(" está protegido contra gravação (somente leitura); nada foi gravado.");
    case Causa::ErroDisco: return QStringLiteral("O disco falhou ao ler ou gravar ") + a + QLatin1Char('.');
    case Causa::NaoAbre:
        return QStringLiteral("Não foi possível abrir ") + a
               + QStringLiteral(": o arquivo ou a pasta não existe, ou o acesso foi negado.");
    case Causa::SemConexao:
        return QStringLiteral("Não foi possível conectar-se ") + aoAlvo(a) + QStringLiteral(": o servidor não está acessível.");
    case Causa::ConexaoRecusada:
        return QStringLiteral("Não foi possível conectar-se ") + aoAlvo(a)
               + QStringLiteral(": o servidor não está acessível ou recusou a conexão.");
    case Causa::ConexaoPerdida:
        // If the connection falls while a write is being confirmed, the program can't know whether
        // the server completed it. Saying that nothing was saved could make the operator enter the
        // same data twice.
        if (falha.podeTerGravado)
            return QStringLiteral("A conexão com o servidor do banco de dados caiu durante a gravação, que pode ter sido "
                                  "concluída. Confira se os dados foram gravados antes de gravar novamente.");
        return QStringLiteral("A conexão com o servidor do banco de dados caiu durante a operação; nada foi gravado. "
                              "Tente novamente.");
    case Causa::SemResposta:
        // Same distinction as for a lost connection: without an answer to a write, its outcome is
        // unknown.
        if (falha.podeTerGravado)
            return QStringLiteral("O servidor do banco de dados não respondeu a tempo à gravação, que pode ter sido "
                                  "concluída. Confira se os dados foram gravados antes de gravar novamente.");
        return QStringLiteral("O servidor do banco de dados não respondeu a tempo; a operação foi interrompida e nada "
                              "foi gravado. Verifique a rede e o servidor e tente novamente.");
    case Causa::RegistroEmUso: return QStringLiteral("O registro está em uso por outra estação. Tente novamente em instantes.");
    case Causa::ChaveDuplicada:
        // The columns are missing when the code alone told the cause or the message had no
        // readable key.
        if (colunas.isEmpty())
            return A + QStringLiteral(" já tem outro registro com os mesmos valores; nada foi gravado.");
        return A + QStringLiteral(" já tem outro registro com o mesmo valor em ") + colunas + QStringLiteral("; nada foi gravado.");
    case Causa::CampoVazio:
        if (colunas.isEmpty())
            return QStringLiteral("Um campo obrigatório ficou vazio; nada foi gravado em ") + a + QLatin1Char('.');
        return QStringLiteral("O campo ") + colunas + QStringLiteral(" não pode ficar vazio; nada foi gravado em ") + a
               + QLatin1Char('.');
    case Causa::Restricao:
        if (falha.regra.isEmpty())
            return A + QStringLiteral(" recusou o registro por uma de suas regras; nada foi gravado.");
        return A + QStringLiteral(" recusou o registro pela regra \"") + falha.regra + QStringLiteral("\"; nada foi gravado.");
    case Causa::TextoLongo:
        return QStringLiteral("Um dos textos é mais longo do que o campo ") + doAlvo(a) + QStringLiteral(" admite; nada foi gravado.");
    case Causa::EstruturaAusente:
        return A + QStringLiteral(" não tem a tabela ou o campo ") + (falha.regra.isEmpty() ? QStringLiteral("pedido") : falha.regra)
               + QStringLiteral("; ele pode ser de outra versão do sistema.");
    case Causa::Outra: break;
    }
    // Only the first line of the driver's text is shown: "ERROR:  abc" followed by detail lines
    // ends the sentence with "abc".
    const QString words = firstLine(texto);
    if (words.isEmpty())
        return QStringLiteral("Falha ao acessar ") + a + QLatin1Char('.');
    return QStringLiteral("Falha ao acessar ") + a + QStringLiteral(": ") + words;
}

namespace {

// `alvo` after a preposition that joins the article it starts with: `formas` are what "o ", "os ", "a " and
// "as " become, then the preposition before any other start.
QString juntaPreposicao(const QString &alvo, const std::array<const char *, 5> &formas)
{
    // The blank belongs to each article, so "oficina" doesn't lose its first letter and "os dados"
    // isn't taken for "o ". The order must match that of formas, which is read with the same
    // index. Case counts, so a capitalised "O arquivo" would get the bare preposition before it.
    static const std::array<QLatin1String, 4> artigos{QLatin1String("o "), QLatin1String("os "), QLatin1String("a "),
                                                      QLatin1String("as ")};
    for (size_t i = 0; i < artigos.size(); ++i)
        if (alvo.startsWith(artigos[i]))
            return QString::fromUtf8(formas[i]) + alvo.mid(artigos[i].size());
    return QString::fromUtf8(formas[4]) + alvo;
}

} // namespace

QString aoAlvo(const QString &alvo)
{
    // "o servidor" becomes "ao servidor", "a base" becomes "à base", and a name without article,
    // "servidor1", becomes "a servidor1".
    return juntaPreposicao(alvo, {"ao ", "aos ", "à ", "às ", "a "});
}

QString doAlvo(const QString &alvo)
{
    // "os dados" becomes "dos dados"; a name without article takes "de ".
    return juntaPreposicao(alvo, {"do ", "dos ", "da ", "das ", "de "});
}

// Lowers just the first letter, so that a finished sentence can follow other words; the rest,
// including names in capitals, is unchanged.
QString emMinuscula(const QString &frase)
{
    return frase.isEmpty() ? frase : frase.left(1).toLower() + frase.mid(1);
}

} // namespace ErroDados

} // namespace talvora
