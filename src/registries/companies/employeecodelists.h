#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// The fixed eSocial code lists of an employee's contract: the worker category of Table 1, the unit of the
// fixed salary and the contract type. Each item is shown as its code followed by its text; the code is what
// the employee record stores and the S-2190 event carries unchanged.
namespace talvora::EmployeeCodeLists {

struct Item
{
    int code;
    QString text;  // the display text, beginning with the code
};

const QList<Item> &categorias();       // 42 worker categories, in the layout's order
const QList<Item> &unidadesSalario();  // units 1 to 7
const QList<Item> &tiposContrato();    // types 1 to 3

// The category a new employee starts with, and the one shown for a stored value that names none.
constexpr int CategoriaPadrao = 101;

// A code as the lists compare it: a number, or a text that reads as one, taken as a whole number (halves to
// the even neighbour); nullopt for Null and for anything else.
std::optional<qint64> wholeCode(const QVariant &value);

} // namespace talvora::EmployeeCodeLists
