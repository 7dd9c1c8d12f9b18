#pragma once

#include <QString>

#include <atomic>
#include <thread>

namespace talvora::test {

// The network between a workstation and its PostgreSQL server, made on 127.0.0.1: a TCP relay to the test
// server's Unix socket. Silenced, it goes on accepting connections and taking every byte (its machine
// acknowledges them, as a hung server's does) and passes nothing either way; resumed, new connections pass
// again. Every connection it holds is closed when it goes.
class TcpRelay
{
public:
    // `unixSocket`: the server's socket file, "<folder>/.s.PGSQL.<port>".
    explicit TcpRelay(const QString &unixSocket);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    int port() const { return m_port; }
    void silence() { m_silent = true; }
    void resume() { m_silent = false; }

    // The test database's PostgreSQL connection string, reaching the server through this relay.
    QString connectionString() const;
    // The Unix socket of the test server that TALVORA_TEST_PG names.
    static QString testServerSocket();

private:
    void relay();

    QString m_unixSocket;
    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    int m_port = 0;
    std::atomic<bool> m_silent{false};
    std::thread m_thread;
};

} // namespace talvora::test
