#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

namespace talvora::test {

// The certificates of the eSocial transmission tests, made at test start with the openssl command in a
// temporary folder of their own:
// - ca.pem/ca.key: the authority the local server trusts for clients and the client trusts for the server;
// - outra-ca.pem: another authority, trusted by nobody;
// - servidor.pem/servidor.key: the local server (localhost, 127.0.0.1); outro-host.pem: the same key for
//   another host name;
// - cliente.p12: the clinic's certificate (RSA 2048, issued by ca) with its key and the chain, under
//   `Senha`; cliente-legado.p12 the same in the legacy encryption of older tools; cliente.pem/cliente.key
//   the same certificate and key as PEM;
// - intruso.p12: the clinic's key with a certificate of outra-ca.
// makeOutOfDate() adds, issued by ca for the clinic's key under `Senha`:
// - vencido.p12: valid from 01/01/2020 to 01/01/2021 (noon UTC);
// - futuro.p12: valid from futureStart() on.
// The password reaches openssl through a file, never its command line.
class TestCertificates
{
public:
    static inline const QString Senha = QStringLiteral("S3nh@ do certificado!");

    bool make();  // false, with a warning naming the openssl call, when any step failed
    bool makeOutOfDate();  // after make()
    // Ten days from today, at noon UTC: when futuro.p12 becomes valid.
    static QDateTime futureStart();
    bool isValid() const { return m_dir.isValid(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    bool writeFile(const QString &name, const QByteArray &bytes) const;
    // `xmlsec1 --verify --trusted-pem ca.pem` of the document, written to `name`: "" when the signature holds,
    // else what xmlsec1 said.
    QString xmlsecVerify(const QByteArray &signedDocument, const QString &name) const;

private:
    bool openssl(const QStringList &arguments) const;
    bool authority(const QString &name, const QString &commonName) const;
    bool issue(const QString &ca, const QString &key, const QString &out, const QString &subject,
               const QByteArray &extensions) const;

    QTemporaryDir m_dir;
};

} // namespace talvora::test
