#pragma once

#include "esocial/modesocial.h"

#include <QList>
#include <QString>

// The longest texts that the official eSocial schemas take in the elements the events fill from stored text.
// A text longer than its element would make the service refuse the whole event, so the validators list it
// as a pending item and the event is not built; nothing is ever cut to fit.
namespace talvora::modESocial {

struct LimiteTexto
{
    QString evento;   // the event element: "evtMonit", "evtCAT", ...
    QString caminho;  // the element below the event element: "ideVinculo/matricula"
    int maximo;       // characters
    TipoTexto tipo;   // how the element's schema type takes the text, so that what is measured is what is written
};

// Every limit the program holds, one per element of each event.
const QList<LimiteTexto> &LimitesTexto();

// The limit of the element `caminho` of `evento`; 0 when the program holds none, so that a name mistaken in
// the code refuses every text instead of letting one through unchecked.
int LimiteDe(const QString &evento, const QString &caminho);

// How many characters the element holds once `texto` is written in it through EscapaXML, as the service
// reads it back: characters that XML cannot carry are dropped, an entity is one character, a line end (CR LF
// or a lone CR) is one, and a character outside the basic plane is one.
qsizetype ComprimentoNoEvento(const QString &texto);

// `item` with "%1" replaced by the limit when `texto`, in the form its element takes, is longer than the
// element `caminho` of `evento` takes; "" otherwise.
QString ItemSeExcede(const QString &evento, const QString &caminho, const QString &texto, const QString &item);

} // namespace talvora::modESocial
