// Exact money: made from stored doubles and typed text, added in integers, turned back into doubles, and shown
// in the Brazilian forms with and without parentheses for negatives.

#include "platform/brformat.h"
#include "platform/money.h"

#include "support/testmain.h"

#include <cmath>
#include <limits>

using namespace talvora;

// Qt Test keeps column values by their metatype; this lets sums_data have a column of lists.
Q_DECLARE_METATYPE(QList<double>)

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    // One unit is a ten-thousandth of a real, so 1234.56 is 12345600 units. A column of type
    // qint64 needs values of exactly that type, hence the casts.
    void fromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("units");
        QTest::newRow("zero") << 0.0 << qint64(0);
        QTest::newRow("negative zero") << -0.0 << qint64(0);
        QTest::newRow("a tenth") << 0.1 << qint64(1000);
        QTest::newRow("centavos") << 1234.56 << qint64(12345600);
        QTest::newRow("negative") << -25.5 << qint64(-255000);
        // The fifteen digits say 0.345, whatever the binary tail of the sum.
        QTest::newRow("drifted sum") << 0.34500000000000003 << qint64(3450);
        // Halves of a unit go to the even neighbour: 0.00005 is 0.5 unit and becomes 0, 0.00015 is
        // 1.5 units and becomes 2. Anything past the half goes up, as 0.51 unit does to 1, and
        // negative values mirror positive ones.
        QTest::newRow("half at the fifth decimal, even") << 0.00005 << qint64(0);
        QTest::newRow("half at the fifth decimal, odd") << 0.00015 << qint64(2);
        QTest::newRow("past half") << 0.000051 << qint64(1);
        QTest::newRow("negative half") << -0.00015 << qint64(-2);
        QTest::newRow("large") << 123456789012.34 << qint64(1234567890123400);
    }

    void fromDouble()
    {
        QFETCH(double, value);
        QFETCH(qint64, units);
        const std::optional<Money> m = Money::fromDouble(value);
        QVERIFY(m);
        QCOMPARE(m->units(), units);
    }

    // An empty optional is the answer for values without a 64-bit count of units. The count ends
    // near 9.22e18, that is about 9.22e14 reais, so -1e16 is already too large.
    void fromDoubleRefusesWhatDoesNotFit()
    {
        QVERIFY(!Money::fromDouble(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!Money::fromDouble(std::numeric_limits<double>::infinity()));
        QVERIFY(!Money::fromDouble(1e300));
        QVERIFY(!Money::fromDouble(-1e16));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("units");
        QTest::newRow("grouped") << "1.234,56" << true << qint64(12345600);
        QTest::newRow("plain") << "1234,56" << true << qint64(12345600);
        QTest::newRow("whole") << "12" << true << qint64(120000);
        QTest::newRow("negative") << "-3,5" << true << qint64(-35000);
        QTest::newRow("blanks around") << "  7,25 " << true << qint64(72500);
        QTest::newRow("comma first") << ",5" << true << qint64(5000);
        QTest::newRow("comma last") << "5," << true << qint64(50000);
        // Dots are dropped wherever they stand, with no check that they part groups of three:
        // "1.2.3" reads as 123 reais, 1230000 units.
        QTest::newRow("marks anywhere") << "1.2.3" << true << qint64(1230000);
        QTest::newRow("fifth decimal half, even") << "0,00005" << true << qint64(0);
        QTest::newRow("fifth decimal half, odd") << "0,00015" << true << qint64(2);
        // The digits after the fifth decimal still count: 0.50001 unit is more than half and goes
        // up to 1, where the exact half two rows above goes down to 0.
        QTest::newRow("fifth decimal half and more") << "0,000050001" << true << qint64(1);
        // Digits that a double could not keep apart are kept here.
        QTest::newRow("beyond a double") << "92233720368,5477" << true << qint64(922337203685477);
        // Times 10000 this is 9223372036854780000, just over the largest qint64,
        // 9223372036854775807. For the refused rows the units column is only filler; parse() does
        // not compare it.
        QTest::newRow("too large") << "922337203685478" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("only a sign") << "-" << false << qint64(0);
        QTest::newRow("two commas") << "1,2,3" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("sign inside") << "1-2" << false << qint64(0);
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, units);
        const std::optional<Money> m = Money::parse(text);
        // Compared before m is read, so that a text refused by mistake fails here and an empty
        // optional is not dereferenced below.
        QCOMPARE(bool(m), valid);
        if (valid)
            QCOMPARE(m->units(), units);
    }

    // Sums that drift in doubles come out exact, and the double written back is the nearest one.
    void sums_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tenths") << QList<double>{0.1, 0.2} << qint64(3000) << "0,30";
        QTest::newRow("ten times 0,10") << QList<double>(10, 0.1) << qint64(10000) << "1,00";
        QTest::newRow("hundreds of centavos") << QList<double>(1000, 0.01) << qint64(100000) << "10,00";
        QTest::newRow("back to zero") << QList<double>{1.1, 2.2, -3.3} << qint64(0) << "0,00";
        // The sum is 150 less 175,35, or -25,35, which the form with parentheses shows without a
        // minus sign.
        QTest::newRow("into the negative") << QList<double>{100, 50, -175.35} << qint64(-253500) << "(25,35)";
    }

    void sums()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(qint64, units);
        QFETCH(QString, shown);
        // A default Money has to be zero, as the sums start from it. The results of fromDouble are
        // dereferenced unchecked, so new rows may hold only amounts that it accepts.
        Money sum;
        for (double a : amounts)
            sum += *Money::fromDouble(a);
        QCOMPARE(sum.units(), units);
        QCOMPARE(BrFormat::amountParenthesized(sum), shown);
        QCOMPARE(sum.toDouble(), double(units) / 10000.0);
    }

    void checkedAddStopsAtTheEdge()
    {
        // One unit past either end of qint64 must give an empty optional and not wrap round to the
        // other sign. Adding -1 to the maximum shows that an operand at the edge is fine as long
        // as the result fits.
        const Money top = Money::fromUnits(std::numeric_limits<qint64>::max());
        QVERIFY(!top.checkedAdd(Money::fromUnits(1)));
        QCOMPARE(top.checkedAdd(Money::fromUnits(-1))->units(), std::numeric_limits<qint64>::max() - 1);
        QVERIFY(!Money::fromUnits(std::numeric_limits<qint64>::min()).checkedAdd(Money::fromUnits(-1)));
    }

    void toDouble_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<double>("value");
        QTest::newRow("centavos") << qint64(12345600) << 1234.56;
        QTest::newRow("a tenth") << qint64(1000) << 0.1;
        QTest::newRow("negative") << qint64(-3) << -0.0003;
        QTest::newRow("zero") << qint64(0) << 0.0;
    }

    void toDouble()
    {
        QFETCH(qint64, units);
        QFETCH(double, value);
        QCOMPARE(Money::fromUnits(units).toDouble(), value);  // the nearest double: exactly the literal
    }

    // "#,##0.00" and "#,##0.00;(#,##0.00)", rounded half to even from the fourth decimal.
    void formats_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("parenthesized");
        QTest::newRow("zero") << qint64(0) << "0,00" << "0,00";
        QTest::newRow("centavo") << qint64(100) << "0,01" << "0,01";
        QTest::newRow("thousands") << qint64(12345000) << "1.234,50" << "1.234,50";
        QTest::newRow("millions") << qint64(12345678900000) << "1.234.567.890,00" << "1.234.567.890,00";
        QTest::newRow("negative") << qint64(-12345000) << "-1.234,50" << "(1.234,50)";
        // Here the rounding is to centavos: 1250 units are 12.5 centavos and become 12, 1350 are
        // 13.5 and become 14, and 1251 are 12.51 and become 13.
        QTest::newRow("half, even down") << qint64(1250) << "0,12" << "0,12";
        QTest::newRow("half, odd up") << qint64(1350) << "0,14" << "0,14";
        QTest::newRow("past half") << qint64(1251) << "0,13" << "0,13";
        QTest::newRow("negative half") << qint64(-1350) << "-0,14" << "(0,14)";
        // 40 units are less than half a centavo. Once rounded to zero the amount loses its minus
        // sign and its parentheses.
        QTest::newRow("negative to nothing") << qint64(-40) << "0,00" << "0,00";
        // 999,9995 rounds to 1000,00, so the thousands dot can be placed only after the rounding
        // has carried.
        QTest::newRow("carry into thousands") << qint64(9999995) << "1.000,00" << "1.000,00";
        // The lowest qint64 has no positive counterpart in its own type, so a formatter that
        // merely negates it would overflow.
        QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << "-922.337.203.685.477,58"
                                << "(922.337.203.685.477,58)";
    }

    void formats()
    {
        QFETCH(qint64, units);
        QFETCH(QString, plain);
        QFETCH(QString, parenthesized);
        QCOMPARE(BrFormat::amount(Money::fromUnits(units)), plain);
        QCOMPARE(BrFormat::amountParenthesized(Money::fromUnits(units)), parenthesized);
    }

    // The double reading and the Money reading show a stored value alike.
    void sameAsTheDoubleForm()
    {
        // These values lie on or near half a centavo, where two ways of rounding would part. For
        // example 2.345 is 234.5 centavos, and 99999.995 carries into a new digit.
        for (double v : {0.125, 0.135, 2.345, -2.345, 1234.5, 0.005, 99999.995})
            QCOMPARE(BrFormat::amount(*Money::fromDouble(v)), BrFormat::amount(v));
    }
};

TALVORA_TEST_MAIN(TestMoney)
#include "tst_money.moc"
