#pragma once

#include <QString>

class QLineEdit;

namespace talvora::MaskedBox {

// Gives `box` its input mask together with the typing rules every masked box of the program shares: a click
// or a typed character where nothing but empty positions remains puts the cursor at the first empty
// position, so the characters typed fill the positions in order instead of falling past the end of the mask.
// A character that does not fit the position (a letter in a digit position) is simply not taken, as the mask
// says. A text pasted (the paste keys, the context menu, the middle button) or dropped is taken as if it
// were typed there: its letters and digits fill the positions in order, its own marks and blanks are passed
// over, and a text longer than the positions left is refused whole. Every phone, mobile, CEP, CNPJ/CPF, date
// and time box is given its mask here.
void setInputMask(QLineEdit *box, const QString &mask);

// The position where typing starts in `box` when every position from `position` on is empty: the first empty
// position of the mask; otherwise `position` itself (a click among typed characters edits them where clicked).
int typingPosition(const QLineEdit *box, int position);

} // namespace talvora::MaskedBox
