/*
 * Tests the reversible text scrambler and its helpers. CompletaDireita() brings a text to a fixed
 * width, CifraTexto() XORs it with a key, and EncriptaSenha() and Encripta() combine the two for
 * widths of 6 and 80 with the key held in the installation settings. The same call scrambles and
 * turns back, so the round-trip tests simply apply it twice. All of it works on Windows-1252
 * codes, which the two code page functions translate to and from QChar.
 */
#include "foundation/modencript.h"
#include "platform/installationsettings.h"
#include "support/testmain.h"

using namespace talvora;
using namespace talvora::modEncript;

namespace {

// Writes the setting that EncriptaSenha(), Encripta() and chave() depend on; CifraTexto() gets its
// key as an argument instead.
void setKey(const QString &k)
{
    InstallationSettings::setValue(QString::fromLatin1(ChaveSetting), k);
}

// Codes the scrambler writes and so turns back unchanged.
bool accepted(int code)
{
    // The gaps are 0 to 30 and 128 to 158, the same span in the lower and the upper half of the
    // code page.
    return (code >= 31 && code <= 127) || (code >= 159 && code <= 255);
}

} // namespace

class TestModEncript : public QObject
{
    Q_OBJECT

private slots:
    // Set again for every data row, because some tests leave another key, or none, in the
    // settings.
    void init() { setKey(QStringLiteral("A")); }

    void completaDireita_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("largura");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("padded") << "ab" << 6 << "ab****";
        QTest::newRow("cut") << "abcdefgh" << 6 << "abcdef";
        // The order matters: cutting first would leave "   abc" and end as "abc***".
        QTest::newRow("leading blanks dropped before the cut") << "   abcdefgh" << 6 << "abcdef";
        QTest::newRow("trailing blanks kept") << "a  " << 6 << "a  ***";
        QTest::newRow("inner blanks kept") << " a b" << 4 << "a b*";
        QTest::newRow("empty") << "" << 3 << "***";
        QTest::newRow("only blanks") << "    " << 2 << "**";
        // Only the space character counts as a blank at the start; other white space is kept.
        QTest::newRow("a tab is not a blank") << "\tx" << 3 << "\tx*";
        QTest::newRow("zero width") << "abc" << 0 << "";
    }
    void completaDireita()
    {
        QFETCH(QString, texto);
        QFETCH(int, largura);
        QFETCH(QString, esperado);
        QCOMPARE(CompletaDireita(texto, qint16(largura), QLatin1Char('*')), esperado);
    }

    // Known values worked out by hand from the codes: with the key "A" every character is XORed with 193.
    void cifraTexto_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        // 193 is the key code 65 plus 128. For "a", 97 XOR 193 = 160, the no-break space, written
        // as an escape because it cannot be told from a blank on screen.
        QTest::newRow("lower case to the upper half") << "A" << "abc" << u"\u00A0£¢"_qs;
        QTest::newRow("blank") << "A" << " " << "á";
        QTest::newRow("accented to ASCII") << "A" << "ç" << "&";
        // 65 XOR 193 = 128 falls in a gap, so the key is applied once more: 128 XOR 65 = 193,
        // which is "Á". The next row is the same path backwards, through code 0.
        QTest::newRow("128..158 folded once more") << "A" << "A" << "Á";
        QTest::newRow("below 31 folded once more") << "A" << "Á" << "A";
        QTest::newRow("Windows-1252 code 159") << "A" << "^" << "Ÿ";
        QTest::newRow("euro sign, code 128") << "A" << "€" << "A";
        // The second character takes the second key letter: 97 XOR 194 = 163, "£", where "A" would
        // have given 160 again.
        QTest::newRow("key cycles") << "AB" << "aa" << u"\u00A0£"_qs;
        QTest::newRow("empty text") << "A" << "" << "";
    }
    void cifraTexto()
    {
        QFETCH(QString, chave);
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        const QString r = CifraTexto(texto, chave);
        QCOMPARE(r, esperado);
        // QCOMPARE treats a null and an empty QString as equal, so this has to be asked
        // separately. Null is kept for an unusable key; an empty text gives an empty result.
        QVERIFY(!r.isNull());
    }

    // For every key the installation may hold, the scrambler writes only accepted codes and is its own
    // inverse on them; the codes it never writes do not come back.
    void cifraTextoIsItsOwnInverseOnAcceptedCodes()
    {
        // These keys have bit 5 or 6 set, so XORing a gap code with one of them always moves it
        // out of the gap.
        for (int k = 32; k <= 127; ++k) {
            const QString chave = QString(QChar(char16_t(k)));
            for (int code = 0; code <= 255; ++code) {
                const QString c = QString(caractereCp1252(code));
                const QString once = CifraTexto(c, chave);
                QCOMPARE(once.size(), 1);
                QVERIFY2(accepted(codigoCp1252(once.at(0))), qPrintable(QStringLiteral("key %1 code %2").arg(k).arg(code)));
                const bool back = CifraTexto(once, chave) == c;
                // Checks both directions: accepted codes must come back, and the others must not.
                // With "A", code 1 becomes 192, which turns back into 64.
                QVERIFY2(back == accepted(code), qPrintable(QStringLiteral("key %1 code %2").arg(k).arg(code)));
            }
        }
    }

    void invalidKeysTurnNothingBack_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::newRow("empty") << "";
        QTest::newRow("control character") << "\x01";
        QTest::newRow("above 127") << "é";
        QTest::newRow("two characters") << "AB";
    }
    void invalidKeysTurnNothingBack()
    {
        QFETCH(QString, chave);
        setKey(chave);
        // Null, not merely empty, is how an unusable key is reported.
        QVERIFY(EncriptaSenha(QStringLiteral("abc")).isNull());
        QVERIFY(Encripta(QStringLiteral("abc")).isNull());
        QVERIFY(modEncript::chave().isEmpty());
        // A key of two characters is refused only as the installation's key; CifraTexto() itself
        // cycles through longer ones.
        if (chave.size() != 2)
            QVERIFY(CifraTexto(QStringLiteral("abc"), chave).isNull());
    }

    void unsetKeyTurnsNothingBack()
    {
        // An invalid QVariant stands for a setting without a value, as opposed to one holding an
        // unsuitable text.
        InstallationSettings::setValue(QString::fromLatin1(ChaveSetting), QVariant());
        QVERIFY(EncriptaSenha(QStringLiteral("abc")).isNull());
    }

    void storedForms_data()
    {
        QTest::addColumn<bool>("oitenta");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("armazenado");
        // The text is filled with blanks before it is scrambled, and a blank becomes "á" under
        // this key. Hence three of them after "abc", six for an empty password, and 3 + 77 = 80
        // for the certificate.
        QTest::newRow("operator password") << false << "abc" << u"\u00A0£¢ááá"_qs;
        QTest::newRow("empty operator password") << false << "" << "áááááá";
        QTest::newRow("certificate password") << true << "abc" << (u"\u00A0£¢"_qs + QString(77, u'á'));
        // "á" scrambles to a blank, which is lost at the start, so the stored form has five
        // characters instead of six.
        QTest::newRow("blank produced at the start is dropped") << false << "áb" << u"£áááá"_qs;
    }
    void storedForms()
    {
        QFETCH(bool, oitenta);
        QFETCH(QString, texto);
        QFETCH(QString, armazenado);
        QCOMPARE(oitenta ? Encripta(texto) : EncriptaSenha(texto), armazenado);
    }

    void roundTrips_data()
    {
        QTest::addColumn<bool>("oitenta");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("devolvido");
        QTest::newRow("plain") << false << "senha1" << "senha1";
        QTest::newRow("accents and symbols") << false << "ação!" << "ação!";
        QTest::newRow("Windows-1252 upper range") << false << "Ÿ^" << "Ÿ^";
        QTest::newRow("leading blanks lost") << false << "  abc" << "abc";
        QTest::newRow("trailing blanks lost") << false << "abc  " << "abc";
        QTest::newRow("inner blank kept") << false << "a b" << "a b";
        QTest::newRow("only six kept") << false << "abcdefgh" << "abcdef";
        QTest::newRow("empty") << false << "" << "";
        QTest::newRow("code 128 changes") << false << "x€" << "xÁ";
        QTest::newRow("control character changes") << false << "x\x01" << "x@";
        // The five stored characters "£áááá" are filled up with a blank at the end when turned
        // back. That blank becomes "á", and everything has moved one place to the left.
        QTest::newRow("blank produced at the start") << false << "áb" << "b    á";
        QTest::newRow("eighty kept") << true << QString(85, u'x') << QString(80, u'x');
        QTest::newRow("certificate password with accents") << true << "Clínica São José 2024" << "Clínica São José 2024";
        QTest::newRow("empty certificate password") << true << "" << "";
    }
    void roundTrips()
    {
        QFETCH(bool, oitenta);
        QFETCH(QString, texto);
        QFETCH(QString, devolvido);
        const QString armazenado = oitenta ? Encripta(texto) : EncriptaSenha(texto);
        // An upper limit rather than an exact width, because a dropped leading blank shortens the
        // stored form.
        QVERIFY(armazenado.size() <= (oitenta ? 80 : 6));
        QVERIFY(!armazenado.isEmpty());
        QCOMPARE(oitenta ? Encripta(armazenado) : EncriptaSenha(armazenado), devolvido);
    }

    void aValueTurnsBackOnlyWithItsKey()
    {
        const QString armazenado = EncriptaSenha(QStringLiteral("senha1"));
        // "z" lies within 32 to 127, so this is a wrong key and not an invalid one.
        setKey(QStringLiteral("z"));
        QVERIFY(EncriptaSenha(armazenado) != QStringLiteral("senha1"));
        setKey(QStringLiteral("A"));
        QCOMPARE(EncriptaSenha(armazenado), QStringLiteral("senha1"));
    }

    void codePageTable()
    {
        // Latin-1 would give the control characters U+0080..U+009F here.
        QCOMPARE(caractereCp1252(0x80), QChar(0x20AC));
        QCOMPARE(caractereCp1252(0x9F), QChar(0x0178));
        // Windows-1252 assigns no character to 0x81; mapping it to U+0081 lets all 256 codes
        // survive the round trip below.
        QCOMPARE(caractereCp1252(0x81), QChar(0x0081));
        QCOMPARE(codigoCp1252(QChar(0x2122)), 0x99);
        QCOMPARE(codigoCp1252(QChar(0x00E9)), 0xE9);
        // Code 0x80 belongs to the euro sign, so U+0080 has no code of its own and becomes "?",
        // like any character outside the page.
        QCOMPARE(codigoCp1252(QChar(0x0080)), int('?'));
        QCOMPARE(codigoCp1252(QChar(0x4E2D)), int('?'));
        for (int code = 0; code <= 255; ++code)
            QCOMPARE(codigoCp1252(caractereCp1252(code)), code);
    }
};

TALVORA_TEST_MAIN(TestModEncript)
#include "tst_modencript.moc"
