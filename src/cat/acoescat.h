#pragma once

#include "common/formulariocadastro.h"

#include <QVariant>

// What the buttons of the work-accident window do with a saved CAT, apart from the window: they are given
// the window's mode, whether its set holds a row and the current row's id.
namespace talvora::AcidenteTrabalho {

// "Gerar XML eSocial": checks the stored row of the current CAT for the S-2210 event and, when nothing is
// pending, builds the event and stores it in that row with the status "Gerado". Nothing happens without a
// row or without an id (a new CAT not saved yet); while an edit is open the button asks for the save first,
// since the event is built from the stored row and the reading that follows would drop the edit. True when
// the event was stored: the window then reads its set again and shows its first row.
bool cmdGerarXML_Click(FormularioCadastro::Modo modo, bool temLinha, const QVariant &id);

} // namespace talvora::AcidenteTrabalho
