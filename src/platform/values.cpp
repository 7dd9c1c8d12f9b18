#include "platform/values.h"

#include "platform/brformat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace talvora::Values {

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr;
}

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

} // namespace talvora::Values
