#pragma once

#include <QString>
#include <QStringList>

// The 27 units of the federation (26 states and the Federal District) by their two-letter abbreviations: the
// only values a state takes in the registers and in the eSocial events.
namespace talvora::UnidadesFederativas {

// In the order the eSocial schemas list them.
const QStringList &Siglas();

// A state as typed, in the form it is kept and sent: blanks at the ends dropped, in upper case ("sp " gives
// "SP").
QString Sigla(const QString &texto);

// True when the text, in that form, is one of the 27.
bool Valida(const QString &texto);

} // namespace talvora::UnidadesFederativas
