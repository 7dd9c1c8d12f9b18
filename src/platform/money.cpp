#include "platform/money.h"

#include "platform/brformat.h"

#include <charconv>
#include <string>

namespace talvora {

namespace {

constexpr int Decimals = 4;

// Appends a decimal digit to a non-negative whole number; false when the result would not fit.
bool appendDigit(qint64 &value, int digit)
{
    return !__builtin_mul_overflow(value, qint64(10), &value) && !__builtin_add_overflow(value, qint64(digit), &value);
}

} // namespace

std::optional<Money> Money::fromDouble(double value)
{
    const std::optional<qint64> units = BrFormat::scaledWhole(value, Decimals);
    if (!units)
        return std::nullopt;
    return Money(*units);
}

std::optional<Money> Money::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < trimmed.size() && trimmed[i] == u'-') {
        negative = true;
        ++i;
    }
    std::string whole;
    std::string fraction;
    bool comma = false;
    for (; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c >= u'0' && c <= u'9')
            (comma ? fraction : whole) += static_cast<char>(c);
        else if (c == u'.')
            continue;  // group marks, wherever the operator put them, as parseAmount drops them
        else if (c == u',' && !comma)
            comma = true;
        else
            return std::nullopt;
    }
    if (whole.empty() && fraction.empty())
        return std::nullopt;

    qint64 units = 0;
    for (const char c : whole)
        if (!appendDigit(units, c - '0'))
            return std::nullopt;
    for (int d = 0; d < Decimals; ++d)
        if (!appendDigit(units, d < int(fraction.size()) ? fraction[std::size_t(d)] - '0' : 0))
            return std::nullopt;

    // Past the fourth decimal: half to even, on the digits themselves.
    if (fraction.size() > std::size_t(Decimals)) {
        const char first = fraction[Decimals];
        const bool pastHalf = fraction.find_first_not_of('0', Decimals + 1) != std::string::npos;
        if (first > '5' || (first == '5' && (pastHalf || units % 2 == 1))) {
            if (__builtin_add_overflow(units, qint64(1), &units))
                return std::nullopt;
        }
    }
    return Money(negative ? -units : units);
}

double Money::toDouble() const
{
    // The decimal text of the value read back: the nearest double to it, never units / 10000.0 rounded twice.
    const std::string text = std::to_string(m_units) + "e-4";
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

std::optional<Money> Money::checkedAdd(Money other) const
{
    qint64 sum = 0;
    if (__builtin_add_overflow(m_units, other.m_units, &sum))
        return std::nullopt;
    return Money(sum);
}

} // namespace talvora
