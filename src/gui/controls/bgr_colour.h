// Colours given as 0x00BBGGRR words, the form the windows' colour tables use (blue in the
// high byte, red in the low one: the reverse of Qt's 0xAARRGGBB).
#pragma once

#include <QColor>

namespace qrt::gui {

using BgrColour = quint32;

inline QColor from_bgr(BgrColour c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

}  // namespace qrt::gui
