#include "platform/brformat.h"

#include "platform/money.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

namespace talvora::BrFormat {

namespace {

// A double read the way the old program read one: fifteen significant decimal digits, no more.
// Rounding is then done on those digits rather than on the binary value, so 0.125 is an exact half
// (-> "0,12"), 0.135 -> "0,14", and a sum that lands on 0.34500000000000003 still counts as the 0.345
// the operator typed instead of tipping the cent upwards.
struct Decimal
{
    bool negative = false;
    std::string digits; // significant digits without leading or trailing zeros; empty for zero
    int exponent = 0;   // the value is 0.<digits> x 10^exponent
};

Decimal toDecimal(double value)
{
    Decimal d;
    char buffer[40];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    if (!text.empty() && text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    for (const char c : text.substr(0, e))
        if (c != '.')
            d.digits += c;
    std::string_view exponentText = text.substr(e + 1);
    if (!exponentText.empty() && exponentText.front() == '+')
        exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    d.exponent = exponent + 1;

    const std::size_t last = d.digits.find_last_not_of('0');
    if (last == std::string::npos) {
        d.digits.clear();
        d.negative = false;
    } else {
        d.digits.erase(last + 1);
    }
    return d;
}

// The digits of |value| x 10^decimals rounded half to even to a whole number ("0" for zero).
std::string scaledDigits(const Decimal &d, int decimals)
{
    if (d.digits.empty())
        return "0";
    const int keep = d.exponent + decimals;
    const int size = static_cast<int>(d.digits.size());
    if (keep >= size)
        return d.digits + std::string(static_cast<std::size_t>(keep - size), '0');
    if (keep < 0)
        return "0"; // below a tenth of the last place: nowhere near half of it

    std::string kept = d.digits.substr(0, static_cast<std::size_t>(keep));
    const char first = d.digits[static_cast<std::size_t>(keep)];
    const bool pastHalf = d.digits.find_first_not_of('0', static_cast<std::size_t>(keep) + 1) != std::string::npos;
    const bool lastOdd = !kept.empty() && (kept.back() - '0') % 2 == 1;
    if (first > '5' || (first == '5' && (pastHalf || lastOdd))) {
        auto i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    return kept.empty() ? std::string("0") : kept;
}

bool isZero(const std::string &digits)
{
    return digits.find_first_not_of('0') == std::string::npos;
}

// "1.234,56" from the unsigned whole number of centavos.
std::string groupedCents(quint64 cents)
{
    std::string scaled = std::to_string(cents);
    if (scaled.size() < 3)
        scaled.insert(0, 3 - scaled.size(), '0');
    const std::string whole = scaled.substr(0, scaled.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += '.';
        text += whole[i];
    }
    text += ',';
    text += scaled.substr(scaled.size() - 2);
    return text;
}

// Money's ten-thousandths to centavos, half to even; the magnitude only (the caller keeps the sign).
quint64 centsOf(const Money &value)
{
    const qint64 units = value.units();
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    quint64 cents = magnitude / 100;
    const quint64 rest = magnitude % 100;
    if (rest > 50 || (rest == 50 && cents % 2 == 1))
        ++cents;
    return cents;
}

} // namespace

QString date(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString time(const QTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString dateTime(const QDateTime &dt)
{
    return dt.isValid() ? date(dt.date()) + u' ' + time(dt.time()) : QString();
}

QString storedDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    const QTime t = dt.time();
    // The old program kept a date without a time as midnight, and showed it as a bare date.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return date(dt.date());
    return dateTime(dt);
}

QString amount(double value)
{
    if (!std::isfinite(value))
        return QString();
    const Decimal d = toDecimal(value);
    std::string scaled = scaledDigits(d, 2);
    if (scaled.size() < 3)
        scaled.insert(0, 3 - scaled.size(), '0');

    const std::string whole = scaled.substr(0, scaled.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += '.';
        text += whole[i];
    }
    text += ',';
    text += scaled.substr(scaled.size() - 2);
    // A negative that rounds to nothing is shown as plain zero, never "-0,00".
    if (d.negative && !isZero(scaled))
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text);
}

QString amount(const Money &value)
{
    const quint64 cents = centsOf(value);
    std::string text = groupedCents(cents);
    if (value.isNegative() && cents != 0)
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text);
}

QString amountParenthesized(const Money &value)
{
    const quint64 cents = centsOf(value);
    const std::string text = groupedCents(cents);
    if (value.isNegative() && cents != 0)
        return QString::fromLatin1("(" + text + ")");
    return QString::fromLatin1(text);
}

QString number(double value)
{
    if (!std::isfinite(value))
        return QString();
    const Decimal d = toDecimal(value);
    if (d.digits.empty())
        return QStringLiteral("0");

    const int size = static_cast<int>(d.digits.size());
    std::string text;
    if (d.exponent <= 0)
        text = "0," + std::string(static_cast<std::size_t>(-d.exponent), '0') + d.digits;
    else if (d.exponent >= size)
        text = d.digits + std::string(static_cast<std::size_t>(d.exponent - size), '0');
    else
        text = d.digits.substr(0, static_cast<std::size_t>(d.exponent)) + ','
               + d.digits.substr(static_cast<std::size_t>(d.exponent));
    if (d.negative)
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text);
}

std::optional<QDate> parseDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate d(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<double> parseAmount(const QString &text)
{
    const QString trimmed = text.trimmed();
    std::string plain; // the same number in the C form that from_chars reads
    qsizetype i = 0;
    bool negative = false;
    if (i < trimmed.size() && trimmed[i] == u'-') {
        negative = true;
        ++i;
    }
    bool comma = false;
    bool digit = false;
    for (; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c >= u'0' && c <= u'9') {
            plain += static_cast<char>(c);
            digit = true;
        } else if (c == u'.') {
            // Operators put group marks anywhere (or nowhere); the old program simply dropped them.
        } else if (c == u',' && !comma) {
            comma = true;
            plain += '.';
        } else {
            return std::nullopt;
        }
    }
    if (!digit)
        return std::nullopt;
    if (plain.front() == '.')
        plain.insert(plain.begin(), '0');
    if (plain.back() == '.')
        plain += '0';

    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too many digits for a double: huge when any of them stands before the comma, else as good as zero.
        const bool huge = plain.find_first_not_of('0') < plain.find('.');
        value = huge ? HUGE_VAL : 0.0;
    } else if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) {
        return std::nullopt;
    }
    return negative && value != 0 ? -value : value;
}

std::optional<qint64> scaledWhole(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const Decimal d = toDecimal(value);
    const std::string scaled = scaledDigits(d, decimals);
    qint64 whole = 0;
    for (const char c : scaled) {
        if (__builtin_mul_overflow(whole, qint64(10), &whole) || __builtin_add_overflow(whole, qint64(c - '0'), &whole))
            return std::nullopt;
    }
    return d.negative ? -whole : whole;
}

double roundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const Decimal d = toDecimal(value);
    const std::string scaled = scaledDigits(d, decimals);
    if (isZero(scaled))
        return 0.0;
    // The nearest double to the decimal result, so 2.345 at two places is 2.34 whatever its binary tail.
    const std::string text = (d.negative ? "-" : "") + scaled + 'e' + std::to_string(-decimals);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

} // namespace talvora::BrFormat
