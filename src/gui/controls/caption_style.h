// Caption layout bits and fonts shared by the image button and the label.
#pragma once

#include <QFont>
#include <QString>

namespace qrt::gui {

enum CaptionLayout : int {
    kLayoutCentre = 0x01,
    kLayoutRight = 0x02,
    kLayoutVCentre = 0x04,
    kLayoutBottom = 0x08,
    kLayoutSingleLine = 0x20,  // otherwise the text wraps; it is never clipped
};

// Qt alignment and wrapping flags for the layout bits.
int caption_text_flags(int layout_flags);
// Font of family (the generic sans-serif family when it is not installed), pixel size and style
// bits (1 bold, 2 italic, 4 underline, 8 strike-out).
QFont caption_font(const QString& family, float pixel_size, int style);

}  // namespace qrt::gui
