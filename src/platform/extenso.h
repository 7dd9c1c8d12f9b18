#pragma once

#include <QString>

namespace talvora {

// An amount of reais written out in Brazilian Portuguese words: "1.234,56" ->
// "mil duzentos e trinta e quatro reais e cinquenta e seis centavos".
// The text is read as BrFormat::parseAmount reads it. Throws AppError (13, type mismatch) when it is not a
// number, and AppError (6, overflow) when it is beyond what the words can say.
QString amountInWords(const QString &amountText);

} // namespace talvora
