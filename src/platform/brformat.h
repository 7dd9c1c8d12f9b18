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

} // namespace talvora::BrFormat
