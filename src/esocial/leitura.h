#pragma once

#include "common/recordset.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

// How the event procedures read the rows they are built from: each read is one read-only set, closed when
// the procedure has its values.
namespace talvora::modESocial::leitura {

// The rows of a SELECT, the first one current; no current row when there is none. Throws AppError.
inline std::shared_ptr<Recordset> le(const QString &sql, const QVariantList &params)
{
    return Recordset::open(RecordSource{sql, params, QString(), {}});
}

// A stored text; Null gives "".
inline QString texto(const QVariant &valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

// A stored code; Null gives 0, as the events take a code that was never chosen.
inline qint64 codigo(const QVariant &valor)
{
    return valor.isNull() ? 0 : valor.toLongLong();
}

} // namespace talvora::modESocial::leitura
