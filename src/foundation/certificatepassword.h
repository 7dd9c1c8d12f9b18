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
// `keyCreated`, when given, tells whether this call made the key file.
QString storeForm(const QString &password, bool *keyCreated = nullptr);

// True when `stored` is a password encrypted under a key that this workstation does not have: entering the
// password again here makes a new key file, which the other workstations then need.
bool sealedUnderMissingKey(const QString &stored);

struct ForTransmission
{
    enum class Status {
        Ok,        // `password` holds the plain password ("" when none was stored)
        AskAgain,    // an older reversible value that cannot be turned back here (no scrambler key)
        MissingKey,  // encrypted, and this workstation has no key file
        ForeignKey,  // encrypted, and the key file here does not open it: another workstation's key (or a
                     // damaged key file or value, which the encryption cannot tell apart)
    };
    Status status = Status::AskAgain;
    QString password;
    // Stored in the older reversible form: to be stored again encrypted once it has proved itself.
    bool reversible = false;

    bool ok() const { return status == Status::Ok; }
};

// The plain password of a stored value, for the transmission only. Values of older databases (without
// the encryption marker) are turned back with the installation's scrambler key. Never creates a key file.
ForTransmission passwordForTransmission(const QString &stored);

} // namespace talvora::CertificatePassword
