/*
 * Makes keys, certificates and PKCS#12 files by running openssl as a child process in one
 * temporary folder, and has xmlsec1 check signed documents against the authority made there. The
 * steps hand their results on as files, so their order matters: the authorities come before what
 * they issue, and make() before makeOutOfDate(), which reuses the authority, the client's request,
 * its extensions and the password file. The steps are chained so that the first failure ends the
 * run with false.
 */
#include "support/testcertificates.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace talvora::test {


bool TestCertificates::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString TestCertificates::xmlsecVerify(const QByteArray &signedDocument, const QString &name) const
{
    if (!writeFile(name, signedDocument))
        return QStringLiteral("not written");
    QProcess p;
    // Full paths, since this process is not given the temporary folder as its working directory.
    p.start(QStringLiteral("xmlsec1"), {"--verify", "--trusted-pem", file(QStringLiteral("ca.pem")), file(name)});
    // False also when the program could not be started, for instance because it is not installed;
    // the limit is one minute.
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmlsec1 did not finish");
    // The exit code means something only after a normal exit, so a crash is not taken for a good
    // signature.
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return QString();
    const QString said = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // An empty string means success to the caller, so a silent refusal needs words of its own.
    return said.isEmpty() ? QStringLiteral("xmlsec1 refused the signature") : said;
}

bool TestCertificates::openssl(const QStringList &arguments) const
{
    QProcess p;
    // Lets the callers name their files without a path, as in "ca.pem", and keeps what openssl
    // writes inside the temporary folder.
    p.setWorkingDirectory(m_dir.path());
    p.start(QStringLiteral("openssl"), arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("openssl %s: %s", qPrintable(arguments.join(' ')), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// An authority: its key and self-signed certificate.
bool TestCertificates::authority(const QString &name, const QString &commonName) const
{
    // CA:TRUE and keyCertSign are what let a verifier accept this certificate as an issuer. Two
    // days are enough for files made anew by each run.
    return openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", name + ".key"})
           && openssl({"req", "-x509", "-new", "-key", name + ".key", "-sha256", "-days", "2", "-subj",
                       "/CN=" + commonName, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                       "keyUsage=critical,keyCertSign,cRLSign", "-out", name + ".pem"});
}

// A certificate that the authority `ca` issues for the key `key`.
bool TestCertificates::issue(const QString &ca, const QString &key, const QString &out, const QString &subject,
                             const QByteArray &extensions) const
{
    // The extensions go in a file of their own because the request is made without them. The .ext
    // and .csr files stay in the folder, and makeOutOfDate() reads those of "cliente".
    return writeFile(out + ".ext", extensions)
           && openssl({"req", "-new", "-key", key, "-subj", subject, "-out", out + ".csr"})
           && openssl({"x509", "-req", "-in", out + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                       "-CAcreateserial", "-days", "2", "-sha256", "-extfile", out + ".ext", "-out", out + ".pem"});
}

bool TestCertificates::make()
{
    // openssl takes the password from the first line of this file, without its line end.
    if (!m_dir.isValid() || !writeFile(QStringLiteral("senha.txt"), Senha.toUtf8() + '\n'))
        return false;
    if (!authority(QStringLiteral("ca"), QStringLiteral("AC Teste Talvora"))
        || !authority(QStringLiteral("outra-ca"), QStringLiteral("Outra AC")))
        return false;
    // Both server certificates stand on the same key and authority and differ only in their names,
    // so a client that refuses "outro-host" does so for the host name.
    if (!openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", "servidor.key"})
        || !issue("ca", "servidor.key", "servidor", "/CN=localhost",
                  "subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n")
        || !issue("ca", "servidor.key", "outro-host", "/CN=outro.exemplo",
                  "subjectAltName=DNS:outro.exemplo\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n"))
        return false;
    // Shared by both client certificates: "intruso" has the same key and uses as "cliente", and
    // only its issuer and subject set it apart.
    const QByteArray clientExtensions =
        "extendedKeyUsage=clientAuth\nkeyUsage=critical,digitalSignature,keyEncipherment\nbasicConstraints=CA:FALSE\n";
    if (!openssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", "cliente.key"})
        || !issue("ca", "cliente.key", "cliente", "/CN=CLINICA TESTE:12345678000195", clientExtensions)
        || !issue("outra-ca", "cliente.key", "intruso", "/CN=INTRUSO:98765432000198", clientExtensions))
        return false;
    // The files hold the chain too, as the clinics' certificates do.
    return openssl({"pkcs12", "-export", "-inkey", "cliente.key", "-in", "cliente.pem", "-certfile", "ca.pem",
                    "-passout", "file:senha.txt", "-out", "cliente.p12"})
           && openssl({"pkcs12", "-export", "-legacy", "-inkey", "cliente.key", "-in", "cliente.pem", "-certfile",
                       "ca.pem", "-passout", "file:senha.txt", "-out", "cliente-legado.p12"})
           && openssl({"pkcs12", "-export", "-inkey", "cliente.key", "-in", "intruso.pem", "-passout",
                       "file:senha.txt", "-out", "intruso.p12"});
}

QDateTime TestCertificates::futureStart()
{
    // Noon makes the result the same at any hour of a UTC day: on 3 March it is 13 March, 12:00
    // UTC. Calls on either side of midnight UTC differ by a day.
    return QDateTime(QDateTime::currentDateTimeUtc().date().addDays(10), QTime(12, 0), Qt::UTC);
}

// Both certificates come from the one request of "cliente" and so have the same subject; with
// unique_subject = no the authority's index accepts the second beside the first.
bool TestCertificates::makeOutOfDate()
{
    // Only the authority's own command sets both dates of a certificate.
    const QByteArray config = "[ca]\ndefault_ca = atual\n[atual]\ndir = .\ndatabase = index.txt\n"
                              "new_certs_dir = .\nserial = serial.txt\ncertificate = ca.pem\nprivate_key = ca.key\n"
                              "default_md = sha256\npolicy = qualquer\nunique_subject = no\n"
                              "[qualquer]\ncommonName = supplied\n";
    const auto emitir = [this](const QString &nome, const QString &de, const QString &ate) {
        // With -batch openssl asks for no confirmation, which nobody would be there to give.
        return openssl({"ca", "-batch", "-config", "ca.cnf", "-in", "cliente.csr", "-startdate", de, "-enddate", ate,
                        "-extfile", "cliente.ext", "-notext", "-out", nome + ".pem"})
               && openssl({"pkcs12", "-export", "-inkey", "cliente.key", "-in", nome + ".pem", "-passout",
                           "file:senha.txt", "-out", nome + ".p12"});
    };
    // Read once, so that the start and the end, 400 days later, are counted from the same moment.
    const QDateTime inicio = futureStart();
    // The quotes keep the Z as a plain letter: 13 March 2030 at noon becomes 20300313120000Z. The
    // value is already in UTC, so the letter is true.
    const QString formato = QStringLiteral("yyyyMMddHHmmss'Z'");
    // The ca command needs its index and serial files to exist beforehand: the index starts empty,
    // and the serial is the hexadecimal number of the first certificate.
    return writeFile(QStringLiteral("ca.cnf"), config) && writeFile(QStringLiteral("index.txt"), QByteArray())
           && writeFile(QStringLiteral("serial.txt"), "1000\n")
           && emitir(QStringLiteral("vencido"), QStringLiteral("20200101120000Z"), QStringLiteral("20210101120000Z"))
           && emitir(QStringLiteral("futuro"), inicio.toString(formato), inicio.addDays(400).toString(formato));
}

} // namespace talvora::test
