/*
 * Turns passwords into salted PBKDF2-HMAC-SHA256 texts and checks passwords against them. A stored
 * text is the prefix, then the iteration count, salt and hash separated by "$", the last two in
 * Base64. verify() takes count and salt from the text itself, so texts made with different counts
 * can all be checked.
 */
#include "platform/passwordhash.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace talvora::PasswordHash {

namespace {

constexpr int SaltBytes = 16;
// verify() demands exactly this length, so changing it makes every hash already stored fail.
constexpr int HashBytes = 32;

// Empty when OpenSSL reports failure; verify() notices by the size.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), HashBytes,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return QByteArray();
    return out;
}

} // namespace

QString hash(const QString &password, int iterations)
{
    // A fresh salt for each call gives the same password a different text each time.
    QByteArray salt(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes) != 1)
        qFatal("no random bytes for a password salt");
    const QByteArray derived = derive(password, salt, iterations);
    return QString::fromLatin1(Prefix) + QString::number(iterations) + QLatin1Char('$')
           + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(derived.toBase64());
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String(Prefix));
}

bool verify(const QString &password, const QString &stored)
{
    if (!isHash(stored))
        return false;
    const QStringList parts = stored.mid(int(qstrlen(Prefix))).split(QLatin1Char('$'));
    // Base64 has no "$", so a well-formed text splits into exactly three parts.
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    // The upper bound limits how long a damaged count can keep the check running.
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[2].toLatin1());
    if (salt.isEmpty() || expected.size() != HashBytes)
        return false;
    const QByteArray derived = derive(password, salt, iterations);
    // The size is tested first because the comparison reads HashBytes from both sides.
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return derived.size() == HashBytes && CRYPTO_memcmp(derived.constData(), expected.constData(), HashBytes) == 0;
}

} // namespace talvora::PasswordHash
