#pragma once

#include <QString>
#include <QVariant>

// Values as they come from the database (Database::readValue), judged and shown the same way everywhere.
namespace talvora::Values {

// Null: no value, a database Null, or the Null placeholder of a found row.
bool isNull(const QVariant &value);

// A value of a numeric type (not a text that holds digits).
bool isNumber(const QVariant &value);

// The value as the program writes a stored value as text: dates "dd/MM/yyyy" (with the time when it is not
// midnight), numbers in the plain Brazilian form ("1234,5"), truth values "Verdadeiro"/"Falso", Null "".
QString text(const QVariant &value);

} // namespace talvora::Values
