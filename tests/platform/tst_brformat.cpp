/*
 * Checks the Brazilian text that BrFormat writes and reads: dots between thousands, a comma before
 * the decimals, the day before the month. Nearly all checks are tables: Qt Test runs the slot
 * ending in _data first, then calls its partner once for each row, where QFETCH picks up the
 * values by column name. The dates, times and month names that need no table are compared in
 * place. The class keeps no state, so a row can run alone and in any order.
 */
#include "platform/brformat.h"
#include "platform/money.h"

#include <QtTest>

#include <optional>

using namespace talvora;

// Qt Test finds the private slots through the meta-object, hence Q_OBJECT and the moc include at
// the end. A table is tied to its test by name only: rename one without the other and QFETCH has
// no data to fetch.
class TstBrFormat : public QObject
{
    Q_OBJECT

private slots:
    void amount_data();
    void amount();
    void amountShortestOfMoney_data();
    void amountShortestOfMoney();
    void number_data();
    void number();
    void parseAmount_data();
    void parseAmount();
    void parseDate_data();
    void parseDate();
    void roundHalfEven_data();
    void roundHalfEven();
    void dateAndTime();
    void storedDateTime_data();
    void storedDateTime();
    void formatNumber_data();
    void formatNumber();
    void formatDate_data();
    void formatDate();
    void monthNames();
};

void TstBrFormat::amount_data()
{
    // The column type must be exactly the type streamed into the rows. Writing 0 instead of 0.0
    // would put an int in a double column and stop the run; string literals are the exception and
    // become QString.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0.0 << "0,00";
    QTest::newRow("negative zero") << -0.0 << "0,00";
    QTest::newRow("cents only") << 0.5 << "0,50";
    QTest::newRow("below a thousand") << 999.99 << "999,99";
    QTest::newRow("thousands") << 1234.5 << "1.234,50";
    QTest::newRow("millions") << 1234567.891 << "1.234.567,89";
    QTest::newRow("exact million") << 1e6 << "1.000.000,00";
    QTest::newRow("negative") << -1234.56 << "-1.234,56";
    QTest::newRow("negative cents") << -0.5 << "-0,50";
    // The sign belongs to the rounded value: -0.004 rounds to zero cents, so no minus may remain,
    // while -0.5 above keeps its own.
    QTest::newRow("negative rounding to zero") << -0.004 << "0,00";
    // A tie goes to the even cent: 12.5 cents becomes 12 here, and 13.5 cents becomes 14 in the
    // next row.
    QTest::newRow("half to even down") << 0.125 << "0,12";
    QTest::newRow("half to even up") << 0.135 << "0,14";
    // Rounding the stored binary value would give 2,67. The expected text takes the number as the
    // decimal 2.675, a tie at 267.5 cents that goes to the even 268.
    QTest::newRow("half with binary tail below") << 2.675 << "2,68"; // 2.67499999... in binary
    QTest::newRow("negative half") << -0.125 << "-0,12";
    QTest::newRow("above half") << 0.1251 << "0,13";
    // The tie at 99999.5 cents goes up to 100000, which adds a digit to the whole part, so
    // grouping has to come after rounding.
    QTest::newRow("carry into thousands") << 999.995 << "1.000,00";
    QTest::newRow("arithmetic tail") << 0.1 + 0.2 << "0,30";
    QTest::newRow("large") << 123456789012.34 << "123.456.789.012,34";
}

void TstBrFormat::amount()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(BrFormat::amount(value), expected);
}

void TstBrFormat::amountShortestOfMoney_data()
{
    // Units are ten-thousandths: 12345 units are 1,2345. The text has at least two decimals and at
    // most four, dropping zeros only beyond the second, and takes no thousands dots.
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << qint64(0) << "0,00";
    QTest::newRow("cents") << qint64(1000) << "0,10";
    QTest::newRow("whole, no grouping") << qint64(12345670000) << "1234567,00";
    QTest::newRow("third decimal") << qint64(12345) << "1,2345";
    QTest::newRow("trailing zero dropped") << qint64(12340) << "1,234";
    QTest::newRow("negative") << qint64(-25000) << "-2,50";
    // The whole part is zero here and cannot carry the sign, as -1 / 10000 is 0 in integer
    // arithmetic; the minus has to survive on its own.
    QTest::newRow("negative below one") << qint64(-1) << "-0,0001";
}

void TstBrFormat::amountShortestOfMoney()
{
    QFETCH(qint64, units);
    QFETCH(QString, expected);
    QCOMPARE(BrFormat::amountShortest(Money::fromUnits(units)), expected);
}

void TstBrFormat::number_data()
{
    // Unlike amount(), this form has no grouping and no fixed decimals: it shows only the digits
    // the value needs, and small values stay out of exponent notation.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("integer") << 3.0 << "3";
    QTest::newRow("no grouping") << 1234567.0 << "1234567";
    QTest::newRow("decimal comma") << 1234.5 << "1234,5";
    QTest::newRow("below one") << 0.25 << "0,25";
    QTest::newRow("small") << 0.00012 << "0,00012";
    QTest::newRow("negative") << -3.75 << "-3,75";
    // Fifteen significant digits are the limit. That also turns 0.1 + 0.2, stored as
    // 0.30000000000000004, into 0,3 in the next row.
    QTest::newRow("fifteen digits") << 1.0 / 3.0 << "0,333333333333333";
    QTest::newRow("binary tail hidden") << 0.1 + 0.2 << "0,3";
    QTest::newRow("trailing zeros of the integer") << 1200.0 << "1200";
}

void TstBrFormat::number()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(BrFormat::number(value), expected);
}

void TstBrFormat::parseAmount_data()
{
    // Dots are dropped wherever they stand and the single comma marks the decimals. An empty
    // optional means the text is refused, which keeps it apart from a typed zero.
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("expected");

    QTest::newRow("grouped") << "1.234,56" << std::optional<double>(1234.56);
    QTest::newRow("ungrouped") << "1234,56" << std::optional<double>(1234.56);
    QTest::newRow("integer") << "1234" << std::optional<double>(1234);
    QTest::newRow("one decimal") << "1234,5" << std::optional<double>(1234.5);
    QTest::newRow("negative") << "-3,5" << std::optional<double>(-3.5);
    QTest::newRow("blanks around") << " 12,00 " << std::optional<double>(12);
    QTest::newRow("dots anywhere") << "1.2.34,5" << std::optional<double>(1234.5);
    // With the dot dropped, "3.5" reads as 35, ten times what someone used to a decimal point
    // would mean.
    QTest::newRow("dot is not a decimal point") << "3.5" << std::optional<double>(35);
    QTest::newRow("millions") << "1.000.000" << std::optional<double>(1e6);

    // From here on the text must be refused whole: no digits at all, a foreign character, a second
    // comma, or a sign or blank between digits. Reading just the leading part, such as 12 from
    // "12a", would fail these rows.
    QTest::newRow("empty") << "" << std::optional<double>();
    QTest::newRow("blank") << "   " << std::optional<double>();
    QTest::newRow("only a sign") << "-" << std::optional<double>();
    QTest::newRow("only marks") << "-.," << std::optional<double>();
    QTest::newRow("letters") << "12a" << std::optional<double>();
    QTest::newRow("exponent") << "1e5" << std::optional<double>();
    QTest::newRow("two commas") << "1,2,3" << std::optional<double>();
    QTest::newRow("sign inside") << "3-5" << std::optional<double>();
    QTest::newRow("blank inside") << "1 234" << std::optional<double>();
}

void TstBrFormat::parseAmount()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, expected);
    const std::optional<double> parsed = BrFormat::parseAmount(text);
    // This comparison must come first: when it fails QCOMPARE leaves the function, so the
    // dereference below is reached only when both optionals hold a value.
    QCOMPARE(parsed.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(*parsed, *expected);
}

void TstBrFormat::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid when the text is not a date

    QTest::newRow("full") << "17/12/2026" << QDate(2026, 12, 17);
    QTest::newRow("one-digit day and month") << "7/3/2026" << QDate(2026, 3, 7);
    QTest::newRow("blanks around") << "  01/02/2026 " << QDate(2026, 2, 1);
    QTest::newRow("leap day") << "29/02/2024" << QDate(2024, 2, 29);

    // Impossible dates are refused, not moved on to the next month: 31/02 does not become 3 March.
    QTest::newRow("impossible day") << "31/02/2026" << QDate();
    QTest::newRow("not a leap year") << "29/02/2026" << QDate();
    QTest::newRow("month 13") << "01/13/2026" << QDate();
    QTest::newRow("two-digit year") << "17/12/26" << QDate();
    // The text of a date mask with nothing typed in it: the slashes alone do not make a date.
    QTest::newRow("blank mask") << "  /  /    " << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("other separator") << "17-12-2026" << QDate();
    QTest::newRow("trailing text") << "17/12/2026 10:00" << QDate();
}

void TstBrFormat::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    const std::optional<QDate> parsed = BrFormat::parseDate(text);
    // An invalid QDate in the table stands for an empty optional, so a refused text and an
    // expected non-date agree here and the value is not read.
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed)
        QCOMPARE(*parsed, expected);
}

void TstBrFormat::roundHalfEven_data()
{
    // Ties go to the even neighbour on both sides of zero: 2.5 gives 2 and 3.5 gives 4, -2.5 gives
    // -2 and -3.5 gives -4. With two decimals the same holds for the cents: 234.5 and 233.5 both
    // end at 234.
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");

    QTest::newRow("2.5") << 2.5 << 0 << 2.0;
    QTest::newRow("3.5") << 3.5 << 0 << 4.0;
    QTest::newRow("-2.5") << -2.5 << 0 << -2.0;
    QTest::newRow("-3.5") << -3.5 << 0 << -4.0;
    QTest::newRow("0.5") << 0.5 << 0 << 0.0;
    QTest::newRow("not a half") << 2.6 << 0 << 3.0;
    QTest::newRow("cents, even below") << 2.345 << 2 << 2.34;
    QTest::newRow("cents, odd below") << 2.335 << 2 << 2.34;
    QTest::newRow("cents, binary tail") << 1.005 << 2 << 1.0;
    QTest::newRow("already round") << 12.34 << 2 << 12.34;
}

void TstBrFormat::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    // QCOMPARE compares doubles with a small relative tolerance, so a last-bit difference from
    // scaling passes while a wrong cent does not.
    QCOMPARE(BrFormat::roundHalfEven(value, decimals), expected);
}

void TstBrFormat::dateAndTime()
{
    QCOMPARE(BrFormat::date(QDate(2026, 3, 7)), QStringLiteral("07/03/2026"));
    // A null date gives empty text, not a placeholder.
    QCOMPARE(BrFormat::date(QDate()), QString());
    QCOMPARE(BrFormat::time(QTime(9, 5, 3)), QStringLiteral("09:05:03"));
    QCOMPARE(BrFormat::time(QTime(23, 59, 59)), QStringLiteral("23:59:59"));
    QCOMPARE(BrFormat::dateTime(QDateTime(QDate(2026, 12, 17), QTime(14, 30, 0))),
             QStringLiteral("17/12/2026 14:30:00"));
}

void TstBrFormat::storedDateTime_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("expected");

    // A time of exactly midnight counts as no time and is left out; a single second past it brings
    // the whole time back.
    QTest::newRow("midnight") << QDateTime(QDate(2026, 12, 17), QTime(0, 0, 0)) << "17/12/2026";
    QTest::newRow("with time") << QDateTime(QDate(2026, 12, 17), QTime(8, 0, 0)) << "17/12/2026 08:00:00";
    QTest::newRow("one second past midnight") << QDateTime(QDate(2026, 12, 17), QTime(0, 0, 1))
                                              << "17/12/2026 00:00:01";
}

void TstBrFormat::storedDateTime()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, expected);
    QCOMPARE(BrFormat::storedDateTime(value), expected);
}

void TstBrFormat::formatNumber_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // A pattern holds up to three sections split by semicolons: positive, negative and zero. In it
    // the comma asks for grouping and the point marks the decimals, yet the result uses the
    // Brazilian marks.
    QTest::newRow("entry number") << "00000" << 42.0 << "00042";
    QTest::newRow("entry number wider than its places") << "00000" << 123456.0 << "123456";
    QTest::newRow("entry number rounded half to even") << "00000" << 2.5 << "00002";
    QTest::newRow("fee") << "#,##0.00;(#,##0.00)" << 2500.75 << "2.500,75";
    QTest::newRow("negative fee in parentheses") << "#,##0.00;(#,##0.00)" << -2500.75 << "(2.500,75)";
    QTest::newRow("zero fee") << "#,##0.00;(#,##0.00)" << 0.0 << "0,00";
    // The rounded value decides the section: -0.004 becomes 0,00 and must not appear as (0,00).
    QTest::newRow("negative rounding to zero takes no parentheses") << "#,##0.00;(#,##0.00)" << -0.004 << "0,00";
    // A # place shows nothing for a missing digit, so without a 0 before the point zero has no
    // whole part.
    QTest::newRow("listing zero has no whole digit") << "#,###.00" << 0.0 << ",00";
    QTest::newRow("listing cents") << "#,###.00" << 0.5 << ",50";
    QTest::newRow("listing millions") << "#,###.00" << 1234567.891 << "1.234.567,89";
    QTest::newRow("listing negative") << "#,###.00" << -1234.5 << "-1.234,50";
    QTest::newRow("free receipt") << "##,##0.00" << 2500.5 << "2.500,50";
    QTest::newRow("free receipt below one") << "##,##0.00" << 0.07 << "0,07";
    QTest::newRow("no grouping") << "0.00" << 1234.5 << "1234,50";
    QTest::newRow("half to even at the cents") << "#,##0.00" << 0.125 << "0,12";
    QTest::newRow("carry into a new group") << "#,##0" << 999.5 << "1.000";
    QTest::newRow("optional decimals dropped") << "0.0#" << 1.5 << "1,5";
    QTest::newRow("optional decimals kept") << "0.0#" << 1.25 << "1,25";
    QTest::newRow("quoted and escaped literals") << "\"R$ \"#,##0.00\\!" << 10.0 << "R$ 10,00!";
    QTest::newRow("percent") << "0%" << 0.25 << "25%";
    QTest::newRow("zero section") << "0.00;(0.00);\"zero\"" << 0.0 << "zero";
    QTest::newRow("quoted semicolon") << "\"a;b\"0" << 7.0 << "a;b7";
    // The semicolon opens a negative section with nothing in it, so the first section is used with
    // a minus in front.
    QTest::newRow("empty negative section takes the sign") << "0.00;" << -3.0 << "-3,00";
    QTest::newRow("no pattern") << "" << 1234.5 << "1234,5";
}

void TstBrFormat::formatNumber()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(BrFormat::formatNumber(value, pattern), expected);
}

void TstBrFormat::formatDate_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("expected");

    const QDateTime morning(QDate(2026, 2, 5), QTime(8, 4, 9));
    QTest::newRow("short date") << "dd/MM/yyyy" << morning << "05/02/2026";
    QTest::newRow("day without zero") << "d" << morning << "5";
    QTest::newRow("day with zero") << "dd" << morning << "05";
    QTest::newRow("month's full name") << "MMMM" << morning << "fevereiro";
    // QDateTime takes midnight when the date is valid and the time is not, so this moment is
    // valid, unlike the last row's.
    QTest::newRow("march keeps its cedilla") << "MMMM" << QDateTime(QDate(2026, 3, 1), QTime()) << "março";
    QTest::newRow("short month without a dot") << "MMM" << QDateTime(QDate(2026, 12, 1), QTime()) << "dez";
    QTest::newRow("year") << "yyyy" << morning << "2026";
    QTest::newRow("two-digit year") << "yy" << morning << "26";
    QTest::newRow("time") << "HH:mm:ss" << morning << "08:04:09";
    QTest::newRow("invalid") << "dd/MM/yyyy" << QDateTime() << "";
}

void TstBrFormat::formatDate()
{
    QFETCH(QString, pattern);
    QFETCH(QDateTime, moment);
    QFETCH(QString, expected);
    QCOMPARE(BrFormat::formatDate(moment, pattern), expected);
}

void TstBrFormat::monthNames()
{
    const QStringList expected{"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                               "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
    // Months count from 1 and the list from 0, hence month - 1. The calls after the loop check
    // that 0 and 13, just outside the range, give empty text.
    for (int month = 1; month <= 12; ++month)
        QCOMPARE(BrFormat::monthName(month), expected.at(month - 1));
    QCOMPARE(BrFormat::monthName(0), QString());
    QCOMPARE(BrFormat::monthName(13), QString());
}

QTEST_APPLESS_MAIN(TstBrFormat)
#include "tst_brformat.moc"
