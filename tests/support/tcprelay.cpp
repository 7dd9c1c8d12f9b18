/*
 * Passes bytes between TCP clients on the loopback address and a server's Unix socket, from one
 * background thread, until told to fall silent. The thread polls a wake-up pipe, the listener and
 * both ends of each connection; what a client sends goes through untilTrigger, which cuts it into
 * protocol messages while a trigger is set. The test's thread steers the loop through the atomic
 * silent flag and through the trigger, which a mutex guards. RelayedConnection points the
 * program's database connection at such a relay and sets its answer deadline.
 */
#include "support/tcprelay.h"

#include "platform/connectionstring.h"
#include "platform/database.h"
#include "support/testdb.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

namespace talvora::test {

namespace {

int connectUnix(const QString &path)
{
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    // A path that would fill the whole array is refused too, so that a terminating zero is left
    // after the copy.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

quint32 bigEndian(const char *p)
{
    // Plain char may be signed, and a byte from 0x80 up would then spread its sign over the higher
    // bits.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// Major version 3 in the upper sixteen bits, minor 0 in the lower: the bytes 00 03 00 00 give 3 *
// 65536 = 196608.
constexpr quint32 ProtocolVersion3 = 196608;

} // namespace

// One workstation connection: its TCP end and the server's end (-1 while silent), and what the workstation
// sent that is not yet a whole message.
struct TcpRelay::Pair
{
    int client = -1;
    int server = -1;
    bool startingUp = true;  // the start-up packets (and the requests for encryption before them) have no type
    QByteArray partial;
    int messages = 0;
};

TcpRelay::TcpRelay(const QString &unixSocket) : m_unixSocket(unixSocket)
{
    int wake[2];
    if (::pipe(wake) != 0)
        return;
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind picks a free one and getsockname reads it back. On a failure
    // m_port remains 0 and no thread starts.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    // Started last, since the loop reads the pipe and the listener without a lock.
    m_thread = std::thread([this] { relay(); });
}

TcpRelay::~TcpRelay()
{
    // The loop's poll has no timeout, so a byte in the pipe is what ends it. The descriptors are
    // closed only after the join, while nothing polls them any more.
    if (m_thread.joinable()) {
        const char stop = 's';
        [[maybe_unused]] const auto written = ::write(m_wakeWrite, &stop, 1);
        m_thread.join();
    }
    for (int fd : {m_listener, m_wakeRead, m_wakeWrite})
        if (fd >= 0)
            ::close(fd);
}

RelayedConnection::RelayedConnection(std::chrono::milliseconds deadline)
    : relay(TcpRelay::testServerSocket()), deadline(deadline)
{
    Database::setConnectionString(relay.connectionString());
    Database::setAnswerDeadline(deadline);
}

RelayedConnection::~RelayedConnection()
{
    Database::setAnswerDeadline(Database::DefaultAnswerDeadline);
}

QString TcpRelay::Message::text() const
{
    if (type == 'Q')
        return QString::fromUtf8(body.constData());
    if (type == 'P') {
        // The name ends at the first zero and the text at the next: "s1\0SELECT 1\0" gives "SELECT
        // 1". An unnamed statement starts with the zero itself.
        const qsizetype name = body.indexOf('\0');
        return name < 0 ? QString() : QString::fromUtf8(body.constData() + name + 1);
    }
    return QString();
}

TcpRelay::Trigger TcpRelay::firstOfANewConnection()
{
    return [](const Message &m) { return m.earlier == 0; };
}

TcpRelay::Trigger TcpRelay::nextAfter(const QString &words)
{
    // Held by pointer because std::function may copy the lambda and its captures are const when
    // called; the copies share this one flag. The message with the words sets it and still passes;
    // the one after it is picked.
    auto seen = std::make_shared<bool>(false);
    return [seen, words](const Message &m) {
        if (*seen)
            return true;
        *seen = m.text().contains(words, Qt::CaseInsensitive);
        return false;
    };
}

TcpRelay::Trigger TcpRelay::statement(const QString &words)
{
    return [words](const Message &m) { return m.type == 'C' || m.text().trimmed().startsWith(words, Qt::CaseInsensitive); };
}

void TcpRelay::silenceAt(Trigger trigger)
{
    std::lock_guard lock(m_triggerMutex);
    m_trigger = std::move(trigger);
}

void TcpRelay::resume()
{
    {
        // Cleared before the flag is lowered: untilTrigger raises the flag under this same lock,
        // so a trigger still pending can't silence the relay again after resume().
        std::lock_guard lock(m_triggerMutex);
        m_trigger = nullptr;
    }
    m_silent = false;
}

QString TcpRelay::connectionString() const
{
    const ConnectionSpec target = ConnectionSpec::parse(TestDb::connectionString(QStringLiteral("postgresql")));
    QString s = QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=%1;Database=%2").arg(m_port).arg(target.database);
    if (!target.user.isEmpty())
        s += QStringLiteral(";User ID=%1").arg(target.user);
    if (!target.password.isEmpty())
        s += QStringLiteral(";Password=%1").arg(target.password);
    return s;
}

QString TcpRelay::testServerSocket()
{
    const ConnectionSpec target = ConnectionSpec::parse(TestDb::connectionString(QStringLiteral("postgresql")));
    // The host is taken as the socket's folder: "/tmp" without a port gives "/tmp/.s.PGSQL.5432".
    return QStringLiteral("%1/.s.PGSQL.%2").arg(target.host).arg(target.port > 0 ? target.port : 5432);
}

// What of the workstation's bytes passes: whole messages only, up to the one the trigger picks, which makes the
// relay silent. Without a trigger everything passes as it came.
QByteArray TcpRelay::untilTrigger(Pair &p, const QByteArray &received)
{
    // Held while the trigger runs, so a trigger must not call silenceAt() or resume(): the mutex
    // is not recursive.
    std::lock_guard lock(m_triggerMutex);
    // The short way is open only with nothing held back; otherwise new bytes would overtake the
    // start of a message still waiting in `partial`.
    if (!m_trigger && p.partial.isEmpty() && !p.startingUp)
        return received;
    p.partial += received;
    QByteArray passing;
    for (;;) {
        const QByteArray &b = p.partial;
        if (p.startingUp) {
            // A start-up packet is a four-byte length, which counts itself, then a four-byte code.
            if (b.size() < 8)
                break;
            const qsizetype length = bigEndian(b.constData());
            if (b.size() < length)
                break;
            // A request for encryption carries another code, so the packet after it is again read
            // as one without a type.
            p.startingUp = bigEndian(b.constData() + 4) != ProtocolVersion3;
            passing += b.left(length);
            p.partial.remove(0, length);
            continue;
        }
        if (b.size() < 5)
            break;
        // The length counts itself but not the type byte: a 'Q' with "SELECT 1" and its zero says
        // 4 + 9 = 13, takes 14 bytes in all, and its body is the 9 bytes from offset 5.
        const qsizetype length = 1 + qsizetype(bigEndian(b.constData() + 1));
        if (b.size() < length)
            break;
        Message m;
        m.type = b.at(0);
        m.body = b.mid(5, length - 5);
        m.earlier = p.messages;
        // The password is neither counted nor shown to the trigger, so the first statement after
        // the log-in still has `earlier` 0.
        if (m.type != 'p')
            ++p.messages;
        if (m_trigger && m.type != 'p' && m_trigger(m)) {
            // A trigger fires once. The picked message and the bytes behind it are dropped, while
            // those already in `passing` still go out.
            m_trigger = nullptr;
            m_silent = true;
            p.partial.clear();
            break;
        }
        passing += b.left(length);
        p.partial.remove(0, length);
    }
    return passing;
}

void TcpRelay::relay()
{
    std::vector<Pair> pairs;
    const auto closePair = [](Pair &p) {
        for (int *fd : {&p.client, &p.server}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    };
    char buffer[16384];
    for (;;) {
        std::vector<pollfd> watched{{m_wakeRead, POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Pair &p : pairs) {
            watched.push_back({p.client, POLLIN, 0});
            // poll skips a negative descriptor and reports no events for it. The entry is kept all
            // the same, so that pair i stays at places 2 + 2i and 3 + 2i.
            watched.push_back({p.server, short(p.server >= 0 ? POLLIN : 0), 0});
        }
        if (::poll(watched.data(), nfds_t(watched.size()), -1) < 0)
            continue;
        if (watched[0].revents)
            break;
        // A pair accepted now has no place in `watched` yet: it is read from at the next turn.
        const size_t watchedPairs = pairs.size();
        if (watched[1].revents & POLLIN) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client >= 0) {
                Pair p;
                p.client = client;
                // A pair accepted in silence has no server end and never gets one: resume() does
                // not revive it, the client has to connect again.
                p.server = m_silent ? -1 : connectUnix(m_unixSocket);
                pairs.push_back(std::move(p));
            }
        }
        for (size_t i = 0; i < watchedPairs; ++i) {
            Pair &p = pairs[i];
            const pollfd &fromClient = watched[2 + 2 * i];
            const pollfd &fromServer = watched[3 + 2 * i];
            for (const auto &[from, to, events] :
                 {std::tuple{p.client, p.server, fromClient.revents}, std::tuple{p.server, p.client, fromServer.revents}}) {
                // The descriptors in the tuples are copies; once the first direction has closed
                // the pair, the test of p.client keeps the second from reading a closed one.
                if (from < 0 || !(events & (POLLIN | POLLHUP | POLLERR)) || p.client < 0)
                    continue;
                const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
                // An end of stream or an error on either side closes both, so each end learns that
                // the other has gone.
                if (n <= 0) {
                    closePair(p);
                    continue;
                }
                // Silent: taken and dropped, so that the other end still sees its bytes acknowledged.
                if (m_silent || to < 0)
                    continue;
                QByteArray passing(buffer, n);
                if (from == p.client)
                    passing = untilTrigger(p, passing);
                ssize_t sent = 0;
                // send may take only part of the bytes, so the rest is offered again.
                while (sent < passing.size()) {
                    const ssize_t w = ::send(to, passing.constData() + sent, size_t(passing.size() - sent), MSG_NOSIGNAL);
                    if (w <= 0)
                        break;
                    sent += w;
                }
            }
        }
        // Removed only after the loop, because removing a pair earlier would shift the others away
        // from their places in `watched`.
        std::erase_if(pairs, [](const Pair &p) { return p.client < 0; });
    }
    for (Pair &p : pairs)
        closePair(p);
}

} // namespace talvora::test
