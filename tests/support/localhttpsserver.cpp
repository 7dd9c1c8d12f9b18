/*
 * Answers HTTPS requests with replies queued beforehand, on a thread of its own. start() creates a
 * worker object there and has it open the server; serve() then gathers a connection's bytes until
 * a request is complete, records it, takes a reply and closes the connection after writing. The
 * test's thread reaches the queue and the records only through methods that lock the mutex the
 * server's callbacks also lock. The server and its sockets are used and destroyed in the worker's
 * thread.
 */
#include "support/localhttpsserver.h"

#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QQueue>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

namespace talvora::test {

QByteArray LocalHttpsServer::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

struct LocalHttpsServer::Private
{
    QString certificatePem, keyPem, authorityPem;
    QThread thread;
    QObject *worker = nullptr;   // lives in `thread`; the server and its sockets are its children
    QSslServer *server = nullptr;
    // Written by listen() while start() waits for it, so url() can read it later without the
    // mutex.
    quint16 port = 0;

    // Guards the four members below, which both threads use.
    mutable QMutex mutex;
    QQueue<Reply> replies;
    QList<Request> requests;
    int handshakes = 0;
    QStringList errors;

    // An unreadable file gives empty bytes, which parse to no certificate or a null key, so
    // listen() returns false.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs in the server's thread.
    bool listen()
    {
        const QList<QSslCertificate> certificates = QSslCertificate::fromData(readFile(certificatePem));
        // QSslKey must be told the algorithm, so the file is tried as both kinds; the wrong one
        // comes out null.
        const QSslKey key(readFile(keyPem), QSsl::Ec, QSsl::Pem);
        const QSslKey rsaKey(readFile(keyPem), QSsl::Rsa, QSsl::Pem);
        const QList<QSslCertificate> authorities = QSslCertificate::fromData(readFile(authorityPem));
        if (certificates.isEmpty() || authorities.isEmpty() || (key.isNull() && rsaKey.isNull()))
            return false;
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(certificates.first());
        conf.setPrivateKey(key.isNull() ? rsaKey : key);
        // Makes the handshake fail for a client without an acceptable certificate. A server's
        // default mode asks for one but does not insist.
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        conf.setCaCertificates(authorities);
        server = new QSslServer(worker);
        server->setSslConfiguration(conf);
        // With worker as the context object, these callbacks run in the server's thread.
        QObject::connect(server, &QSslServer::startedEncryptionHandshake, worker, [this](QSslSocket *) {
            QMutexLocker lock(&mutex);
            ++handshakes;
        });
        QObject::connect(server, &QSslServer::sslErrors, worker, [this](QSslSocket *, const QList<QSslError> &list) {
            QMutexLocker lock(&mutex);
            for (const QSslError &e : list)
                errors << e.errorString();
        });
        QObject::connect(server, &QSslServer::errorOccurred, worker,
                         [this](QSslSocket *socket, QAbstractSocket::SocketError) {
                             QMutexLocker lock(&mutex);
                             errors << socket->errorString();
                         });
        QObject::connect(server, &QTcpServer::pendingConnectionAvailable, worker, [this]() {
            while (QTcpSocket *s = server->nextPendingConnection())
                serve(qobject_cast<QSslSocket *>(s));
        });
        // Port 0 lets the system choose a free one.
        if (!server->listen(QHostAddress::LocalHost, 0))
            return false;
        port = server->serverPort();
        return true;
    }

    void serve(QSslSocket *socket)
    {
        if (!socket)
            return;
        // A request may arrive in several pieces. The buffer is shared with the callback and so
        // outlives this call.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Parses from the start of the buffer on each arrival and returns without effect until the
        // request is whole.
        const auto read = [this, socket, buffer]() {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines.at(i).indexOf(':');
                if (colon < 0)
                    continue;
                const QByteArray name = lines.at(i).left(colon).trimmed();
                const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = value.toLongLong();
            }
            // The 4 is the blank line's "\r\n\r\n". With end at 100 and a Content-Length of 20,
            // nothing happens before 124 bytes are in.
            if (buffer->size() < end + 4 + length)
                return;
            request.body = buffer->mid(end + 4, length);
            // Emptied so that later bytes do not cause the same request to be answered again.
            buffer->clear();
            const QStringList names = socket->peerCertificate().subjectInfo(QSslCertificate::CommonName);
            request.peerCommonName = names.value(0);

            Reply reply{500, QByteArray()};
            {
                // Recording the request and taking its reply under one lock keeps both in the same
                // order across connections. The lock is released before anything is written.
                QMutexLocker lock(&mutex);
                requests.append(request);
                if (!replies.isEmpty())
                    reply = replies.dequeue();
            }
            // The request is already recorded and the queued reply used up; only the answer is
            // left out.
            if (reply.delayMs == Never)
                return;
            const QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status)
                                   + (reply.status == 200 ? " OK" : " Erro")
                                   + "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
                                   + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n"
                                   + reply.body;
            // Holds its own copy of the bytes, since a delayed answer runs after read has
            // returned.
            const auto answer = [socket, out]() {
                socket->write(out);
                // Closes only after the pending bytes have been written.
                socket->disconnectFromHost();
            };
            // The socket is the timer's context, so if the client leaves and the socket is
            // deleted, the late answer is dropped.
            if (reply.delayMs > 0)
                QTimer::singleShot(reply.delayMs, socket, answer);
            else
                answer();
        };
        QObject::connect(socket, &QSslSocket::readyRead, socket, read);
        // Bytes that came in before readyRead was connected would otherwise wait for a signal that
        // may not come again.
        read();
    }
};

// Only keeps the paths; the files are read in start().
LocalHttpsServer::LocalHttpsServer(const QString &certificatePem, const QString &keyPem,
                                   const QString &clientAuthorityPem)
    : d(std::make_unique<Private>())
{
    d->certificatePem = certificatePem;
    d->keyPem = keyPem;
    d->authorityPem = clientAuthorityPem;
}

LocalHttpsServer::~LocalHttpsServer()
{
    // Without start() there is no worker and nothing to stop. Otherwise the order matters: the
    // server goes first, in its own thread while the event loop still runs, then the thread ends,
    // and only then can the worker be deleted from here.
    if (d->worker) {
        QMetaObject::invokeMethod(
            d->worker, [this]() { qDeleteAll(d->worker->children()); }, Qt::BlockingQueuedConnection);
        d->thread.quit();
        d->thread.wait();
        delete d->worker;
    }
}

bool LocalHttpsServer::start()
{
    d->worker = new QObject;
    d->worker->moveToThread(&d->thread);
    d->thread.start();
    bool ok = false;
    // Blocks until listen() has finished, which makes the reference to the local ok valid and the
    // port known on return.
    QMetaObject::invokeMethod(
        d->worker, [this, &ok]() { ok = d->listen(); }, Qt::BlockingQueuedConnection);
    return ok;
}

QString LocalHttpsServer::refusingUrl(const QString &path)
{
    // A port just given by the system and closed again: nothing listens there now.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return QString();
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("https://localhost:%1%2").arg(port).arg(path);
}

QString LocalHttpsServer::url(const QString &path) const
{
    return QStringLiteral("https://localhost:%1%2").arg(d->port).arg(path);
}

void LocalHttpsServer::queueReply(const Reply &reply)
{
    QMutexLocker lock(&d->mutex);
    d->replies.enqueue(reply);
}

// Returns a copy, so the caller can go through it while the server records more.
QList<LocalHttpsServer::Request> LocalHttpsServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

int LocalHttpsServer::handshakesStarted() const
{
    QMutexLocker lock(&d->mutex);
    return d->handshakes;
}

QStringList LocalHttpsServer::handshakeErrors() const
{
    QMutexLocker lock(&d->mutex);
    return d->errors;
}

// The server keeps running on the same port, and a delayed reply already taken from the queue is
// still sent.
void LocalHttpsServer::reset()
{
    QMutexLocker lock(&d->mutex);
    d->replies.clear();
    d->requests.clear();
    d->handshakes = 0;
    d->errors.clear();
}

} // namespace talvora::test
