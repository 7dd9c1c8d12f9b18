/*
 * Seals short byte strings with AES-256-GCM into marked base64 text, opens them again, and reads
 * or creates the key files that hold the 32-byte keys. Encryption and decryption share one context
 * setup and the same marker bytes as authenticated data, so text sealed on one side opens only if
 * key, nonce, marker and tag all agree on the other. The key functions keep a missing file apart
 * from an unreadable or wrong-sized one, because only a missing file may lead to a new key.
 * Nothing is kept between calls; failures come back as a null string, a status or false.
 */
#include "platform/secretbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace talvora::SecretBox {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Holds null when OpenSSL cannot allocate a context, so callers test it before the first cipher
// call.
CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

// data() detaches a shared array, so writing through this pointer leaves other copies unchanged.
unsigned char *bytes(QByteArray &a)
{
    return reinterpret_cast<unsigned char *>(a.data());
}

QByteArray marker()
{
    return QByteArray(Prefix);
}

// Each stage answers false on failure; the caller drops whatever was produced.
bool gcmInit(EVP_CIPHER_CTX *ctx, bool encrypting, const QByteArray &key, const QByteArray &nonce)
{
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce loaded, since the nonce is read at the length set before it.
    const EVP_CIPHER *cipher = EVP_aes_256_gcm();
    if (encrypting) {
        return EVP_EncryptInit_ex(ctx, cipher, nullptr, nullptr, nullptr) == 1
               && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) == 1
               && EVP_EncryptInit_ex(ctx, nullptr, nullptr, bytes(key), bytes(nonce)) == 1;
    }
    return EVP_DecryptInit_ex(ctx, cipher, nullptr, nullptr, nullptr) == 1
           && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) == 1
           && EVP_DecryptInit_ex(ctx, nullptr, nullptr, bytes(key), bytes(nonce)) == 1;
}

Key readKey(const QString &path)
{
    Key result;
    QFile file(path);
    // Tested apart from open(), because Missing is the one status that lets loadOrCreateKeyFile
    // write a key.
    if (!file.exists()) {
        result.status = Key::Status::Missing;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = Key::Status::Unreadable;
        return result;
    }
    // One byte more than a key is enough to tell a wrong file.
    QByteArray data = file.read(KeyBytes + 1);
    // A 40-byte file yields 33 bytes here and a 10-byte file yields 10; both are Invalid.
    if (data.size() != KeyBytes) {
        OPENSSL_cleanse(data.data(), size_t(data.size()));
        result.status = Key::Status::Invalid;
        return result;
    }
    result.status = Key::Status::Ok;
    result.bytes = data;
    return result;
}

// Writes a new key under a random private name in the key's folder and links it to `path`. Linking
// does not replace an existing file, so a key created meanwhile by another program wins and is kept.
bool createKey(const QString &path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;

    QByteArray key(KeyBytes, '\0');
    if (RAND_bytes(bytes(key), KeyBytes) != 1)
        return false;

    // QTemporaryFile creates its file exclusively, with a random name and owner-only permissions.
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    bool written = temp.open();
    if (written) {
        // flush() empties Qt's buffer before fsync() forces the data to disk, so the final name is
        // linked only to a completely written key.
        written = ::fchmod(temp.handle(), S_IRUSR | S_IWUSR) == 0 && temp.write(key) == KeyBytes && temp.flush()
                  && ::fsync(temp.handle()) == 0;
    }
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    if (!written)
        return false;

    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(info.absoluteFilePath());
    // On EEXIST the key made here is dropped and the call still succeeds; the caller then reads
    // the file that is in place.
    if (::link(from.constData(), to.constData()) == 0 || errno == EEXIST)
        return true;  // the temporary name is removed with its object

    // A file system without hard links: the key is written straight into a file created exclusively.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno == EEXIST;
    // The key buffer was wiped above, so the bytes are read back from the temporary file.
    QByteArray again;
    written = temp.seek(0);
    if (written) {
        again = temp.read(KeyBytes);
        written = again.size() == KeyBytes && ::write(fd, again.constData(), KeyBytes) == KeyBytes && ::fsync(fd) == 0;
    }
    OPENSSL_cleanse(again.data(), size_t(again.size()));
    ::close(fd);
    // A partial file left here would later read as Invalid, which is never replaced.
    if (!written)
        ::unlink(to.constData());
    return written;
}

} // namespace

int sealedLength(int plainBytes)
{
    // For 32 plain bytes: 12 + 32 + 16 = 60 raw bytes, 80 base64 characters, and 94 with the
    // 14-character prefix. The + 2 rounds up to whole groups of three, as base64 padding does.
    const int raw = NonceBytes + plainBytes + TagBytes;
    return int(qstrlen(Prefix)) + (raw + 2) / 3 * 4;
}

bool isSealed(const QString &stored)
{
    return stored.startsWith(QLatin1String(Marker));
}

QString encrypt(const QByteArray &key, const QByteArray &plaintext)
{
    if (key.size() != KeyBytes)
        return QString();
    QByteArray nonce(NonceBytes, '\0');
    if (RAND_bytes(bytes(nonce), NonceBytes) != 1)
        return QString();

    CipherContext ctx = newContext();
    const QByteArray aad = marker();
    // GCM adds no padding, so the ciphertext is exactly as long as the plaintext and the tag's
    // place is known beforehand.
    QByteArray out(NonceBytes + plaintext.size() + TagBytes, '\0');
    std::copy(nonce.cbegin(), nonce.cend(), out.begin());
    unsigned char *cipherText = bytes(out) + NonceBytes;
    int len = 0;
    int finalLen = 0;
    // A null output pointer feeds the marker in as authenticated data only. The next update
    // overwrites len, which then counts ciphertext alone.
    const bool ok = ctx && gcmInit(ctx.get(), true, key, nonce)
                    && EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) == 1
                    && EVP_EncryptUpdate(ctx.get(), cipherText, &len, bytes(plaintext), int(plaintext.size())) == 1
                    && EVP_EncryptFinal_ex(ctx.get(), cipherText + len, &finalLen) == 1
                    && len + finalLen == plaintext.size()
                    && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagBytes, cipherText + plaintext.size()) == 1;
    if (!ok)
        return QString();
    return QString::fromLatin1(marker() + out.toBase64());
}

Opened decrypt(const QByteArray &key, const QString &stored)
{
    Opened result;
    if (!isSealed(stored)) {
        result.status = Opened::Status::NotSealed;
        return result;
    }
    // Set before the checks, so every early return below reports Refused, including a marker with
    // another version.
    result.status = Opened::Status::Refused;
    if (key.size() != KeyBytes || !stored.startsWith(QLatin1String(Prefix)))
        return result;

    const QByteArray body = stored.mid(int(qstrlen(Prefix))).toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    // An empty plaintext still gives 28 bytes, nonce and tag; anything shorter cannot be split.
    if (!decoded || decoded.decoded.size() < NonceBytes + TagBytes)
        return result;
    const QByteArray &raw = decoded.decoded;
    const QByteArray nonce = raw.left(NonceBytes);
    const QByteArray cipherText = raw.mid(NonceBytes, raw.size() - NonceBytes - TagBytes);
    QByteArray tag = raw.right(TagBytes);
    const QByteArray aad = marker();

    CipherContext ctx = newContext();
    QByteArray plain(cipherText.size(), '\0');
    int len = 0;
    int finalLen = 0;
    // The tag must be set before the final call, which is where it is compared.
    const bool ok = ctx && gcmInit(ctx.get(), false, key, nonce)
                    && EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) == 1
                    && EVP_DecryptUpdate(ctx.get(), bytes(plain), &len, bytes(cipherText), int(cipherText.size())) == 1
                    && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagBytes, bytes(tag)) == 1
                    && EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + len, &finalLen) == 1;
    if (!ok) {
        // The update has already written unverified plaintext, so it is wiped when the tag does
        // not match.
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return result;
    }
    plain.truncate(len + finalLen);
    result.status = Opened::Status::Ok;
    result.plaintext = plain;
    return result;
}

Key loadKeyFile(const QString &path)
{
    return readKey(path);
}

Key loadOrCreateKeyFile(const QString &path)
{
    Key key = readKey(path);
    if (key.status != Key::Status::Missing)
        return key;
    if (!createKey(path)) {
        key.status = Key::Status::Unreadable;
        return key;
    }
    // Read again from disk, so the result is the key that ended up under this name, even if
    // another program's came first.
    return readKey(path);
}

} // namespace talvora::SecretBox
