// Caption layout flags and font fallback for the skinned controls.
#include "gui/controls/caption_style.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>

namespace qrt::gui {

int caption_text_flags(int layout_flags)
{
    // Centre takes precedence over right, and left is the default; vertical centre takes
    // precedence over bottom, and top is the default. Without kLayoutSingleLine the text wraps at
    // word boundaries.
    int f = (layout_flags & kLayoutCentre) ? Qt::AlignHCenter : (layout_flags & kLayoutRight) ? Qt::AlignRight : Qt::AlignLeft;
    f |= (layout_flags & kLayoutVCentre) ? Qt::AlignVCenter : (layout_flags & kLayoutBottom) ? Qt::AlignBottom : Qt::AlignTop;
    f |= (layout_flags & kLayoutSingleLine) ? Qt::TextSingleLine : Qt::TextWordWrap;
    return f;
}

QFont caption_font(const QString& family, float pixel_size, int style)
{
    QFont font;
    if (QFontDatabase::hasFamily(family)) {
        font.setFamily(family);
    } else {
        font.setStyleHint(QFont::SansSerif);
        font.setFamily(QStringLiteral("sans-serif"));
    }
    // The size is rounded to the nearest pixel and kept at least 1: 10.6 gives 11, and 0.3 gives
    // 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_size))));
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    return font;
}

}  // namespace qrt::gui
