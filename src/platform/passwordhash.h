#pragma once

#include <QString>

// Salted slow hashes of passwords, in a self-describing text:
// "$pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".
namespace talvora::PasswordHash {

constexpr const char *Prefix = "$pbkdf2-sha256$";
constexpr int DefaultIterations = 600000;

QString hash(const QString &password, int iterations = DefaultIterations);

// Constant-time comparison; false for anything that is not a hash of this form.
bool verify(const QString &password, const QString &stored);

// True when `stored` carries the prefix; anything else is a value of an older form.
bool isHash(const QString &stored);

// The widest text hash() produces with the default cost (for the column that keeps it).
constexpr int MaxLength = 128;

} // namespace talvora::PasswordHash
