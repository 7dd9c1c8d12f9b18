/*
 * Turns a connection string into the settings for one engine, and into a form fit for messages.
 * Both start from the same split into ordered key and value pairs, so they agree on where a quoted
 * value ends. Parsing then picks the engine by provider and looks up just the keys that engine
 * uses, leaving the other fields at their defaults.
 */
#include "platform/connectionstring.h"

#include "platform/apperror.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QList>
#include <QPair>

namespace talvora {

namespace {

using Pair = QPair<QString, QString>;

QList<Pair> splitPairs(const QString &text)
{
    QList<Pair> pairs;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const int eq = text.indexOf(QLatin1Char('='), i);
        const int semi = text.indexOf(QLatin1Char(';'), i);
        // The "=" found belongs to a later piece when a ";" comes first: in "abc;Port=5", eq is 8
        // and semi is 3, so reading resumes at 4.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A piece without "=": skip it.
            i = semi < 0 ? n : semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        int j = eq + 1;
        while (j < n && text.at(j).isSpace())
            ++j;
        QString value;
        if (j < n && (text.at(j) == QLatin1Char('"') || text.at(j) == QLatin1Char('\''))) {
            const QChar quote = text.at(j);
            // For k="a;b"; the quotes stand at 2 and 6, so the value is a;b with its inner blanks
            // kept. Without a closing quote the value takes the rest of the text.
            const int close = text.indexOf(quote, j + 1);
            const int end = close < 0 ? n : close;
            value = text.mid(j + 1, end - j - 1);
            const int next = text.indexOf(QLatin1Char(';'), end);
            i = next < 0 ? n : next + 1;
        } else {
            const int next = text.indexOf(QLatin1Char(';'), j);
            const int end = next < 0 ? n : next;
            value = text.mid(j, end - j).trimmed();
            i = next < 0 ? n : next + 1;
        }
        pairs.append({key, value});
    }
    return pairs;
}

// The order of the pairs decides, not that of the keys: "Server=a;Host=b" gives "a" for Host or
// Server. A missing key reads like an empty value.
QString valueOf(const QList<Pair> &pairs, std::initializer_list<const char *> keys)
{
    for (const Pair &p : pairs)
        for (const char *k : keys)
            if (p.first.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
                return p.second;
    return QString();
}

} // namespace

ConnectionSpec ConnectionSpec::parse(const QString &connectionString)
{
    const QList<Pair> pairs = splitPairs(connectionString);
    const QString provider = valueOf(pairs, {"Provider"});
    ConnectionSpec target;
    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        target.engine = Engine::SQLite;
        QString file = QDir::fromNativeSeparators(valueOf(pairs, {"Data Source"}));
        if (file.isEmpty())
            throw AppError(3706, QStringLiteral("A cadeia de conexão não informa o arquivo do banco de dados (Data Source)."));
        // The two parts are joined as they are, so the folder path must end with its own
        // separator.
        if (QDir::isRelativePath(file))
            file = ProgramFolder::path() + file;
        target.dataSource = QDir::cleanPath(file);
        return target;
    }
    if (provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        target.engine = Engine::PostgreSQL;
        target.host = valueOf(pairs, {"Host", "Server"});
        target.port = valueOf(pairs, {"Port"}).toInt();
        target.database = valueOf(pairs, {"Database", "Initial Catalog"});
        target.user = valueOf(pairs, {"User ID", "User", "Username"});
        target.password = valueOf(pairs, {"Password"});
        // Text that is no number converts to 0 and a negative number is raised to 0, so both count
        // as not named.
        target.connectTimeout = qMax(0, valueOf(pairs, {"Connect Timeout", "Connection Timeout", "Timeout"}).toInt());
        return target;
    }
    if (provider.isEmpty())
        throw AppError(3706, QStringLiteral("A cadeia de conexão não informa o provedor do banco de dados (Provider)."));
    throw AppError(3706, QStringLiteral("Provedor de banco de dados desconhecido: \"%1\".").arg(provider));
}

// Rebuilt from the pairs, so quotes and pieces without "=" are gone and the result may not parse
// back to the same settings.
QString redactedConnectionString(const QString &connectionString)
{
    QStringList out;
    for (const Pair &p : splitPairs(connectionString)) {
        if (p.first.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
            out << p.first + QStringLiteral("=***");
        else
            out << p.first + QLatin1Char('=') + p.second;
    }
    return out.join(QLatin1Char(';'));
}

} // namespace talvora
