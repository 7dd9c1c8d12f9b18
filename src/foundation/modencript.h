#pragma once

#include <QChar>
#include <QString>

// The reversible character scrambler that older databases used for operator passwords and for the
// certificate password. New values are never stored with it (operator passwords are hashed, the
// certificate password is encrypted); it is kept so that values stored by older databases can still be
// read.
//
// Every character is handled by its Windows-1252 code. The one-character key (code 32 to 127) is a
// setting of the installation (Data/talvora.ini, "Senhas/chave"); it is empty until an older database
// with its key is brought in. Without a valid key nothing can be turned back: the functions that use the
// installation's key then answer a null QString, and callers treat that as "cannot be read".
namespace talvora::modEncript {

// Name of the installation setting that holds the key.
inline constexpr const char *ChaveSetting = "Senhas/chave";

// The text without its leading blanks, padded on the right with `preenchimento` and cut to `largura`.
QString CompletaDireita(const QString &texto, qint16 largura, QChar preenchimento);

// Scrambles (or turns back) `texto` with `chave`; the result has the length of the text. A key that is
// empty or holds a character whose code is not 32 to 127 gives a null QString.
QString CifraTexto(const QString &texto, const QString &chave);

// Certificate password: 80-character form, blanks removed at both ends. Null without a valid key.
QString Encripta(const QString &texto);
// Operator passwords: 6-character form, blanks removed at both ends. Null without a valid key.
QString EncriptaSenha(const QString &texto);

// The installation's key, or "" when it is unset or not a single character with a code from 32 to 127.
QString chave();
bool chaveValida(const QString &chave);

// Windows-1252 code of a character (63, "?", for one the code page cannot write) and back.
int codigoCp1252(QChar c);
QChar caractereCp1252(int codigo);

// Removes the blanks (only the space character) at both ends, as the scrambled forms are trimmed.
QString removeBrancos(const QString &texto);

} // namespace talvora::modEncript
