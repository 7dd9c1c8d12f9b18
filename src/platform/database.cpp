#include "platform/database.h"

#include "platform/apperror.h"

#include <QDate>
#include <QDir>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTimeZone>
#include <sqlite3.h>

namespace talvora::Database {

namespace {

const QString ConnectionName = QStringLiteral("talvora");
constexpr int DefaultConnectTimeout = 10;  // seconds

struct State
{
    QString connectionString = QStringLiteral("Provider=SQLite;Data Source=Dados.db");
};

State &state()
{
    static State s;
    return s;
}

void configurePostgres(QSqlDatabase &db)
{
    {
        QSqlQuery quiet(db);
        quiet.exec(QStringLiteral("SET client_min_messages TO warning"));
    }
    // Timestamps travel as UTC and the server turns them back by the session's zone: make that zone ours,
    // so a date and time comes back exactly as it was written.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty() && zone != "UTC") {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT set_config('TimeZone', ?, false)"));
        q.addBindValue(QString::fromUtf8(zone));
        q.exec();
    }
}

// talvora_lower(text): the text in lower case for every letter, as PostgreSQL's lower() gives it, where
// SQLite's own lower() leaves accented capitals as they are. Names are mostly ASCII: those are lowered
// byte by byte without leaving UTF-8.
void sqliteLower(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    thread_local QByteArray buffer;
    bool ascii = true;
    for (int i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        buffer.resize(size);
        for (int i = 0; i < size; ++i) {
            const char c = text[i];
            buffer[i] = (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
        }
    } else {
        buffer = QString::fromUtf8(text, size).toLower().toUtf8();
    }
    sqlite3_result_text(context, buffer.constData(), int(buffer.size()), SQLITE_TRANSIENT);
}

void registerSqliteFunctions(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (connection)
        sqlite3_create_function_v2(connection, "talvora_lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   sqliteLower, nullptr, nullptr, nullptr);
}

enum class DateKind { None, Date, DateTime };

DateKind kindOfDeclaredType(const char *declared)
{
    if (!declared)
        return DateKind::None;
    const QByteArray t = QByteArray(declared).toUpper();
    if (t.startsWith("DATETIME") || t.startsWith("TIMESTAMP"))
        return DateKind::DateTime;
    if (t.startsWith("DATE"))
        return DateKind::Date;
    return DateKind::None;
}

QDateTime parseStoredDateTime(const QString &text)
{
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d\\d:?\\d\\d)$"));
    QString t = text.trimmed();
    t.replace(QLatin1Char(' '), QLatin1Char('T'));
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (dt.isValid() && zone.match(t).hasMatch())
        dt = dt.toLocalTime();
    return dt;
}

QVariant sqliteValue(const QSqlQuery &query, int column, const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    DateKind kind = DateKind::None;
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    sqlite3_stmt *stmt = handle.isValid() ? *static_cast<sqlite3_stmt *const *>(handle.constData()) : nullptr;
    const char *declared = stmt ? sqlite3_column_decltype(stmt, column) : nullptr;
    if (declared) {
        kind = kindOfDeclaredType(declared);
    } else {
        // A computed column (MAX(data), a CASE) has no declared type: its value is a date when it has the
        // exact shape this program stores dates in.
        static const QRegularExpression dateOnly(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        static const QRegularExpression dateTime(
            QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,3})?$"));
        if (dateOnly.match(text).hasMatch())
            kind = DateKind::Date;
        else if (dateTime.match(text).hasMatch())
            kind = DateKind::DateTime;
    }
    switch (kind) {
    case DateKind::Date: {
        if (text.size() > 10) {
            const QDateTime dt = parseStoredDateTime(text);
            if (dt.isValid())
                return dt.date();
        }
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : value;
    }
    case DateKind::DateTime: {
        if (text.size() == 10) {
            const QDate d = QDate::fromString(text, Qt::ISODate);
            return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : value;
        }
        const QDateTime dt = parseStoredDateTime(text);
        return dt.isValid() ? QVariant(dt) : value;
    }
    case DateKind::None: break;
    }
    return value;
}

} // namespace

void setConnectionString(const QString &connectionString)
{
    close();
    state().connectionString = connectionString;
}

QString connectionString()
{
    return state().connectionString;
}

Engine engine()
{
    return ConnectionSpec::parse(state().connectionString).engine;
}

QSqlDatabase connection()
{
    if (QSqlDatabase::contains(ConnectionName)) {
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        if (db.isOpen())
            return db;
        if (!db.open())
            throw toAppError(db.lastError());
        if (db.driverName() == QLatin1String("QSQLITE"))
            registerSqliteFunctions(db);
        return db;
    }
    const ConnectionSpec target = ConnectionSpec::parse(state().connectionString);
    QSqlDatabase db;
    if (target.engine == Engine::SQLite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
        db.setDatabaseName(target.dataSource);
        // Several workstations may share one file on a network folder: wait for a lock instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), ConnectionName);
        db.setHostName(target.host);
        if (target.port > 0)
            db.setPort(target.port);
        db.setDatabaseName(target.database);
        db.setUserName(target.user);
        if (!target.password.isEmpty())
            db.setPassword(target.password);
        // A server that takes the connection and never answers would otherwise hold the program, windowless,
        // for as long as the network lets it.
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(target.connectTimeout > 0 ? target.connectTimeout
                                                                                                 : DefaultConnectTimeout));
    }
    if (!db.open()) {
        const AppError error = toAppError(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(ConnectionName);
        throw error;
    }
    if (target.engine == Engine::SQLite) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        registerSqliteFunctions(db);
    } else {
        configurePostgres(db);
    }
    return db;
}

void close()
{
    if (!QSqlDatabase::contains(ConnectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
}

QVariant bindable(const QVariant &value, Engine engine)
{
    if (value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::Bool: return QVariant(value.toBool() ? 1 : 0);
    case QMetaType::QDate:
        if (engine == Engine::SQLite)
            return value.toDate().toString(Qt::ISODate);
        return value;
    case QMetaType::QDateTime:
        if (engine == Engine::SQLite)
            return value.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return value;
    default: return value;
    }
}

QSqlQuery run(const QString &sql, const QVariantList &params)
{
    QSqlDatabase db = connection();
    const Engine eng = engine();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // PostgreSQL prepares only queries and data changes, never schema statements: a statement without
    // values runs as it is.
    if (params.isEmpty()) {
        if (!q.exec(sql))
            throw toAppError(q.lastError());
        return q;
    }
    if (!q.prepare(sql))
        throw toAppError(q.lastError());
    for (const QVariant &p : params)
        q.addBindValue(bindable(p, eng));
    if (!q.exec())
        throw toAppError(q.lastError());
    return q;
}

bool next(QSqlQuery &query)
{
    if (query.next())
        return true;
    // Both drivers end the rows with false whether they are done or failed; only the error tells them apart.
    const QSqlError error = query.lastError();
    if (error.type() != QSqlError::NoError)
        throw toAppError(error);
    return false;
}

QVariant readValue(const QSqlQuery &query, int column)
{
    const QVariant value = query.value(column);
    if (value.isNull())
        return QVariant();
    if (query.driver() && query.driver()->dbmsType() == QSqlDriver::SQLite)
        return sqliteValue(query, column, value);
    return value;
}

int errorNumber(const QSqlError &error)
{
    const QString code = error.nativeErrorCode().trimmed();
    if (code.isEmpty())
        return 0;
    bool ok = false;
    const int n = code.toInt(&ok);
    if (ok)
        return n;
    // PostgreSQL's SQLSTATE holds letters ("42P01"): read it as a base-36 number, which keeps every code apart.
    const qlonglong b36 = code.toLongLong(&ok, 36);
    return ok ? int(b36) : 0;
}

QString driverText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    // The PostgreSQL driver ends its text with the SQLSTATE in brackets, which the error's number already
    // shows to the operator.
    static const QRegularExpression sqlState(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)$"));
    text.remove(sqlState);
    return text;
}

QString errorDescription(const QSqlError &error, const QString &alvo)
{
    return ErroDados::descricao(error.nativeErrorCode(), driverText(error), alvo);
}

QString alvo()
{
    const ConnectionSpec target = ConnectionSpec::parse(state().connectionString);
    if (target.engine == Engine::SQLite)
        return QStringLiteral("o arquivo ") + QDir::toNativeSeparators(target.dataSource);
    return QStringLiteral("o banco de dados ") + target.database;
}

AppError toAppError(const QSqlError &error, const QString &alvo)
{
    const QString text = driverText(error);
    const ErroDados::Falha falha = ErroDados::classifica(error.nativeErrorCode(), text);
    QString target = alvo;
    if (target.isEmpty()) {
        try {
            target = Database::alvo();
        } catch (const AppError &) {
        }
    }
    return AppError(errorNumber(error), ErroDados::descricao(falha, text, target), falha.causa, falha.colunas);
}

} // namespace talvora::Database
