#pragma once

#include <QtGlobal>

namespace talvora {

// Window positions and report layouts are given in twips, 1440 to the inch.
constexpr int TwipsPerInch = 1440;

inline int twipsToPixels(int twips, qreal dpi)
{
    return qRound(twips * dpi / TwipsPerInch);
}

inline int pixelsToTwips(int pixels, qreal dpi)
{
    return qRound(pixels * TwipsPerInch / dpi);
}

// Report layouts are measured in millimetres; the report layer draws in twips.
inline int mmToTwips(qreal mm)
{
    return qRound(mm * TwipsPerInch / 25.4);
}

} // namespace talvora
