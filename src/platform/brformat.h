#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QtGlobal>
#include <optional>

namespace talvora {
class Money;
}

// Brazilian forms of dates, times and amounts, fixed whatever the machine's locale is.
namespace talvora::BrFormat {

QString date(const QDate &d);          // "dd/MM/yyyy"; "" for an invalid date
QString time(const QTime &t);          // "HH:mm:ss"
QString dateTime(const QDateTime &dt); // "dd/MM/yyyy HH:mm:ss"
// As the old program turned a stored date into text: the time only when it is not midnight.
QString storedDateTime(const QDateTime &dt);

// "#,##0.00": 1234.5 -> "1.234,50", -0.5 -> "-0,50"; rounded half to even at the second decimal.
QString amount(double value);
// Money in the same form, rounded half to even from its fourth decimal to the second.
QString amount(const Money &value);
// "#,##0.00;(#,##0.00)": negatives in parentheses, 1234.5 -> "1.234,50", -1234.5 -> "(1.234,50)"; a negative
// that rounds to nothing is plain "0,00".
QString amountParenthesized(const Money &value);

// "0.00#,##" as the exam catalogue and the invoice total show an amount: no grouping, at least two decimals
// and as many more as the value needs. A double gives the shortest text that reads back as the same double
// (1234 -> "1234,00", 0.1 -> "0,10", 1/3 -> "0,3333333333333333"), so that a value only looked at is saved
// unchanged; Money gives its exact decimals (12.3456 -> "12,3456").
QString amountShortest(double value);
QString amountShortest(const Money &value);

// A plain number in the Brazilian form, without grouping and with as many decimals as it needs
// (1234.5 -> "1234,5", 3 -> "3").
QString number(double value);

// What an operator types: "17/12/2026" (one-digit day and month accepted); nullopt when it is not a date.
std::optional<QDate> parseDate(const QString &text);
// "1.234,56", "1234,56", "1234", "-3,5"; the dots are group marks and are ignored; nullopt when not a number.
std::optional<double> parseAmount(const QString &text);

// |value| x 10^decimals as a whole number, read by its fifteen significant digits and rounded half to even,
// with the sign of value; nullopt when it is not finite or does not fit in 64 bits. Money is made from it.
std::optional<qint64> scaledWhole(double value, int decimals);

// Rounding half to the even neighbour, as the old program's conversions did (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value, int decimals = 0);

// A number in a display format as the old reports and grids wrote one, printed with the Brazilian marks.
// '0' is a digit always printed, '#' a digit printed when it counts, '.' the decimal comma, a ',' among the
// digit places of the whole part groups thousands with '.', '%' prints the hundredfold with '%'; other
// characters before or after the digit places print as they stand (a "quoted" text and a \-escaped
// character too). Up to three sections separated by ';': positive, negative (printed without its sign, so
// the section gives its own marks) and zero. Rounded half to even, as amount() is. Examples:
// "00000": 42 -> "00042"; "#,##0.00;(#,##0.00)": -1234.5 -> "(1.234,50)"; "#,###.00": 0 -> ",00".
QString formatNumber(double value, const QString &pattern);

// The month's full name in lower case, from a fixed table: 1 -> "janeiro"; "" outside 1 to 12.
QString monthName(int month);
// A date or moment in a display format: "d", "dd", "M", "MM", "MMMM" (the month's full name in lower
// case), "yy", "yyyy", "H", "HH", "m", "mm", "s", "ss"; "dd/MM/yyyy" -> "07/05/1980". Other characters
// print as they stand; "" for an invalid moment.
QString formatDate(const QDateTime &moment, const QString &pattern);

} // namespace talvora::BrFormat
