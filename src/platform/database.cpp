#include "platform/database.h"

#include "platform/apperror.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTimeZone>
#include <QWindow>
#include <sqlite3.h>

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <time.h>

namespace talvora::Database {

namespace {

const QString ConnectionName = QStringLiteral("talvora");
constexpr int DefaultConnectTimeout = 10;  // seconds
// A network that drops the packets (a pulled cable) is seen by TCP itself before the program's deadline: probes
// on a connection that has nothing to say, and a limit on data that the other end never acknowledges.
const QString KeepAliveOptions = QStringLiteral(
    "keepalives=1;keepalives_idle=10;keepalives_interval=5;keepalives_count=3;tcp_user_timeout=30000");

using Milliseconds = std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;
using CancelHandle = std::shared_ptr<PGcancel>;

class NextAction;

struct State
{
    QString connectionString = QStringLiteral("Provider=SQLite;Data Source=Dados.db");
    Milliseconds deadline = DefaultAnswerDeadline;
    CancelHandle cancel;         // the cancel request of the open PostgreSQL connection
    bool inTransaction = false;  // the PostgreSQL connection, open or lost, is inside a transaction
    std::optional<AppError> givenUp;  // the server failure that ended the unit of work under way
    NextAction *nextAction = nullptr;
};

State &state()
{
    static State s;
    return s;
}

// The server stops a statement by itself a little before the program gives up on it, so that a merely slow
// statement fails with the connection kept.
Milliseconds serverStatementLimit(Milliseconds deadline)
{
    return deadline - std::min(Milliseconds(5000), deadline / 4);
}

// How long the program still waits after its cancel request before it shuts the connection.
Milliseconds cancelGrace(Milliseconds deadline)
{
    return std::min(Milliseconds(5000), std::max(Milliseconds(500), deadline / 2));
}

// The program's own deadline on the server's answer. A server whose machine still acknowledges every packet
// but never answers (a hung server process) is seen by nothing else: when the deadline passes the statement is
// cancelled, and if it still has not come back a moment later the connection's socket is shut, which ends the
// driver's wait with an error. One thread watches every statement; arming it costs a lock, and the thread is
// woken only when it was idle.
class Watchdog
{
public:
    static Watchdog &instance()
    {
        static Watchdog w;
        return w;
    }

    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void arm(int socket, CancelHandle cancel, Milliseconds deadline) { arm(socket, std::move(cancel), nullptr, deadline); }

    // The opening of a connection: the driver makes the connection and runs its own first statements in one
    // call, so its socket is known only once the server has taken the connection; it is looked up when the
    // deadline passes.
    void armOpening(const QSqlDriver *driver, Milliseconds deadline) { arm(-1, nullptr, driver, deadline); }

    void arm(int socket, CancelHandle cancel, const QSqlDriver *opening, Milliseconds deadline)
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { watch(); });
        ++m_sequence;
        m_armed = true;
        m_fired = false;
        m_socket = socket;
        m_opening = opening;
        m_cancel = std::move(cancel);
        m_deadline = SteadyClock::now() + deadline;
        m_grace = cancelGrace(deadline);
        // A thread asleep until an earlier deadline wakes by itself before this later one.
        if (!m_sleepingUntilDeadline || m_deadline < m_sleepUntil)
            m_wake.notify_all();
    }

    // True when the deadline passed while the statement waited.
    bool disarm()
    {
        std::lock_guard lock(m_mutex);
        m_armed = false;
        m_socket = -1;
        m_opening = nullptr;
        m_cancel.reset();
        if (m_fired)
            m_wake.notify_all();
        return m_fired;
    }

private:
    Watchdog() = default;

    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (!m_armed) {
                m_wake.wait(lock);
                continue;
            }
            const quint64 sequence = m_sequence;
            if (SteadyClock::now() < m_deadline) {
                m_sleepingUntilDeadline = true;
                m_sleepUntil = m_deadline;
                m_wake.wait_until(lock, m_sleepUntil);
                m_sleepingUntilDeadline = false;
                continue;
            }
            const auto same = [this, sequence] { return m_stop || !m_armed || m_sequence != sequence; };
            m_fired = true;
            if (m_cancel) {
                // The cancel request opens a connection of its own, which a hung server may never close: it
                // runs apart, so that it can hold nothing up.
                std::thread([cancel = m_cancel] {
                    char reason[256];
                    PQcancel(cancel.get(), reason, int(sizeof reason));
                }).detach();
            }
            m_wake.wait_until(lock, SteadyClock::now() + m_grace, same);
            // Under the lock: the wait has not ended, so its connection and socket are still open.
            while (!same()) {
                const int socket = m_socket >= 0 ? m_socket : openingSocket();
                if (socket >= 0) {
                    ::shutdown(socket, SHUT_RDWR);
                    break;
                }
                // A connection still being made has no socket yet; its own connect time limit ends that part.
                m_wake.wait_until(lock, SteadyClock::now() + Milliseconds(100), same);
            }
            m_wake.wait(lock, same);
        }
    }

    // The socket of the connection being opened, once the driver holds it: the driver stores its handle when
    // the connection's start-up has ended and keeps it until the connection is closed, which happens on the
    // interface thread after the opening has returned and disarmed.
    int openingSocket() const;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    quint64 m_sequence = 0;
    bool m_armed = false;
    bool m_fired = false;
    bool m_stop = false;
    bool m_sleepingUntilDeadline = false;
    int m_socket = -1;
    const QSqlDriver *m_opening = nullptr;
    CancelHandle m_cancel;
    SteadyClock::time_point m_deadline;
    SteadyClock::time_point m_sleepUntil;
    Milliseconds m_grace{0};
};

PGconn *pgHandle(const QSqlDriver *driver)
{
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    // Qt names the type as the driver declared it, or by libpq's own struct.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

PGconn *pgHandle(const QSqlDatabase &db)
{
    return pgHandle(db.driver());
}

int Watchdog::openingSocket() const
{
    PGconn *conn = pgHandle(m_opening);
    return conn && PQstatus(conn) == CONNECTION_OK ? PQsocket(conn) : -1;
}

// The watchdog around one wait on the server; nothing on SQLite.
class AnswerGuard
{
public:
    explicit AnswerGuard(PGconn *conn) : m_armed(conn != nullptr && PQstatus(conn) == CONNECTION_OK)
    {
        if (m_armed)
            Watchdog::instance().arm(PQsocket(conn), state().cancel, state().deadline);
    }
    ~AnswerGuard() { finish(); }
    AnswerGuard(const AnswerGuard &) = delete;
    AnswerGuard &operator=(const AnswerGuard &) = delete;

    // True when the server did not answer in time.
    bool finish()
    {
        if (m_armed) {
            m_armed = false;
            m_fired = Watchdog::instance().disarm();
        }
        return m_fired;
    }

private:
    bool m_armed = false;
    bool m_fired = false;
};

// What a statement does to the data, for what a lost answer may have left behind.
enum class Kind { Read, Write, Begin, Commit, Rollback };

Kind kindOf(const QString &sql)
{
    static const QRegularExpression firstWords(QStringLiteral("^\\s*([A-Za-z]+)\\s*([A-Za-z]*)"));
    const auto m = firstWords.match(sql);
    const QString word = m.captured(1).toUpper();
    if (word == QLatin1String("SELECT") || word == QLatin1String("SHOW") || word == QLatin1String("VALUES")
        || word == QLatin1String("EXPLAIN") || word == QLatin1String("SET") || word == QLatin1String("RESET")
        || word == QLatin1String("PRAGMA") || word == QLatin1String("SAVEPOINT") || word == QLatin1String("RELEASE"))
        return Kind::Read;
    if (word == QLatin1String("BEGIN") || word == QLatin1String("START"))
        return Kind::Begin;
    if (word == QLatin1String("COMMIT") || word == QLatin1String("END"))
        return Kind::Commit;
    if (word == QLatin1String("ROLLBACK") || word == QLatin1String("ABORT"))
        return m.captured(2).compare(QLatin1String("TO"), Qt::CaseInsensitive) == 0 ? Kind::Read : Kind::Rollback;
    return Kind::Write;
}

// Whether a PostgreSQL connection between units of work still stands, found without sending anything. A
// server that ends a session (a restart, an administrator) says so and closes it. Idle, whatever the server
// sent while nobody asked means a new connection, since nothing of a unit of work has run on this one yet.
// After a query whose last rows nobody read, what arrived is read into the driver's buffer, and the
// connection stands unless its end came with it.
bool stillOpen(PGconn *conn)
{
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR)
        return true;  // inside a transaction: not where a unit of work starts
    pollfd ready{PQsocket(conn), POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0)
        return true;
    if (status == PQTRANS_IDLE)
        return false;
    PQconsumeInput(conn);
    return PQstatus(conn) == CONNECTION_OK;
}

// Whether the statement about to run belongs to a transaction.
bool insideTransaction(PGconn *conn)
{
    if (!conn)
        return false;
    switch (PQtransactionStatus(conn)) {
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR: return true;
    case PQTRANS_ACTIVE: return state().inTransaction;  // an earlier query's rows still pending
    default: return false;
    }
}

void releaseCancel()
{
    state().cancel.reset();
}

// Closes the handle of the program's connection, keeping its settings for the next opening.
void dropConnection()
{
    releaseCancel();
    if (!QSqlDatabase::contains(ConnectionName))
        return;
    QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
    db.close();
}

// A statement's answer that never came, or a connection that ended under it.
AppError lostAnswer(ErroDados::Causa causa, bool mayHaveStored)
{
    ErroDados::Falha falha;
    falha.causa = causa;
    falha.podeTerGravado = mayHaveStored;
    const char *sqlState = causa == ErroDados::Causa::SemResposta ? "57014" : "08006";
    const int number = errorNumber(QSqlError(QString(), QString(), QSqlError::ConnectionError, QString::fromLatin1(sqlState)));
    return AppError(number, ErroDados::descricao(falha, QString(), alvo()), causa);
}

// The operator's next action, which begins a new unit of work: a key or a click anywhere but in a window
// opened over the one where the failure happened (the message that says it).
class NextAction : public QObject
{
public:
    NextAction() : m_modal(QGuiApplication::modalWindow()) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            if (QWindow *modal = QGuiApplication::modalWindow(); !modal || modal == m_modal)
                beginUnitOfWork();
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWindow> m_modal;
};

// The server was given up on: the statements that follow in the same unit of work meet the same failure at
// once instead of waiting for the server again one by one, and it is said once.
[[noreturn]] void giveUp(AppError error)
{
    error.sayOnce();
    State &st = state();
    st.givenUp = error;
    if (!st.nextAction && QCoreApplication::instance()) {
        st.nextAction = new NextAction;
        QCoreApplication::instance()->installEventFilter(st.nextAction);
    }
    throw error;
}

// After every statement on PostgreSQL: whether a transaction stands open, as the server last said.
void noteTransaction(PGconn *conn)
{
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return;
    switch (PQtransactionStatus(conn)) {
    case PQTRANS_IDLE: state().inTransaction = false; break;
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR: state().inTransaction = true; break;
    default: break;  // a statement still sending its rows: as it was
    }
}

// The failure of a statement on the program's connection. A connection that ended under it, or a server that
// did not answer in time, is reported as such (never as a refusal, and never in the driver's words alone); the
// connection is then closed, and the next unit of work opens a new one.
[[noreturn]] void failed(const QSqlError &error, const QSqlDriver *driver, Kind kind, bool wasInTransaction, bool noAnswer)
{
    PGconn *conn = pgHandle(driver);
    // The server says that it ends the session before it closes it: that error is the connection's end too.
    const QString code = error.nativeErrorCode();
    const bool lost = conn
                      && (PQstatus(conn) != CONNECTION_OK || code.startsWith(QLatin1String("57P0"))
                          || code.startsWith(QLatin1String("08")));
    if (!noAnswer && !lost) {
        noteTransaction(conn);
        throw toAppError(error);
    }
    const bool mayHaveStored = kind == Kind::Commit || (kind == Kind::Write && !wasInTransaction);
    dropConnection();
    // The statements that follow in the same transaction fail too, until its ROLLBACK.
    state().inTransaction = wasInTransaction && kind != Kind::Commit && kind != Kind::Rollback;
    giveUp(lostAnswer(noAnswer ? ErroDados::Causa::SemResposta : ErroDados::Causa::ConexaoPerdida, mayHaveStored));
}

// A statement with its values, for PostgreSQL. The driver prepares a statement with values on the server and
// frees it (DEALLOCATE) when the query object is finished or goes, a wait on the server in whatever code
// drops the query and beyond any deadline. So the statement is sent once with the values written by the
// driver itself, exactly as it writes them into the EXECUTE of a prepared statement (its own quoting and
// escaping), and nothing is left on the server to free. A `?` inside quotes or a comment is no placeholder.
QString withValues(const QString &sql, const QVariantList &params, const QSqlDriver *driver)
{
    QString text;
    text.reserve(sql.size() + 16 * params.size());
    qsizetype used = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        qsizetype end = -1;  // the last character of a quoted part or comment starting here
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            end = i + 1;
            while (end < n) {
                if (sql.at(end) == c) {
                    if (end + 1 < n && sql.at(end + 1) == c) {
                        end += 2;  // a doubled quote stands for itself inside the quotes
                        continue;
                    }
                    break;
                }
                ++end;
            }
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            end = sql.indexOf(QLatin1Char('\n'), i);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end >= 0)
                ++end;
        } else if (c == QLatin1Char('?')) {
            if (used == params.size())
                throw AppError(0, QStringLiteral("Falha ao acessar ") + alvo() + QStringLiteral(": o comando pede mais valores do que recebeu."));
            const QVariant &value = params.at(used++);
            QSqlField field(QString(), value.metaType());
            if (!value.isNull())
                field.setValue(value);
            const QString written = driver->formatValue(field);
            // A negative number after a minus sign would start a comment.
            if (written.startsWith(QLatin1Char('-')))
                text += QLatin1Char('(') + written + QLatin1Char(')');
            else
                text += written;
            continue;
        } else {
            text += c;
            continue;
        }
        if (end < 0 || end >= n)
            end = n - 1;
        text += QStringView(sql).mid(i, end - i + 1);
        i = end;
    }
    if (used != params.size())
        throw AppError(0, QStringLiteral("Falha ao acessar ") + alvo() + QStringLiteral(": o comando pede menos valores do que recebeu."));
    return text;
}

// Runs one prepared or plain query under the watchdog.
bool execGuarded(QSqlQuery &q, PGconn *conn, bool &noAnswer, const QString *sql = nullptr)
{
    AnswerGuard guard(conn);
    const bool ok = sql ? q.exec(*sql) : q.exec();
    noAnswer = guard.finish();
    return ok && !noAnswer;
}

// The session of a PostgreSQL connection, set in one statement: the time zone the server turns timestamps by
// (the workstation's, by name, or as its present offset where the server does not know the name), the
// messages level, the lock wait and the server's own statement time limit. Also keeps the connection's cancel
// request for the watchdog.
void configurePostgres(QSqlDatabase &db)
{
    PGconn *conn = pgHandle(db);
    if (conn) {
        if (PGcancel *cancel = PQgetCancel(conn))
            state().cancel = CancelHandle(cancel, PQfreeCancel);
    }
    const QString statementLimit = QString::number(serverStatementLimit(state().deadline).count());
    const QString lockWait = QString::number(LockWait.count());
    QStringList zones;
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty())
        zones << QString::fromUtf8(zone);
    // Hours east of UTC, as the server reads a bare number.
    zones << QString::number(QDateTime::currentDateTime().offsetFromUtc() / 3600.0, 'f', 2);
    QSqlError lastError;
    for (const QString &z : zones) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Timestamps travel as UTC and the server turns them back by the session's zone: make that zone ours,
        // so a date and time comes back exactly as it was written.
        bool noAnswer = false;
        const QString setUp = withValues(QStringLiteral("SELECT set_config('TimeZone', ?, false), "
                                                        "set_config('client_min_messages', 'warning', false), "
                                                        "set_config('lock_timeout', ?, false), set_config('statement_timeout', ?, false)"),
                                         {z, lockWait, statementLimit}, db.driver());
        if (execGuarded(q, conn, noAnswer, &setUp))
            return;
        if (noAnswer || (conn && PQstatus(conn) != CONNECTION_OK))
            failed(q.lastError(), db.driver(), Kind::Read, false, noAnswer);
        lastError = q.lastError();
    }
    throw toAppError(lastError);
}

bool isAscii(const unsigned char *text, int size)
{
    unsigned char any = 0;
    for (int i = 0; i < size; ++i)
        any |= text[i];
    return any < 0x80;
}

unsigned char lowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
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
    if (isAscii(reinterpret_cast<const unsigned char *>(text), size)) {
        buffer.resize(size);
        for (int i = 0; i < size; ++i)
            buffer[i] = char(lowerAscii(static_cast<unsigned char>(text[i])));
    } else {
        buffer = QString::fromUtf8(text, size).toLower().toUtf8();
    }
    sqlite3_result_text(context, buffer.constData(), int(buffer.size()), SQLITE_TRANSIENT);
}

// talvora_contains(text, part): whether `part` lies in `text`, letter case aside for every letter, exactly as
// instr(talvora_lower(text), talvora_lower(part)) > 0 (null where either is null). A name search tests every
// row of a large table: the ASCII names are compared where they lie, without a lowered copy of each.
void sqliteContains(sqlite3_context *context, int, sqlite3_value **argv)
{
    const auto *text = sqlite3_value_type(argv[0]) == SQLITE_NULL ? nullptr : sqlite3_value_text(argv[0]);
    const int textSize = text ? sqlite3_value_bytes(argv[0]) : 0;
    const auto *part = sqlite3_value_type(argv[1]) == SQLITE_NULL ? nullptr : sqlite3_value_text(argv[1]);
    const int partSize = part ? sqlite3_value_bytes(argv[1]) : 0;
    if (!text || !part) {
        sqlite3_result_null(context);
        return;
    }
    if (!isAscii(text, textSize) || !isAscii(part, partSize)) {
        const QString lowered = QString::fromUtf8(reinterpret_cast<const char *>(text), textSize).toLower();
        sqlite3_result_int(context, lowered.contains(QString::fromUtf8(reinterpret_cast<const char *>(part), partSize).toLower()));
        return;
    }
    bool found = partSize == 0;
    for (int at = 0; !found && at + partSize <= textSize; ++at) {
        int i = 0;
        while (i < partSize && lowerAscii(text[at + i]) == lowerAscii(part[i]))
            ++i;
        found = i == partSize;
    }
    sqlite3_result_int(context, found);
}

void registerSqliteFunctions(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (connection) {
        sqlite3_create_function_v2(connection, "talvora_lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   sqliteLower, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(connection, "talvora_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   sqliteContains, nullptr, nullptr, nullptr);
    }
}

enum class DateKind { None, Date, DateTime };

// Read for every text cell of every row: compared where the type lies, without a copy.
DateKind kindOfDeclaredType(const char *declared)
{
    // Most columns are neither: a text, a number.
    if (!declared || (*declared != 'D' && *declared != 'd' && *declared != 'T' && *declared != 't'))
        return DateKind::None;
    if (qstrnicmp(declared, "DATETIME", 8) == 0 || qstrnicmp(declared, "TIMESTAMP", 9) == 0)
        return DateKind::DateTime;
    if (qstrnicmp(declared, "DATE", 4) == 0)
        return DateKind::Date;
    return DateKind::None;
}

bool digitsAt(const QChar *p, int count)
{
    for (int i = 0; i < count; ++i)
        if (p[i].unicode() < '0' || p[i].unicode() > '9')
            return false;
    return true;
}

int numberAt(const QChar *p, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        n = n * 10 + (p[i].unicode() - '0');
    return n;
}

// "yyyy-MM-dd", the shape this program stores a date in.
bool isStoredDate(const QChar *p, qsizetype size)
{
    return size >= 10 && digitsAt(p, 4) && p[4] == QLatin1Char('-') && digitsAt(p + 5, 2) && p[7] == QLatin1Char('-')
        && digitsAt(p + 8, 2);
}

// The digits of a fraction of a second after "yyyy-MM-dd HH:mm:ss" (0 to 3); -1 when the text has another
// shape (a zone, a missing part).
int storedDateTimeFraction(const QChar *p, qsizetype size)
{
    if (size < 19 || !isStoredDate(p, size) || (p[10] != QLatin1Char(' ') && p[10] != QLatin1Char('T'))
        || !digitsAt(p + 11, 2) || p[13] != QLatin1Char(':') || !digitsAt(p + 14, 2) || p[16] != QLatin1Char(':')
        || !digitsAt(p + 17, 2))
        return -1;
    if (size == 19)
        return 0;
    if (size < 21 || size > 23 || p[19] != QLatin1Char('.') || !digitsAt(p + 20, int(size - 20)))
        return -1;
    return int(size - 20);
}

// Leading blanks aside, the text starts as "yyyy-MM-dd".
bool startsAsStoredDate(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return isStoredDate(text.constData() + start, text.size() - start);
}

QDateTime parseStoredDateTime(const QString &text)
{
    // The program's own form, local time without a zone, read straight from its digits.
    const QChar *p = text.constData();
    const int fraction = storedDateTimeFraction(p, text.size());
    if (fraction >= 0) {
        int ms = fraction > 0 ? numberAt(p + 20, fraction) : 0;
        for (int i = fraction; i < 3; ++i)
            ms *= 10;
        const QDate date(numberAt(p, 4), numberAt(p + 5, 2), numberAt(p + 8, 2));
        const QTime time(numberAt(p + 11, 2), numberAt(p + 14, 2), numberAt(p + 17, 2), ms);
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d\\d:?\\d\\d)$"));
    QString t = text.trimmed();
    t.replace(QLatin1Char(' '), QLatin1Char('T'));
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (dt.isValid() && zone.match(t).hasMatch())
        dt = dt.toLocalTime();
    return dt;
}

QDate parseStoredDate(const QString &text)
{
    const QChar *p = text.constData();
    if (text.size() == 10 && isStoredDate(p, 10))
        return QDate(numberAt(p, 4), numberAt(p + 5, 2), numberAt(p + 8, 2));
    return QDate::fromString(text.left(10), Qt::ISODate);
}

// While TZ is unset, the C library looks at the zone file again at every local moment it converts (to notice
// a change of the machine's zone), and Qt converts one for every date and time it makes: a list of a million
// moments paid a million file look-ups. Naming the same default zone once makes it read once.
void nameTheDefaultZone()
{
    static const bool named = [] {
        if (!qEnvironmentVariableIsSet("TZ")) {
            qputenv("TZ", ":/etc/localtime");
            tzset();
        }
        return true;
    }();
    Q_UNUSED(named);
}

// A text that starts as a stored date (readValue has looked): a date or a moment where its column is declared
// as one, or where a computed column has exactly the shape of one.
QVariant sqliteValue(sqlite3_stmt *stmt, int column, const QVariant &value)
{
    const QString &text = *static_cast<const QString *>(value.constData());
    DateKind kind = DateKind::None;
    const char *declared = stmt ? sqlite3_column_decltype(stmt, column) : nullptr;
    if (declared) {
        kind = kindOfDeclaredType(declared);
    } else {
        // A computed column (MAX(data), a CASE) has no declared type: its value is a date when it has the
        // exact shape this program stores dates in.
        if (text.size() == 10 && isStoredDate(text.constData(), 10))
            kind = DateKind::Date;
        else if (text.size() >= 19 && storedDateTimeFraction(text.constData(), text.size()) >= 0)
            kind = DateKind::DateTime;
    }
    switch (kind) {
    case DateKind::Date: {
        if (text.size() > 10) {
            const QDateTime dt = parseStoredDateTime(text);
            if (dt.isValid())
                return dt.date();
        }
        const QDate d = parseStoredDate(text);
        return d.isValid() ? QVariant(d) : value;
    }
    case DateKind::DateTime: {
        if (text.size() == 10) {
            const QDate d = parseStoredDate(text);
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
    beginUnitOfWork();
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

namespace {

// The session set-up of every connection opened, the first and every later one.
void prepareSession(QSqlDatabase &db, Engine engine)
{
    if (engine == Engine::SQLite) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        registerSqliteFunctions(db);
        return;
    }
    configurePostgres(db);
}

QSqlDatabase openConnection()
{
    nameTheDefaultZone();
    const ConnectionSpec target = ConnectionSpec::parse(state().connectionString);
    const bool added = !QSqlDatabase::contains(ConnectionName);
    QSqlDatabase db;
    if (!added) {
        db = QSqlDatabase::database(ConnectionName, false);
    } else if (target.engine == Engine::SQLite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
        db.setDatabaseName(target.dataSource);
        // Several workstations may share one file on a network folder: wait for a lock instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(LockWait.count()));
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
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;").arg(target.connectTimeout > 0 ? target.connectTimeout
                                                                                                  : DefaultConnectTimeout)
                             + KeepAliveOptions);
    }
    releaseCancel();
    state().inTransaction = false;
    const bool postgres = target.engine == Engine::PostgreSQL;
    // The driver runs statements of its own right after the server's start-up, in the same call: they wait
    // under the deadline as the program's do.
    if (postgres)
        Watchdog::instance().armOpening(db.driver(), state().deadline);
    const bool opened = db.open();
    const bool noAnswer = postgres && Watchdog::instance().disarm();
    if (!opened || noAnswer) {
        QSqlError failure = db.lastError();
        // The server's driver gives no code when no connection came about: the number shown is the one for that.
        if (postgres && failure.nativeErrorCode().trimmed().isEmpty())
            failure = QSqlError(failure.driverText(), failure.databaseText(), failure.type(), QStringLiteral("08001"));
        const AppError error = noAnswer ? lostAnswer(ErroDados::Causa::SemResposta, false) : toAppError(failure);
        db.close();
        if (added) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(ConnectionName);
        }
        const ErroDados::Causa causa = error.causa();
        if (postgres
            && (causa == ErroDados::Causa::SemResposta || causa == ErroDados::Causa::SemConexao
                || causa == ErroDados::Causa::ConexaoRecusada))
            giveUp(error);
        throw error;
    }
    try {
        prepareSession(db, target.engine);
    } catch (const AppError &) {
        // A session without its set-up would store every time off the workstation's clock.
        dropConnection();
        throw;
    }
    return db;
}

// The program's connection, ready for a statement of `kind` (none: the caller only asks for the connection).
// Sets `nothingToDo` for the ROLLBACK of a transaction whose connection is gone, which undid it already.
QSqlDatabase usableConnection(std::optional<Kind> kind, bool &nothingToDo)
{
    nothingToDo = false;
    if (!QSqlDatabase::contains(ConnectionName))
        return openConnection();
    QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
    const bool postgres = db.driverName() == QLatin1String("QPSQL");
    if (db.isOpen() && (!postgres || stillOpen(pgHandle(db))))
        return db;
    if (postgres && state().inTransaction && kind != Kind::Begin) {
        // The transaction went with its connection: what was meant to run inside it must not run on a new
        // connection outside it.
        if (kind == Kind::Rollback) {
            dropConnection();
            state().inTransaction = false;
            nothingToDo = true;
            return db;
        }
        if (kind == Kind::Commit) {
            dropConnection();
            state().inTransaction = false;
            throw lostAnswer(ErroDados::Causa::ConexaoPerdida, false);
        }
        if (kind)
            throw lostAnswer(ErroDados::Causa::ConexaoPerdida, false);
        return db;  // the statement that follows reports it
    }
    // Closed, or lost while idle: nothing of a unit of work was sent on it, so a new one takes its place.
    dropConnection();
    return openConnection();
}

} // namespace

void beginUnitOfWork()
{
    State &st = state();
    st.givenUp.reset();
    if (st.nextAction) {
        // Possibly called from its own filter: it goes once the event is through.
        st.nextAction->deleteLater();
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(st.nextAction);
        st.nextAction = nullptr;
    }
}

QSqlDatabase connection()
{
    if (state().givenUp)
        throw *state().givenUp;
    bool nothingToDo = false;
    return usableConnection(std::nullopt, nothingToDo);
}

void close()
{
    releaseCancel();
    state().inTransaction = false;
    if (!QSqlDatabase::contains(ConnectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
}

std::chrono::milliseconds answerDeadline()
{
    return state().deadline;
}

void setAnswerDeadline(std::chrono::milliseconds deadline)
{
    state().deadline = std::max(deadline, Milliseconds(200));
    if (!QSqlDatabase::contains(ConnectionName))
        return;
    QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
    if (!db.isOpen() || db.driverName() != QLatin1String("QPSQL"))
        return;
    try {
        run(QStringLiteral("SELECT set_config('statement_timeout', ?, false)"),
            {QString::number(serverStatementLimit(state().deadline).count())});
    } catch (const AppError &) {
        // The next connection gets it with the rest of its set-up.
        dropConnection();
    }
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
    const Kind kind = kindOf(sql);
    if (state().givenUp) {
        // The connection went with the failure, and its transaction with it: a ROLLBACK has nothing to undo.
        if (kind != Kind::Rollback)
            throw *state().givenUp;
        dropConnection();
        state().inTransaction = false;
        return QSqlQuery();
    }
    bool nothingToDo = false;
    QSqlDatabase db = usableConnection(kind, nothingToDo);
    if (nothingToDo)
        return QSqlQuery();
    const Engine eng = engine();
    PGconn *conn = pgHandle(db);
    const bool wasInTransaction = insideTransaction(conn);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool noAnswer = false;
    // A statement without values runs as it is.
    if (params.isEmpty()) {
        if (!execGuarded(q, conn, noAnswer, &sql))
            failed(q.lastError(), db.driver(), kind, wasInTransaction, noAnswer);
        noteTransaction(conn);
        return q;
    }
    if (eng == Engine::PostgreSQL) {
        QVariantList values;
        values.reserve(params.size());
        for (const QVariant &p : params)
            values << bindable(p, eng);
        const QString text = withValues(sql, values, db.driver());
        if (!execGuarded(q, conn, noAnswer, &text))
            failed(q.lastError(), db.driver(), kind, wasInTransaction, noAnswer);
        noteTransaction(conn);
        return q;
    }
    // SQLite prepares on the workstation itself: nothing there waits on a server.
    if (!q.prepare(sql))
        failed(q.lastError(), db.driver(), Kind::Read, wasInTransaction, false);
    for (const QVariant &p : params)
        q.addBindValue(bindable(p, eng));
    if (!execGuarded(q, conn, noAnswer))
        failed(q.lastError(), db.driver(), kind, wasInTransaction, noAnswer);
    noteTransaction(conn);
    return q;
}

namespace {

// The SQLite statement under a result of Qt's SQLite driver.
sqlite3_stmt *statementOf(const QSqlResult *result)
{
    const QVariant handle = result ? result->handle() : QVariant();
    return handle.isValid() ? *static_cast<sqlite3_stmt *const *>(handle.constData()) : nullptr;
}

// The statement under a forward-only SQLite query that stands on a row, or null. Qt's driver steps it once
// when the query runs and keeps that first row; every later row the program steps and reads itself.
sqlite3_stmt *sqliteStatement(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    if (!result || !query.isForwardOnly() || !query.isActive() || query.at() < 0)
        return nullptr;
    const QSqlDriver *driver = query.driver();
    if (!driver || driver->dbmsType() != QSqlDriver::SQLite)
        return nullptr;
    return statementOf(result);
}

// A value of the row the statement stands on, of the same type and value as Qt's driver gives: a whole number
// as a qlonglong, a fraction by the query's precision, bytes as a QByteArray, a text as a QString. A text is
// made from the bytes SQLite holds, instead of from the copy in UTF-16 that it would convert and allocate for
// each value: for a list of a million rows that conversion cost more than the rest of the read.
QVariant sqliteRead(const QSqlQuery &query, sqlite3_stmt *stmt, int column)
{
    if (column < 0 || column >= sqlite3_data_count(stmt))
        return QVariant();
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        switch (query.numericalPrecisionPolicy()) {
        case QSql::LowPrecisionInt32: return QVariant(sqlite3_column_int(stmt, column));
        case QSql::LowPrecisionInt64: return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
        default: return QVariant(sqlite3_column_double(stmt, column));
        }
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(stmt, column)));
    }
    default: break;
    }
    // As UTF-8 even where Qt's driver has asked for the first row's texts in UTF-16.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    const QString text = QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, column));
    if (!startsAsStoredDate(text))
        return text;
    return sqliteValue(stmt, column, QVariant(text));
}

// The next row of a SQLite query whose first row Qt's driver has given.
bool stepSqlite(QSqlQuery &query, sqlite3_stmt *stmt)
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    // Qt's driver words a failed row so; the error is taken before the statement is reset.
    const QSqlError error = rc == SQLITE_DONE
        ? QSqlError()
        : QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                    QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))), QSqlError::ConnectionError,
                    QString::number(rc));
    // Done with, as Qt's driver leaves a query past its last row: a later next() gives no row again instead
    // of stepping a statement that would start over.
    const QSqlDriver *driver = query.driver();
    query.finish();
    if (error.type() != QSqlError::NoError)
        failed(error, driver, Kind::Read, state().inTransaction, false);
    return false;
}

} // namespace

bool next(QSqlQuery &query)
{
    if (sqlite3_stmt *stmt = sqliteStatement(query))
        return stepSqlite(query, stmt);
    const QSqlDriver *driver = query.driver();
    // Rows may still be on their way from the server: the wait for them is bounded as a statement's is.
    PGconn *conn = driver && driver->dbmsType() == QSqlDriver::PostgreSQL ? pgHandle(driver) : nullptr;
    // A row already in the client's hands is taken without waiting: only a wait for the server is watched,
    // which spares a list of a million rows the watch's start and end on every one.
    if (conn && PQstatus(conn) == CONNECTION_OK && !PQisBusy(conn))
        conn = nullptr;
    bool noAnswer = false;
    bool more = false;
    {
        AnswerGuard guard(conn);
        more = query.next();
        noAnswer = guard.finish();
    }
    if (more && !noAnswer)
        return true;
    // Both drivers end the rows with false whether they are done or failed; only the error tells them apart.
    const QSqlError error = query.lastError();
    if (noAnswer || error.type() != QSqlError::NoError)
        failed(error, query.driver(), Kind::Read, state().inTransaction, noAnswer);
    return false;
}

QVariant readValue(const QSqlQuery &query, int column)
{
    if (sqlite3_stmt *stmt = sqliteStatement(query))
        return sqliteRead(query, stmt, column);
    QVariant value = query.value(column);
    if (value.isNull())
        return QVariant();
    // Only a text may be a stored date, and only on SQLite: every other value, the names and codes of a long
    // list among them, goes back as the driver gave it, without its driver looked up per cell.
    if (value.typeId() != QMetaType::QString || !startsAsStoredDate(*static_cast<const QString *>(value.constData())))
        return value;
    if (query.driver() && query.driver()->dbmsType() == QSqlDriver::SQLite)
        return sqliteValue(statementOf(query.result()), column, value);
    return value;
}

bool Rows::next()
{
    if (m_stmt) {
        if (stepSqlite(m_query, m_stmt))
            return true;
        m_stmt = nullptr;
        return false;
    }
    if (!Database::next(m_query))
        return false;
    // Stays the same for every later row: the query is stepped here alone.
    m_stmt = sqliteStatement(m_query);
    return true;
}

QVariant Rows::value(int column) const
{
    return m_stmt ? sqliteRead(m_query, m_stmt, column) : readValue(m_query, column);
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
