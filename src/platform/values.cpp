/*
 * Judges and converts database values held in QVariant, and filters masked texts. The conversions
 * test isNull() first, so each form of Null ends as an empty text or no code; joinFilled() relies
 * on unlessOnlyMask() to tell filled values from bare masks.
 */
#include "platform/values.h"

#include "platform/brformat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>

namespace talvora::Values {

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr;
}

// Goes by the stored type: a truth value and a text such as "12" are not numbers here.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

QString text(const QVariant &value)
{
    if (isNull(value))
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate: return BrFormat::date(value.toDate());
    case QMetaType::QDateTime: return BrFormat::storedDateTime(value.toDateTime());
    case QMetaType::QTime: return BrFormat::time(value.toTime());
    case QMetaType::Double:
    case QMetaType::Float: return BrFormat::number(value.toDouble());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
    default: return value.toString();
    }
}

std::optional<qint32> codigo(const QVariant &value)
{
    if (isNull(value))
        return std::nullopt;
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok) {
        // 2147483648 parses as a whole number but exceeds 32 bits: it gives nothing instead of
        // wrapping.
        if (whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return qint32(whole);
    }
    std::optional<double> number;
    // A comma marks the Brazilian form, "12,0"; without one, "12.0" is read with a decimal point.
    if (text.contains(QLatin1Char(',')))
        number = BrFormat::parseAmount(text);
    else if (const double d = text.toDouble(&ok); ok)
        number = d;
    // "12,5" differs from its floor, 12, and gives nothing. The range test must precede the cast,
    // which is undefined beyond 32 bits.
    if (!number || !std::isfinite(*number) || *number != std::floor(*number) || std::abs(*number) > 2147483647.0)
        return std::nullopt;
    return qint32(*number);
}

} // namespace talvora::Values

namespace talvora::Values {

// One character outside the marks is enough to return the whole text unchanged.
QString unlessOnlyMask(const QString &masked)
{
    static const QString marks = QStringLiteral(" ()-/:._");
    for (const QChar c : masked)
        if (!marks.contains(c))
            return masked;
    return QString();
}

QString joinFilled(const QStringList &masked, const QString &separator)
{
    // Dropping bare masks before joining avoids stray separators: "12-34" and "  -  " give
    // "12-34".
    QStringList filled;
    for (const QString &value : masked)
        if (!unlessOnlyMask(value).isEmpty())
            filled << value;
    return filled.join(separator);
}

} // namespace talvora::Values
