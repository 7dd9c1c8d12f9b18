#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace talvora::test {

// The network between a workstation and its PostgreSQL server, made on 127.0.0.1: a TCP relay to the test
// server's Unix socket. Silenced, it goes on accepting connections and taking every byte (its machine
// acknowledges them, as a hung server's does) and passes nothing either way; resumed, new connections pass
// again. Every connection it holds is closed when it goes.
//
// It may also go silent by itself at a chosen message of the workstation's (a statement, the driver's first
// query after a new connection's start-up, whatever follows a save): that message and everything after it
// are taken and dropped, and what came before passes whole.
class TcpRelay
{
public:
    // A message of the PostgreSQL protocol that a workstation sends after its connection's start-up.
    struct Message
    {
        char type = 0;       // 'Q' a statement, 'P' a statement prepared, 'C' a prepared one freed, 'X' the end
        QByteArray body;     // for 'Q' the statement's text; for 'P' the name, then the text
        int earlier = 0;     // the messages its connection sent before it (its password aside)
        QString text() const;  // the statement's text of a 'Q' or a 'P', else ""
    };
    using Trigger = std::function<bool(const Message &)>;
    // The driver's first statement on a connection made from now on, right after the server's start-up.
    static Trigger firstOfANewConnection();
    // The first message after the statement whose text contains `words`.
    static Trigger nextAfter(const QString &words);
    // A statement whose text starts with `words`, or the freeing of a prepared one ('C').
    static Trigger statement(const QString &words);

    // `unixSocket`: the server's socket file, "<folder>/.s.PGSQL.<port>".
    explicit TcpRelay(const QString &unixSocket);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    int port() const { return m_port; }
    void silence() { m_silent = true; }
    // Silent at the first message `trigger` picks; resume() passes everything again.
    void silenceAt(Trigger trigger);
    void resume();
    bool silent() const { return m_silent; }

    // The test database's PostgreSQL connection string, reaching the server through this relay.
    QString connectionString() const;
    // The Unix socket of the test server that TALVORA_TEST_PG names.
    static QString testServerSocket();

private:
    struct Pair;
    void relay();
    QByteArray untilTrigger(Pair &p, const QByteArray &received);

    QString m_unixSocket;
    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    int m_port = 0;
    std::atomic<bool> m_silent{false};
    std::mutex m_triggerMutex;
    Trigger m_trigger;
    std::thread m_thread;
};

// The program's connection through a relay that can go silent, with a short answer deadline, for as long as
// it lives.
class RelayedConnection
{
public:
    explicit RelayedConnection(std::chrono::milliseconds deadline = std::chrono::milliseconds(2000));
    ~RelayedConnection();
    RelayedConnection(const RelayedConnection &) = delete;
    RelayedConnection &operator=(const RelayedConnection &) = delete;

    // The most a wait on a silent server may last: the deadline, the grace after the cancel, and a margin.
    qint64 bound() const { return 2 * deadline.count() + 2000; }

    TcpRelay relay;
    std::chrono::milliseconds deadline;
};

} // namespace talvora::test
