#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace talvora {

// An amount of money held exactly: whole ten-thousandths of a real in 64 bits. Amounts are stored in double
// columns, where sums drift (0.1 + 0.2 is not 0.3); a sum made of Money values is exact, and only the final
// value is turned back into the nearest double where a column is written.
class Money
{
public:
    static constexpr qint64 UnitsPerReal = 10000;

    constexpr Money() = default;

    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    // A stored double as the program reads one: by its fifteen significant digits, rounded half to even to
    // the fourth decimal, so 0.1 is exactly 1000 units. nullopt for a value that is not finite or does not fit.
    static std::optional<Money> fromDouble(double value);
    // What an operator types, in the forms BrFormat::parseAmount takes ("1.234,56", "-3,5", "12"), read digit
    // by digit and never through a double; decimals past the fourth rounded half to even. nullopt when the
    // text is not an amount or does not fit.
    static std::optional<Money> parse(const QString &text);

    constexpr qint64 units() const { return m_units; }
    // The nearest double, for writing a column.
    double toDouble() const;

    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }

    // The sum, or nullopt when it would not fit in 64 bits.
    std::optional<Money> checkedAdd(Money other) const;

    // Adding and negating; the caller keeps to amounts far inside the range (checkedAdd otherwise).
    constexpr Money operator+(Money other) const { return Money(m_units + other.m_units); }
    constexpr Money operator-(Money other) const { return Money(m_units - other.m_units); }
    constexpr Money operator-() const { return Money(-m_units); }
    Money &operator+=(Money other)
    {
        m_units += other.m_units;
        return *this;
    }

    constexpr bool operator==(const Money &) const = default;
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

} // namespace talvora
