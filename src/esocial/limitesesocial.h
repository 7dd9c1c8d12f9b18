#pragma once

#include "esocial/modesocial.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the official eSocial schemas take in each element the events write: the least and greatest length, the
// pattern and the list of values of its type. A value its element refuses would make the service refuse the
// whole event, so the validators list it as a pending item naming the field and the event is not built;
// nothing is ever cut or guessed to fit.
namespace talvora::modESocial {

struct RegraElemento
{
    QString evento;        // the event element: "evtMonit", "evtCAT", ...
    QString caminho;       // the element below the event element: "ideVinculo/matricula"
    TipoTexto tipo;        // how the element's type takes a stored text, so that what is checked is what is written
    int minimo = 0;        // least characters; 0 when the type sets none
    int maximo = -1;       // most characters; -1 when the type sets none
    QString padrao;        // the pattern the whole value must match, in the schema's notation; null when none
    QStringList valores;   // the values the type lists; empty when it lists none
    QString item;          // the pending item when a stored value fails, "%1" the value as the element would hold
                           // it; "" where the value is the program's own or the validator names it itself
};

// Every element that the events write, one rule each; a test compares them with the schema files.
const QList<RegraElemento> &RegrasElementos();

// The rule of the element `caminho` of `evento`; null when the program holds none.
const RegraElemento *RegraDe(const QString &evento, const QString &caminho);

// The greatest length of the element `caminho` of `evento`; 0 when the program holds none, so that a name
// mistaken in the code refuses every text instead of letting one through unchecked.
int LimiteDe(const QString &evento, const QString &caminho);

// A text as the service's parser reads it back from an element after EscapaXML: characters that XML cannot
// carry dropped, a CR LF or a lone CR read as one line feed.
QString LidoNoEvento(const QString &texto);

// How many characters the element holds once `texto` is written in it through EscapaXML, as the service
// reads it back: an entity is one character, a line end is one, and a character outside the basic plane is
// one.
qsizetype ComprimentoNoEvento(const QString &texto);

// `item` with "%1" replaced by the limit when `texto`, in the form its element takes, is longer than the
// element `caminho` of `evento` takes; "" otherwise.
QString ItemSeExcede(const QString &evento, const QString &caminho, const QString &texto, const QString &item);

// True when `lido`, a value as the service reads it from the element, meets the rule; with `comprimento`
// false the greatest length is left out (the validators name a text that is too long in their own words).
bool ValorAceito(const RegraElemento &regra, const QString &lido, bool comprimento = true);

// Which values of a built event are looked at.
enum class Alcance
{
    Campos,  // the stored values whose rules name a field, the greatest lengths left to the validators
    Tudo,    // every element, and an element the table has no rule for is refused
};

// The pending items, each ending in ";", for the values of the event text `xml` that their elements refuse:
// the rule's item with the value, or, for a value the rule names no field for, one naming the element. ""
// when every value is taken.
QString ValoresRecusados(const QString &xml, Alcance alcance);

} // namespace talvora::modESocial
