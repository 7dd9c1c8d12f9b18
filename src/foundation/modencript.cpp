/*
 * Scrambles text, or turns it back, by combining Windows-1252 codes with a key. Encripta() and
 * EncriptaSenha() differ only in width: both read the installation's key, pad the text, pass it
 * through CifraTexto() and trim the blanks. The same call works in both directions because the
 * combination is an exclusive or.
 */
#include "foundation/modencript.h"

#include "platform/installationsettings.h"

namespace talvora::modEncript {

namespace {

constexpr int Largura6 = 6;
constexpr int Largura80 = 80;

// Unicode of the Windows-1252 codes 0x80 to 0x9F; the five codes the page leaves undefined keep the
// control character of the same number, as Windows converts them.
constexpr char16_t Cp1252Alto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr char16_t Espaco = u' ';

// The padding is scrambled along with the text. When a stored value is turned back, it becomes
// blanks again and the final trim removes it.
QString cifraComChave(const QString &texto, int largura)
{
    const QString k = chave();
    if (k.isEmpty())
        return QString();
    return removeBrancos(CifraTexto(CompletaDireita(texto, qint16(largura), QChar(Espaco)), k));
}

} // namespace

int codigoCp1252(QChar c)
{
    const char16_t u = c.unicode();
    // In these ranges Windows-1252 and Unicode use the same numbers; only 0x80 to 0x9F needs the
    // table.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (Cp1252Alto[i] == u)
            return 0x80 + i;
    return '?';
}

QChar caractereCp1252(int codigo)
{
    if (codigo >= 0x80 && codigo <= 0x9F)
        return QChar(Cp1252Alto[codigo - 0x80]);
    return QChar(char16_t(codigo & 0xFF));
}

bool chaveValida(const QString &k)
{
    if (k.isEmpty())
        return false;
    for (const QChar c : k)
        if (c.unicode() < 32 || c.unicode() > 127)
            return false;
    return true;
}

QString chave()
{
    const QString k = InstallationSettings::value(QString::fromLatin1(ChaveSetting)).toString();
    // CifraTexto() accepts longer keys, but the installation's key must be exactly one character.
    return k.size() == 1 && chaveValida(k) ? k : QString();
}

QString removeBrancos(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio) == QChar(Espaco))
        ++inicio;
    while (fim > inicio && texto.at(fim - 1) == QChar(Espaco))
        --fim;
    return texto.mid(inicio, fim - inicio);
}

QString CompletaDireita(const QString &texto, qint16 largura, QChar preenchimento)
{
    // Empty but not null, because a null QString means "no valid key" in this module.
    if (largura <= 0)
        return QStringLiteral("");
    // Leading blanks go before the cut, so they take no room: "  abc" at width 6 becomes "abc" and
    // three blanks.
    qsizetype inicio = 0;
    while (inicio < texto.size() && texto.at(inicio) == QChar(Espaco))
        ++inicio;
    QString resultado = texto.mid(inicio, largura);
    if (resultado.size() < largura)
        resultado += QString(largura - resultado.size(), preenchimento);
    return resultado;
}

QString CifraTexto(const QString &texto, const QString &k)
{
    // A key character below 32 would let the correction loop below run for ever.
    if (!chaveValida(k))
        return QString();
    QString resultado = QStringLiteral("");
    resultado.reserve(texto.size());
    qsizetype posicao = 0;
    for (const QChar c : texto) {
        ++posicao;
        // A key shorter than the text starts over from its first character.
        if (posicao > k.size())
            posicao = 1;
        const int chaveCodigo = k.at(posicao - 1).unicode() | 128;
        int x = codigoCp1252(c) ^ chaveCodigo;
        // Codes 0 to 30 and 128 to 158 are never written: they are folded once more through the key.
        while (x < 31 || (x >= 128 && x <= 158)) {
            if (x < 31)
                x = (x + 128) ^ chaveCodigo;
            else
                x = (x - 128) ^ chaveCodigo;
        }
        resultado += caractereCp1252(x);
    }
    return resultado;
}

QString Encripta(const QString &texto)
{
    return cifraComChave(texto, Largura80);
}

QString EncriptaSenha(const QString &texto)
{
    return cifraComChave(texto, Largura6);
}

} // namespace talvora::modEncript
