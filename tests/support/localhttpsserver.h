#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace talvora::test {

// An HTTPS server on 127.0.0.1 for tests of the eSocial transmitter. It runs in a thread of its own, since
// the client blocks the test's thread, and demands a client certificate issued by the authority it is given.
// Each request takes the next queued reply (none queued: HTTP 500 with an empty body) and is recorded. A reply
// may come late, or never: the server then holds the connection open without a word.
class LocalHttpsServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0;  // before the reply is written; Never: not at all
    };
    static constexpr int Never = -1;
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QString peerCommonName;  // of the client certificate
        QByteArray header(const QByteArray &name) const;  // by name regardless of case; "" when absent
    };

    // PEM files: the server's certificate and key, and the authority that issues the accepted client certificates.
    LocalHttpsServer(const QString &certificatePem, const QString &keyPem, const QString &clientAuthorityPem);
    ~LocalHttpsServer();
    LocalHttpsServer(const LocalHttpsServer &) = delete;
    LocalHttpsServer &operator=(const LocalHttpsServer &) = delete;

    bool start();  // false when the files could not be read or no port could be opened
    QString url(const QString &path) const;  // https://localhost:<port><path>
    // An address of this machine where nothing listens: a connection to it is refused at once.
    static QString refusingUrl(const QString &path);

    void queueReply(const Reply &reply);
    QList<Request> requests() const;
    int handshakesStarted() const;  // connections that reached the TLS handshake
    QStringList handshakeErrors() const;
    void reset();  // forgets queued replies and everything recorded

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace talvora::test
