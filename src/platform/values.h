#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Values as they come from the database (Database::readValue), judged and shown the same way everywhere.
namespace talvora::Values {

// Null: no value, a database Null, or the Null placeholder of a found row.
bool isNull(const QVariant &value);

// A value of a numeric type (not a text that holds digits).
bool isNumber(const QVariant &value);

// The value as the program writes a stored value as text: dates "dd/MM/yyyy" (with the time when it is not
// midnight), numbers in the plain Brazilian form ("1234,5"), truth values "Verdadeiro"/"Falso", Null "".
QString text(const QVariant &value);

// A code (of a company, an employee, a doctor ...) as a box, a list or a stored value holds it: a whole number
// of 32 bits, also when written with a decimal part of zero ("12.0", "12,0"); nothing for Null, a text that
// is no whole number and a number beyond 32 bits.
std::optional<qint32> codigo(const QVariant &value);

} // namespace talvora::Values

namespace talvora::Values {

// A masked value (a telephone, a CEP, a date or a time) as a document prints it: nothing when it is only its
// mask ("(  )    -    ", "     -   ", "  /  /    ", "  :  "), its blanks and marks with no digit or letter;
// otherwise the text as it stands.
QString unlessOnlyMask(const QString &masked);

// The masked values that are filled, each as it stands, joined by `separator` (the telephones of a
// letterhead: " | " only between numbers that were given); "" when none is filled.
QString joinFilled(const QStringList &masked, const QString &separator);

} // namespace talvora::Values
