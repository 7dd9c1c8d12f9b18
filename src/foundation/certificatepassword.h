#pragma once

#include <QString>

// The password of the clinic's digital certificate (Cadastro_Empresas.certificado_senha, 250 characters).
// It is stored encrypted under a key kept in the installation's file Data/certificado.key, never in the
// database and never in a backup archive; every workstation of a shared database needs the same key file.
// The plain password is given back only to the eSocial transmission, never to a window.
namespace talvora::CertificatePassword {

// The key file, relative to the program folder (backups leave it out).
inline constexpr const char *KeyFile = "Data/certificado.key";
QString keyFilePath();

// Characters of a password that are kept: after its leading blanks, the first eighty, trailing blanks
// removed. This is also what an older database kept.
inline constexpr int KeptCharacters = 80;
QString keptText(const QString &password);

// The value to store for a typed password: the encrypted form of keptText(password), at most 250
// characters, creating the key file on first need. A null QString when nothing is left to keep (an empty
// or blank password), which is stored as Null. Throws AppError when the key file cannot be created or
// read, or (only possible with characters outside Windows-1252) when the form would not fit the column.
QString storeForm(const QString &password);

struct ForTransmission
{
    enum class Status {
        Ok,        // `password` holds the plain password ("" when none was stored)
        AskAgain,  // it cannot be read here (missing or other key file, altered value, no scrambler key)
    };
    Status status = Status::AskAgain;
    QString password;

    bool ok() const { return status == Status::Ok; }
};

// The plain password of a stored value, for the transmission only. Values of older databases (without
// the encryption marker) are turned back with the installation's scrambler key. Never creates a key file.
ForTransmission passwordForTransmission(const QString &stored);

} // namespace talvora::CertificatePassword
