// Colours given as COLORREF values (0x00BBGGRR), the form the windows' colour tables use.
#pragma once

#include <QColor>

namespace qrt::gui {

inline QColor from_colorref(quint32 c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

}  // namespace qrt::gui
