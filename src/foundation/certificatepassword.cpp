/*
 * Turns the certificate password into the text kept in the database and back again. Storing goes
 * through keptText, encodePassword and SecretBox::encrypt in that order; reading goes through
 * SecretBox::decrypt and decodePassword, so a marker byte written on one side must stay known to
 * the other. Both sides use the key file at keyFilePath(), which storeForm creates when needed and
 * the reading side never does. Storing reports trouble by throwing AppError, reading by a status.
 */
#include "foundation/certificatepassword.h"

#include "foundation/modencript.h"
#include "platform/apperror.h"
#include "platform/programfolder.h"
#include "platform/secretbox.h"

#include <QFileInfo>

#include <openssl/crypto.h>

namespace talvora::CertificatePassword {

namespace {

constexpr int ColumnWidth = 250;

// The first byte of the encrypted text says how the password's characters were written: one byte each
// in Windows-1252 (so eighty characters always fit the column), or UTF-8 for a password that the code
// page cannot write.
constexpr char FormatCp1252 = 1;
constexpr char FormatUtf8 = 2;

// Errors the old program would have raised for a file it could not use.
constexpr int PathFileAccessError = 75;

// Starts with one byte per character and begins again in UTF-8 at the first one the code page
// cannot write: "ab" gives the bytes 1, 97, 98, while "aΩ" gives 2 followed by the UTF-8 of the
// whole text.
QByteArray encodePassword(const QString &text)
{
    QByteArray out;
    // Room for the marker and every character, so that no append moves the buffer and leaves
    // password bytes behind in freed memory.
    out.reserve(text.size() + 1);
    out.append(FormatCp1252);
    for (const QChar c : text) {
        const int code = modEncript::codigoCp1252(c);
        // A '?' result means "cannot be written" only when the character itself is not a question
        // mark.
        if (code == '?' && c != QLatin1Char('?')) {
            OPENSSL_cleanse(out.data(), size_t(out.size()));
            QByteArray utf8 = text.toUtf8();
            utf8.prepend(FormatUtf8);
            return utf8;
        }
        out.append(char(code));
    }
    return out;
}

// False, with `*text` untouched, for empty input or an unknown marker.
bool decodePassword(const QByteArray &plain, QString *text)
{
    if (plain.isEmpty())
        return false;
    if (plain.at(0) == FormatUtf8) {
        *text = QString::fromUtf8(plain.constData() + 1, plain.size() - 1);
        return true;
    }
    if (plain.at(0) != FormatCp1252)
        return false;
    QString out;
    out.reserve(plain.size() - 1);
    // The cast keeps bytes above 127 positive where char is signed: 0xE9 is passed as 233, not
    // -23.
    for (qsizetype i = 1; i < plain.size(); ++i)
        out += modEncript::caractereCp1252(static_cast<unsigned char>(plain.at(i)));
    *text = out;
    return true;
}

// QByteArray::data() detaches a shared array, so this wipes the original bytes only while no other
// copy shares them.
void cleanse(QByteArray &a)
{
    if (!a.isEmpty())
        OPENSSL_cleanse(a.data(), size_t(a.size()));
}

} // namespace

QString keyFilePath()
{
    return ProgramFolder::file(QString::fromLatin1(KeyFile));
}

QString keptText(const QString &password)
{
    return modEncript::removeBrancos(modEncript::CompletaDireita(password, KeptCharacters, QLatin1Char(' ')));
}

QString storeForm(const QString &password, bool *keyCreated)
{
    if (keyCreated)
        *keyCreated = false;
    const QString kept = keptText(password);
    if (kept.isEmpty())
        return QString();

    // Asked before the next call, after which the file exists in either case.
    const bool existed = QFileInfo::exists(keyFilePath());
    const SecretBox::Key key = SecretBox::loadOrCreateKeyFile(keyFilePath());
    if (!key.ok()) {
        const QString why = key.status == SecretBox::Key::Status::Invalid
                                ? QStringLiteral("O arquivo de chave do certificado está danificado: %1")
                                : QStringLiteral("Não foi possível criar ou ler o arquivo de chave do certificado: %1");
        throw AppError(PathFileAccessError, why.arg(keyFilePath()));
    }
    if (keyCreated)
        *keyCreated = !existed;
    QByteArray plain = encodePassword(kept);
    const QString sealed = SecretBox::encrypt(key.bytes, plain);
    // Wiped before the checks below, since their throws would skip it.
    cleanse(plain);
    if (sealed.isEmpty())
        throw AppError(PathFileAccessError, QStringLiteral("Não foi possível proteger a senha do certificado."));
    if (sealed.size() > ColumnWidth)
        throw AppError(PathFileAccessError, QStringLiteral("A senha do certificado é longa demais para ser gravada."));
    return sealed;
}

ForTransmission passwordForTransmission(const QString &stored)
{
    ForTransmission result;
    if (modEncript::removeBrancos(stored).isEmpty()) {
        result.status = ForTransmission::Status::Ok;
        result.password = QStringLiteral("");
        return result;
    }

    if (!SecretBox::isSealed(stored)) {
        const QString plain = modEncript::Encripta(stored);
        if (!plain.isNull()) {
            result.status = ForTransmission::Status::Ok;
            result.password = plain;
            result.reversible = true;
        }
        return result;
    }

    // Loads without creating: a new key could not open this value and would hide that the key was
    // missing.
    const SecretBox::Key key = SecretBox::loadKeyFile(keyFilePath());
    if (!key.ok()) {
        result.status = key.status == SecretBox::Key::Status::Missing ? ForTransmission::Status::MissingKey
                                                                       : ForTransmission::Status::ForeignKey;
        return result;
    }
    SecretBox::Opened opened = SecretBox::decrypt(key.bytes, stored);
    QString text;
    if (opened.ok() && decodePassword(opened.plaintext, &text)) {
        result.status = ForTransmission::Status::Ok;
        result.password = text;
    } else {
        result.status = ForTransmission::Status::ForeignKey;
    }
    cleanse(opened.plaintext);
    return result;
}

// A damaged key file gives false here; only an absent one counts.
bool sealedUnderMissingKey(const QString &stored)
{
    return SecretBox::isSealed(stored) && SecretBox::loadKeyFile(keyFilePath()).status == SecretBox::Key::Status::Missing;
}

} // namespace talvora::CertificatePassword
