// Shared palette and painting helpers of the artwork drawers (internal to artwork*.cpp).
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

namespace qrt::gui::art {

// The theme: graphite surfaces, a cyan/teal accent, 1-px highlights.
inline const QColor kDeep{0x12, 0x15, 0x19};
inline const QColor kBase{0x1b, 0x1f, 0x24};
inline const QColor kRaised{0x2a, 0x30, 0x38};
inline const QColor kRaisedLow{0x22, 0x27, 0x2d};
inline const QColor kEdge{0x3a, 0x42, 0x4c};
inline const QColor kEdgeDark{0x0b, 0x0d, 0x10};
inline const QColor kHighlight{255, 255, 255, 34};
inline const QColor kAccent{0x1f, 0xc8, 0xdb};
inline const QColor kAccentDeep{0x0d, 0x78, 0x85};
inline const QColor kGlyph{0xc8, 0xd0, 0xd8};
inline const QColor kWarn{0xe0, 0x42, 0x4f};

// A transparent ARGB32 premultiplied image.
QImage blank(int w, int h);
// An anti-aliased painter on image.
void begin(QPainter& p, QImage& image);
// A vertical gradient from top to bottom colour over r.
void fill_vertical(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom, qreal radius = 0);
// A 1-px frame inside r with a lighter top edge.
void bevel(QPainter& p, const QRectF& r, const QColor& edge, qreal radius);

// Control drawers (artwork_controls.cpp).
QImage draw_button_strip(int frame_w, int h, int glyph);
// The EQ band switch: frame 0 lit (the band acts), frame 1 dark (it passes through).
QImage draw_band_switch();
QImage draw_combo_strip(int style);
QImage draw_fader_skin(int skin);
QImage draw_knob_strip();
QImage draw_icon(int size);

// Glyph codes for draw_button_strip.
enum Glyph { kNoGlyph, kCloseGlyph, kMaximiseGlyph, kMinimiseGlyph, kSpeakerGlyph, kPowerGlyph };

}  // namespace qrt::gui::art
