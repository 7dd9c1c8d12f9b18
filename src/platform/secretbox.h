#pragma once

#include <QByteArray>
#include <QString>

// Authenticated encryption of small secrets (AES-256-GCM) into a marked text that can be kept in a
// text column, and the key files that hold the keys:
//   "$aes256gcm$v1$" + base64(nonce (12 bytes) | ciphertext | tag (16 bytes))
// Every encryption takes a fresh random nonce; the marker is authenticated with the text, and the tag
// is checked before anything is given back.
namespace talvora::SecretBox {

inline constexpr const char *Marker = "$aes256gcm$";  // of every version
inline constexpr const char *Prefix = "$aes256gcm$v1$";  // of the version written here
inline constexpr int KeyBytes = 32;
inline constexpr int NonceBytes = 12;
inline constexpr int TagBytes = 16;

// Length of the marked text for a plaintext of `plainBytes` bytes.
int sealedLength(int plainBytes);

// True when `stored` carries the marker, of any version; anything else was not made here.
bool isSealed(const QString &stored);

// Encrypts `plaintext` under a KeyBytes-long key. Gives a null QString only when the key has the wrong
// size or the system cannot give random bytes.
QString encrypt(const QByteArray &key, const QByteArray &plaintext);

struct Opened
{
    enum class Status {
        Ok,
        NotSealed,  // no marker: not a value of this form
        Refused,    // wrong key, altered or damaged text, unknown version
    };
    Status status = Status::Refused;
    QByteArray plaintext;  // only with Ok

    bool ok() const { return status == Status::Ok; }
};
Opened decrypt(const QByteArray &key, const QString &stored);

struct Key
{
    enum class Status {
        Ok,
        Missing,     // no file
        Unreadable,  // cannot be read, or (when creating) cannot be written
        Invalid,     // not KeyBytes long: left as it is, never replaced
    };
    Status status = Status::Missing;
    QByteArray bytes;  // only with Ok

    bool ok() const { return status == Status::Ok; }
};

// Reads the key file at `path`; never creates it.
Key loadKeyFile(const QString &path);

// Reads the key file, creating it first when it does not exist: KeyBytes random bytes, readable and
// writable by the owner only, written under a random name beside it and linked into place, so a reader
// never sees a partial file and two programs creating it at once end with the same key.
Key loadOrCreateKeyFile(const QString &path);

} // namespace talvora::SecretBox
