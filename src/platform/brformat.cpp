/*
 * Turns doubles, Money, dates and times into Brazilian text, and reads typed dates and amounts
 * back, placing the marks by hand so that no machine setting can change them. Most work on doubles
 * passes through toDecimal(), which fixes the decimal digits, and then scaledDigits(), which does
 * the rounding as text; amountShortest() skips both to keep the full double. Money stays in
 * integers from its units to the printed digits. formatNumber() adds a small pattern reader on
 * top: cut into sections, read a section, lay the number out by it. No state is kept between
 * calls; input that cannot be shown gives an empty string, and input that cannot be read gives
 * nullopt.
 */
#include "platform/brformat.h"

#include "platform/money.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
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
    // Cleared when the digits are empty, so a zero carries no sign.
    bool negative = false;
    std::string digits; // significant digits without leading or trailing zeros; empty for zero
    int exponent = 0;   // the value is 0.<digits> x 10^exponent
};

// Prints the value in scientific form with one digit before the point and 14 after, then takes
// that text apart: 1234.5 gives "1.23450000000000e+03", hence digits "12345" and exponent 4. The
// value must be finite, because the text is split at its 'e', which "inf" and "nan" do not have.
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
    // from_chars accepts a minus but not a leading plus, so the '+' of "+03" has to go first.
    if (!exponentText.empty() && exponentText.front() == '+')
        exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // The text has one digit before its point while Decimal has none, so the exponent grows by
    // one: 1.2345 x 10^3 is 0.12345 x 10^4.
    d.exponent = exponent + 1;

    // Trailing zeros must go: number() prints what is left as it stands, and an empty string is
    // how the other functions recognise zero.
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
    // How many of the digits stand before the cut. 1234.5 at two decimals has exponent 4, so keep
    // is 6; the five digits are padded to "123450" and nothing is rounded.
    const int keep = d.exponent + decimals;
    const int size = static_cast<int>(d.digits.size());
    if (keep >= size)
        return d.digits + std::string(static_cast<std::size_t>(keep - size), '0');
    if (keep < 0)
        return "0"; // below a tenth of the last place: nowhere near half of it

    // kept may be empty here: 0.006 at two decimals has keep 0, and its '6' alone decides that the
    // result is "1", one centavo. An empty kept counts as even, so 0.005 goes down to "0".
    std::string kept = d.digits.substr(0, static_cast<std::size_t>(keep));
    const char first = d.digits[static_cast<std::size_t>(keep)];
    // Any digit after the '5' puts the value past the half, and it then rounds up whatever the
    // last kept digit is. On an exact half only an odd last digit rounds up: 0.135 keeps "13" and
    // becomes "14", 0.125 stays at "12".
    const bool pastHalf = d.digits.find_first_not_of('0', static_cast<std::size_t>(keep) + 1) != std::string::npos;
    const bool lastOdd = !kept.empty() && (kept.back() - '0') % 2 == 1;
    if (first > '5' || (first == '5' && (pastHalf || lastOdd))) {
        auto i = kept.size();
        // The carry runs left through the nines. 9.995 at two decimals keeps "999", turns it into
        // "000" and gains a leading '1', giving "1000", which is 10,00.
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    return kept.empty() ? std::string("0") : kept;
}

// True for an empty string too, and for a run of zeros of any length.
bool isZero(const std::string &digits)
{
    return digits.find_first_not_of('0') == std::string::npos;
}

// "1.234,56" from the unsigned whole number of centavos.
std::string groupedCents(quint64 cents)
{
    std::string scaled = std::to_string(cents);
    // Three digits at least, so that one is left before the comma: 5 becomes "005" and prints as
    // "0,05".
    if (scaled.size() < 3)
        scaled.insert(0, 3 - scaled.size(), '0');
    const std::string whole = scaled.substr(0, scaled.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A dot goes in wherever the digits still to come are a multiple of three; i > 0 keeps one
        // from opening the number, as it would with "123456".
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
    // Negating in unsigned arithmetic keeps the lowest 64-bit value defined, whose positive
    // counterpart does not fit in qint64.
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    quint64 cents = magnitude / 100;
    // The last two of the four decimals decide: 12.3450 has rest 50 on an even 1234 and stays
    // there, while 12.3550 has rest 50 on an odd 1235 and becomes 1236.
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

// Validity is tested for the whole moment, since two empty halves would still leave the space
// between them.
QString dateTime(const QDateTime &dt)
{
    return dt.isValid() ? date(dt.date()) + u' ' + time(dt.time()) : QString();
}

QString storedDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    // Only hours, minutes and seconds are looked at. A moment within the first second of the day
    // shows as a bare date, and a true midnight cannot be told from a missing time.
    const QTime t = dt.time();
    // The old program kept a date without a time as midnight, and showed it as a bare date.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return date(dt.date());
    return dateTime(dt);
}

// The digits come from the decimal reading, not from a conversion to Money, so values beyond
// Money's range still print; scaledDigits() fills the places past the fifteenth digit with zeros.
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
    // The sign depends on the rounded centavos, not on the value alone: -0.0040 rounds to no
    // centavos and prints "0,00".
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

// Works on the shortest text that identifies the double, not on the fifteen digits used elsewhere,
// because those could read back as a different double. Nothing is rounded; zeros are only added up
// to two decimals, so 0.1 gives "0,1" and then "0,10".
QString amountShortest(double value)
{
    if (!std::isfinite(value))
        return QString();
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        text += QStringLiteral(",00");
    else if (text.size() - comma - 1 < 2)
        text += QString(2 - (text.size() - comma - 1), QLatin1Char('0'));
    return text;
}

QString amountShortest(const Money &value)
{
    const qint64 units = value.units();
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    std::string decimals = std::to_string(magnitude % quint64(Money::UnitsPerReal));
    // Restores the zeros lost in the conversion to text: 12.0500 leaves 500, which becomes "0500"
    // and then "05", giving "12,05". The remainder must have at most four digits, or the unsigned
    // subtraction would wrap round.
    decimals.insert(0, 4 - decimals.size(), '0');
    while (decimals.size() > 2 && decimals.back() == '0')
        decimals.pop_back();
    std::string text = std::to_string(magnitude / quint64(Money::UnitsPerReal)) + ',' + decimals;
    if (units < 0)
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text);
}

QString number(double value)
{
    if (!std::isfinite(value))
        return QString();
    // Fifteen digits hide the binary tail of a sum: 0.1 + 0.2 prints "0,3".
    const Decimal d = toDecimal(value);
    if (d.digits.empty())
        return QStringLiteral("0");

    // The exponent places the comma. 0.05 is digits "5" with exponent -1, so one zero follows
    // "0,"; 300 is "3" with exponent 3 and gets two zeros; 1234.5 is cut after its fourth digit.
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
    // The pattern checks only the shape; QDate refuses a day the month lacks, such as 31/02/2026.
    const QDate d(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Rewrites the text in the C form and converts that. A dot is never a decimal mark here, so "1.50"
// reads as 150. A plus sign, an inner space, a second comma or a minus anywhere but in front gives
// nullopt.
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
    // Refuses an empty text, a lone "-" and a lone ","; it also guarantees that plain has a front
    // and a back for the lines below.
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
        // For "0.00...1" both searches stop at the point, so the number counts as zero; without a
        // comma, any nonzero digit makes it huge. The result can thus be infinite, which amount()
        // shows as "" and scaledWhole() refuses.
        value = huge ? HUGE_VAL : 0.0;
    } else if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) {
        return std::nullopt;
    }
    // The test against zero keeps "-0" from becoming a negative zero.
    return negative && value != 0 ? -value : value;
}

// 12.345 at four decimals gives "123450" and so 123450. The magnitude is built first with overflow
// checks, so the final negation cannot overflow.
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

// Builds a text such as "234e-2" and reads it back, since dividing by a power of ten could add an
// error of its own. Negative decimals round to tens or hundreds: 1250 at -2 gives "12e2", which is
// 1200. Infinities and NaN come back unchanged.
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

namespace {

// One section of a number's display format, read once.
struct NumberSection
{
    QString prefix;           // what prints before the digits
    QString suffix;           // what prints after them
    int wholeZeros = 0;       // '0' places of the whole part: the fewest digits printed
    int decimals = 0;         // places after the point
    int requiredDecimals = 0; // of them, up to the last '0'
    // Set even when no places follow: "0." prints 5 as "5,".
    bool point = false;
    bool grouping = false;
    bool percent = false;
};

// The pattern cut at each ';' that is not quoted or escaped.
QStringList numberSections(const QString &pattern)
{
    // Starts with one empty section, so there is a first one to read even from an empty pattern.
    // Quotes and backslashes are copied along, because readSection() still needs them to tell
    // literals from digit places.
    QStringList sections{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && !quoted && i + 1 < pattern.size()) {
            sections.last() += c;
            sections.last() += pattern.at(++i);
            // Skips the quote and semicolon tests for the escaped character, so that it neither
            // opens a quoted text nor ends the section.
            continue;
        } else if (c == u';' && !quoted) {
            sections << QString();
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

// Walks the section once. Literals before the first digit place go to the prefix; later ones wait
// in pending and become the suffix only if no further digit place or point follows, so the '-' of
// "000-000" is dropped.
NumberSection readSection(const QString &section)
{
    NumberSection out;
    bool digits = false;
    QString pending;  // literals after the last digit place so far
    auto literal = [&](const QString &text) {
        if (digits)
            pending += text;
        else
            out.prefix += text;
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'0' || c == u'#') {
            // A literal among the digit places has no place in the number: it is left out.
            pending.clear();
            digits = true;
            if (!out.point) {
                if (c == u'0')
                    ++out.wholeZeros;
            } else {
                ++out.decimals;
                // Moves up to the latest '0' place, so a '#' before it is required as well: "0.#0"
                // has two required decimals.
                if (c == u'0')
                    out.requiredDecimals = out.decimals;
            }
        } else if (c == u'.' && !out.point) {
            pending.clear();
            out.point = true;
        } else if (c == u',' && digits && !out.point) {
            // Before any digit place or after the point, a ',' is an ordinary literal.
            out.grouping = true;
        } else if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            literal(section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1));
            // Leaves i on the closing quote for the loop to step over. A quote that is not closed
            // takes the rest of the section.
            i = end < 0 ? section.size() : end;
        } else if (c == u'\\' && i + 1 < section.size()) {
            literal(section.at(++i));
        } else {
            // The sign both sets the hundredfold and prints where it stands. A quoted or escaped
            // one is handled above and prints without changing the value.
            if (c == u'%')
                out.percent = true;
            literal(c);
        }
    }
    out.suffix = pending;
    return out;
}

// |value| laid out by the section; `zero` tells whether it rounded to nothing.
QString layOut(const NumberSection &section, double value, bool &zero)
{
    // The sign read here is not used: the caller or the section supplies it. With "0.0%", 0.125
    // becomes 12.5 and prints "12,5%".
    const Decimal d = toDecimal(section.percent ? value * 100 : value);
    std::string scaled = scaledDigits(d, section.decimals);
    zero = isZero(scaled);
    if (scaled.size() < static_cast<std::size_t>(section.decimals) + 1)
        scaled.insert(0, static_cast<std::size_t>(section.decimals) + 1 - scaled.size(), '0');

    std::string whole = scaled.substr(0, scaled.size() - static_cast<std::size_t>(section.decimals));
    // Drops the zero that padding put before the comma; only the '0' places bring zeros back. They
    // are added before grouping, so "0,000" prints 42 as "0.042".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.size() < static_cast<std::size_t>(section.wholeZeros))
        whole.insert(0, static_cast<std::size_t>(section.wholeZeros) - whole.size(), '0');
    std::string text;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (section.grouping && i > 0 && (whole.size() - i) % 3 == 0)
            text += '.';
        text += whole[i];
    }
    if (section.point) {
        std::string fraction = scaled.substr(scaled.size() - static_cast<std::size_t>(section.decimals));
        // Removes zeros only from the optional places: under "0.00##", 1.5 has the fraction "5000"
        // and prints "1,50". The comma stays even if the fraction empties, so "0.##" prints 3 as
        // "3,".
        while (fraction.size() > static_cast<std::size_t>(section.requiredDecimals) && fraction.back() == '0')
            fraction.pop_back();
        text += ',';
        text += fraction;
    }
    return section.prefix + QString::fromLatin1(text) + section.suffix;
}

} // namespace

QString formatNumber(double value, const QString &pattern)
{
    if (!std::isfinite(value))
        return QString();
    if (pattern.isEmpty())
        return number(value);
    const QStringList sections = numberSections(pattern);
    const NumberSection first = readSection(sections.at(0));
    bool zero = false;
    // Laid out even for a negative value, because the first section's decimals decide whether it
    // rounds to zero. With "0.00;(0.00)", -0.004 therefore prints "0,00" and not "(0,00)".
    const QString positive = layOut(first, value, zero);
    // A negative that rounds to nothing prints as zero, never with a sign, as amount() does.
    if (zero) {
        if (sections.size() >= 3 && !sections.at(2).isEmpty())
            return layOut(readSection(sections.at(2)), 0.0, zero);
        return layOut(first, 0.0, zero);
    }
    if (value >= 0)
        return positive;
    if (sections.size() >= 2 && !sections.at(1).isEmpty())
        return layOut(readSection(sections.at(1)), value, zero);
    // Without a section of its own, a negative gets its sign before the whole text, prefix
    // included: "R$ 0.00" prints -5 as "-R$ 5,00".
    return QLatin1Char('-') + positive;
}

QString monthName(int month)
{
    static const char *const names[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    if (month < 1 || month > 12)
        return QString();
    // Read as UTF-8 for the sake of the "ç" in "março".
    return QString::fromUtf8(names[month - 1]);
}

// Takes the pattern one run of equal characters at a time and chooses the form by the run's
// length. There is no quoting as in formatNumber(): the letters d, M, y, H, h, m and s are
// replaced wherever they stand.
QString formatDate(const QDateTime &moment, const QString &pattern)
{
    if (!moment.isValid())
        return QString();
    const QDate d = moment.date();
    const QTime t = moment.time();
    auto padded = [](int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); };
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        // Runs longer than two still give two digits, so "ddd" prints like "dd".
        const int width = run >= 2 ? 2 : 1;
        switch (c.unicode()) {
        case u'd': out += padded(d.day(), width); break;
        case u'M':
            if (run >= 4)
                out += monthName(d.month());
            else if (run == 3)
                out += monthName(d.month()).left(3);
            else
                out += padded(d.month(), width);
            break;
        // One or two letters give the last two digits of the year, three or more give four: 1980
        // is "80" or "1980".
        case u'y': out += run >= 3 ? padded(d.year(), 4) : padded(d.year() % 100, 2); break;
        // Both letters give the 24-hour clock.
        case u'H':
        case u'h': out += padded(t.hour(), width); break;
        case u'm': out += padded(t.minute(), width); break;
        case u's': out += padded(t.second(), width); break;
        default: out += QString(run, c); break;
        }
        i += run;
    }
    return out;
}

} // namespace talvora::BrFormat
