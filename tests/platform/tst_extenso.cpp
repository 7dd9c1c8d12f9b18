/*
 * Checks how amounts typed the Brazilian way, with dots between thousands and a comma before the
 * cents, are spelled out in Portuguese. One table pairs an amount with its exact words, the other
 * pairs unacceptable text with the number that the thrown AppError must carry. Qt Test runs
 * words() and rejected() once for each row of the table named after them with _data added, and the
 * column names there must match the names fetched.
 */
#include "platform/apperror.h"
#include "platform/extenso.h"

#include <QtTest>

using namespace talvora;

class TstExtenso : public QObject
{
    Q_OBJECT

private slots:
    void words_data();
    void words();
    void rejected_data();
    void rejected();
};

void TstExtenso::words_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");

    // Units, teens, tens and hundreds
    QTest::newRow("0") << "0" << "zero reais";
    QTest::newRow("1") << "1" << "um real";
    QTest::newRow("2") << "2" << "dois reais";
    QTest::newRow("14") << "14" << "quatorze reais";
    QTest::newRow("16") << "16" << "dezesseis reais";
    QTest::newRow("17") << "17" << "dezessete reais";
    QTest::newRow("19") << "19" << "dezenove reais";
    QTest::newRow("100") << "100" << "cem reais";
    QTest::newRow("101") << "101" << "cento e um reais";
    QTest::newRow("199") << "199" << "cento e noventa e nove reais";
    QTest::newRow("200") << "200" << "duzentos reais";
    QTest::newRow("300") << "300" << "trezentos reais";
    QTest::newRow("400") << "400" << "quatrocentos reais";
    QTest::newRow("500") << "500" << "quinhentos reais";
    QTest::newRow("600") << "600" << "seiscentos reais";
    QTest::newRow("700") << "700" << "setecentos reais";
    QTest::newRow("800") << "800" << "oitocentos reais";
    QTest::newRow("900") << "900" << "novecentos reais";
    QTest::newRow("999") << "999" << "novecentos e noventa e nove reais";

    // Joining the groups
    QTest::newRow("1000") << "1000" << "mil reais";
    // An "e" stands before the last group when it is below 100 or a whole number of hundreds: 1050
    // gives "mil e cinquenta" and 2500 "dois mil e quinhentos", but 1101 gives "mil cento e um".
    // The last group is the last one that is not zero, so 1.200.000 takes the "e" before "duzentos
    // mil" and 1.250.000 does not.
    QTest::newRow("1050") << "1050" << "mil e cinquenta reais";
    QTest::newRow("1100") << "1100" << "mil e cem reais";
    QTest::newRow("1101") << "1101" << "mil cento e um reais";
    QTest::newRow("2500") << "2500" << "dois mil e quinhentos reais";
    QTest::newRow("21345") << "21345" << "vinte e um mil trezentos e quarenta e cinco reais";
    QTest::newRow("1.200.000") << "1.200.000" << "um milhão e duzentos mil reais";
    QTest::newRow("1.250.000") << "1.250.000" << "um milhão duzentos e cinquenta mil reais";
    QTest::newRow("1.000.001") << "1.000.001" << "um milhão e um reais";
    QTest::newRow("101.000") << "101.000" << "cento e um mil reais";

    // Whole millions and above take "de reais"
    QTest::newRow("1.000.000") << "1.000.000" << "um milhão de reais";
    QTest::newRow("2.000.000") << "2.000.000" << "dois milhões de reais";
    QTest::newRow("1.000.000.000") << "1.000.000.000" << "um bilhão de reais";
    QTest::newRow("1.000.000.000.000") << "1.000.000.000.000" << "um trilhão de reais";
    QTest::newRow("largest") << "999.999.999.999.999"
                             << "novecentos e noventa e nove trilhões novecentos e noventa e nove bilhões "
                                "novecentos e noventa e nove milhões novecentos e noventa e nove mil "
                                "novecentos e noventa e nove reais";

    // Cents
    QTest::newRow("0,01") << "0,01" << "um centavo";
    QTest::newRow("0,50") << "0,50" << "cinquenta centavos";
    QTest::newRow("1,01") << "1,01" << "um real e um centavo";
    QTest::newRow("10,50") << "10,50" << "dez reais e cinquenta centavos";
    QTest::newRow("1.234,56") << "1.234,56" << "mil duzentos e trinta e quatro reais e cinquenta e seis centavos";
    // The whole part alone decides on "de reais"; cents after it do not take the "de" away.
    QTest::newRow("1.000.000,50") << "1.000.000,50" << "um milhão de reais e cinquenta centavos";
    // Halves go to the even cent: 12,5 cents become 12 and 13,5 become 14. In 1,995 the 199,5
    // cents become 200, so reais and cents can be split only after rounding.
    QTest::newRow("half cent to even, down") << "0,125" << "doze centavos";
    QTest::newRow("half cent to even, up") << "0,135" << "quatorze centavos";
    QTest::newRow("cents carry into reais") << "1,995" << "dois reais";

    // Sign
    QTest::newRow("negative") << "-2,5" << "menos dois reais e cinquenta centavos";
    // The sign is judged after rounding: -0,004 has no cents left, so no "menos" is printed.
    QTest::newRow("negative rounding to zero") << "-0,004" << "zero reais";
}

void TstExtenso::words()
{
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    QCOMPARE(amountInWords(amount), expected);
}

void TstExtenso::rejected_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("error");

    QTest::newRow("empty") << "" << 13;
    QTest::newRow("letters") << "dez" << 13;
    QTest::newRow("two commas") << "1,2,3" << 13;
    QTest::newRow("only a sign") << "-" << 13;
    QTest::newRow("one quadrillion") << "1.000.000.000.000.000" << 6;
    QTest::newRow("negative quadrillion") << "-1.000.000.000.000.000" << 6;
    // words_data accepts 999.999.999.999.999; with ,9 added the amount must fail just as a
    // quadrillion does.
    QTest::newRow("rounds up to a quadrillion") << "999.999.999.999.999,9" << 6;
    // Four hundred nines exceed even the range of a double, about 1.8e308, and must still end in
    // an AppError.
    QTest::newRow("too many digits for a number") << QString(400, u'9') << 6;
}

void TstExtenso::rejected()
{
    QFETCH(QString, amount);
    QFETCH(int, error);
    try {
        const QString words = amountInWords(amount);
        // Reached only when nothing was thrown; the words go into the message to show what the bad
        // text was taken for.
        QFAIL(qPrintable(QStringLiteral("no error; got \"%1\"").arg(words)));
    } catch (const AppError &e) {
        QCOMPARE(e.number(), error);
    }
}

QTEST_APPLESS_MAIN(TstExtenso)
#include "tst_extenso.moc"
