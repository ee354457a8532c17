// Skins of the controls (button, combo box, fader and knob strips) and the application icon.
#include "gui/artwork/artwork_paint.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace qrt::gui::art {

namespace {

// Native geometry of the fader skins: p0, c, p1, image w x h, thumb w x h.
struct FaderRow {
    // Used by draw_fader_track and draw_fader_thumb: the track runs along the value axis between
    // p0 and p1, in either order, and is centred on c across it; w x h is one cell, tw x th the
    // thumb picture.
    int p0, c, p1, w, h, tw, th;
};
// Indexed by skin number 0..7; only row 5 is horizontal, with the track along x from 15 to 116 and
// centred at y 11.
constexpr FaderRow kFaderRows[8] = {
    {86, 9, 12, 18, 98, 16, 23},   {100, 32, 13, 40, 114, 17, 28}, {100, 32, 13, 64, 114, 17, 28},
    {84, 7, 12, 15, 97, 15, 25},   {111, 30, 10, 38, 122, 16, 23}, {15, 11, 116, 131, 22, 30, 20},
    {125, 39, 12, 79, 137, 16, 23}, {166, 11, 15, 22, 181, 20, 30},
};

void draw_glyph(QPainter& p, const QRectF& f, int glyph, bool on)
{
    const QColor ink = on ? QColor(Qt::white) : kGlyph;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = f.center();
    // s scales each glyph to the frame: a 47 x 20 close frame gives s = 20 * 0.22 = 4.4, so the
    // cross spans 8.8 px.
    const qreal s = std::min(f.width(), f.height()) * 0.22;
    switch (glyph) {
    case kCloseGlyph:
        p.drawLine(c + QPointF(-s, -s), c + QPointF(s, s));
        p.drawLine(c + QPointF(-s, s), c + QPointF(s, -s));
        break;
    case kMaximiseGlyph:
        p.drawRect(QRectF(c.x() - s, c.y() - s, 2 * s, 2 * s));
        break;
    case kMinimiseGlyph:
        p.drawLine(c + QPointF(-s, s), c + QPointF(s, s));
        break;
    case kSpeakerGlyph: {
        QPainterPath body;
        body.moveTo(c + QPointF(-1.8 * s, -0.6 * s));
        body.lineTo(c + QPointF(-0.9 * s, -0.6 * s));
        body.lineTo(c + QPointF(0.2 * s, -1.5 * s));
        body.lineTo(c + QPointF(0.2 * s, 1.5 * s));
        body.lineTo(c + QPointF(-0.9 * s, 0.6 * s));
        body.lineTo(c + QPointF(-1.8 * s, 0.6 * s));
        body.closeSubpath();
        p.setBrush(ink);
        p.drawPath(body);
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: start -45° with a 90° span gives the sound arc on
        // the right of the cone.
        p.drawArc(QRectF(c.x() - 0.6 * s, c.y() - 1.2 * s, 2.4 * s, 2.4 * s), -45 * 16, 90 * 16);
        if (on) {  // muted: crossed out
            p.setPen(QPen(kWarn, 1.8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(c + QPointF(-2.0 * s, -1.8 * s), c + QPointF(2.0 * s, 1.8 * s));
        }
        break;
    }
    case kPowerGlyph:  // a ring open at the top with a bar through the gap
        // Starting at 120° and sweeping 300° leaves the 60° gap from 60° to 120°, centred on the
        // top, where the bar passes.
        p.drawArc(QRectF(c.x() - 1.5 * s, c.y() - 1.4 * s, 3 * s, 3 * s), 120 * 16, 300 * 16);
        p.drawLine(c + QPointF(0, -1.9 * s), c + QPointF(0, -0.2 * s));
        break;
    default:
        break;
    }
}

// One frame of a button strip: 0 off, 1 on, 2 hover glow, 3 disabled.
void draw_button_frame(QPainter& p, const QRectF& f, int frame, int glyph)
{
    // Corner radius is a quarter of the height, capped at 4: 20 px gives 4, the 14-px band switch
    // gives 3.5.
    const qreal radius = std::min<qreal>(4, f.height() / 4);
    const QRectF body = f.adjusted(1, 1, -1, -1);
    // Only the close glyph switches the on frame and the hover glow to the warning colours.
    const bool warn = glyph == kCloseGlyph;
    switch (frame) {
    case 0:
        fill_vertical(p, body, QColor(0x36, 0x3c, 0x45), QColor(0x25, 0x2a, 0x30), radius);
        bevel(p, body, kEdge, radius);
        break;
    case 1:
        fill_vertical(p, body, warn ? kWarn : QColor(0x1a, 0xb3, 0xc5), warn ? QColor(0x9a, 0x24, 0x2e) : kAccentDeep,
                      radius);
        bevel(p, body, warn ? QColor(0xf0, 0x70, 0x7a) : QColor(0x5a, 0xe2, 0xf0), radius);
        break;
    case 2: {
        const QColor glow = warn ? kWarn : kAccent;
        p.setPen(QPen(QColor(glow.red(), glow.green(), glow.blue(), 200), 1));
        p.setBrush(QColor(glow.red(), glow.green(), glow.blue(), 46));
        p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        return;  // an overlay: no glyph, it lies over the frame shown
    }
    default:
        fill_vertical(p, body, QColor(0x24, 0x28, 0x2d), QColor(0x1f, 0x22, 0x27), radius);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x2e, 0x33, 0x39), 1));
        p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        // The disabled frame dims only the glyph; opacity is restored so later frames of the strip
        // draw at full strength.
        p.setOpacity(0.35);
        draw_glyph(p, f, glyph, false);
        p.setOpacity(1);
        return;
    }
    // Frames 0 and 1 reach here; frame 1 draws its glyph in white.
    draw_glyph(p, f, glyph, frame == 1);
}

// The track groove of a fader cell, lit or not, along its value axis.
void draw_fader_track(QPainter& p, const FaderRow& row, bool horizontal, const QPointF& origin, bool lit)
{
    const qreal lo = std::min(row.p0, row.p1), hi = std::max(row.p0, row.p1);
    // The groove is 22 % of the cross size, at least 3 px: skin 0 (w 18) gives 3.96, the
    // horizontal skin 5 (h 22) 4.84.
    const qreal groove = std::max<qreal>(3, (horizontal ? row.h : row.w) * 0.22);
    // For skin 0 at the origin this is x 7.02..10.98 and y 12..86, i.e. c ± half the groove across
    // and lo..hi along.
    const QRectF r = horizontal ? QRectF(origin.x() + lo, origin.y() + row.c - groove / 2, hi - lo, groove)
                                : QRectF(origin.x() + row.c - groove / 2, origin.y() + lo, groove, hi - lo);
    p.setPen(Qt::NoPen);
    if (lit) {
        // The lit gradient runs across the groove, top to bottom for the horizontal skin and left
        // to right for vertical ones.
        QLinearGradient g(r.topLeft(), horizontal ? r.bottomLeft() : r.topRight());
        g.setColorAt(0, QColor(0x6e, 0xe8, 0xf5));
        g.setColorAt(1, kAccentDeep);
        p.setBrush(g);
    } else {
        p.setBrush(kEdgeDark);
    }
    p.drawRoundedRect(r, groove / 2, groove / 2);
    p.setPen(QPen(QColor(255, 255, 255, lit ? 60 : 20), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), groove / 2, groove / 2);
}

// A thumb at origin: 0 normal, 1 focused, 2 disabled.
void draw_fader_thumb(QPainter& p, const FaderRow& row, bool horizontal, const QPointF& origin, int look)
{
    // The thumb picture sits at the cell's top-left corner; its size comes from the row, not the
    // cell.
    const QRectF r(origin, QSizeF(row.tw, row.th));
    const QRectF body = r.adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor top = look == 2 ? QColor(0x2a, 0x2e, 0x33) : QColor(0x5a, 0x62, 0x6d);
    const QColor bottom = look == 2 ? QColor(0x22, 0x25, 0x29) : QColor(0x2c, 0x31, 0x38);
    fill_vertical(p, body, top, bottom, 2.5);
    bevel(p, body, look == 1 ? kAccent : kEdge, 2.5);
    const QColor line = look == 0 ? QColor(0xe0, 0xe6, 0xea) : look == 1 ? kAccent : QColor(0x50, 0x55, 0x5c);
    p.setPen(QPen(line, horizontal ? 2 : 2));
    const QPointF c = r.center();
    // The grip line runs across the direction of travel: vertical on the horizontal skin,
    // horizontal on the others.
    if (horizontal)
        p.drawLine(QPointF(c.x(), r.top() + 3), QPointF(c.x(), r.bottom() - 3));
    else
        p.drawLine(QPointF(r.left() + 3, c.y()), QPointF(r.right() - 3, c.y()));
}

}  // namespace

QImage draw_button_strip(int frame_w, int h, int glyph)
{
    QImage image = blank(frame_w * 4, h);
    QPainter p;
    begin(p, image);
    // Frames lie left to right at multiples of frame_w, e.g. 83 px apart for the command button.
    for (int frame = 0; frame < 4; ++frame)
        draw_button_frame(p, QRectF(frame * frame_w, 0, frame_w, h), frame, glyph);
    return image;
}

QImage draw_band_switch()
{
    constexpr int kSize = 14;
    QImage image = draw_button_strip(kSize, kSize, kNoGlyph);
    // The ordinary strip lights the "on" frame; here the band's normal state is the lit one.
    const QImage off = image.copy(0, 0, kSize, kSize);
    const QImage on = image.copy(kSize, 0, kSize, kSize);
    QPainter p(&image);
    // Source mode replaces the pixels, alpha included, instead of blending the copy over the frame
    // already there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, on);
    p.drawImage(kSize, 0, off);
    return image;
}

QImage draw_combo_strip(int style)
{
    // Each row is width, height and the x where the text part ends; the arrow is centred in the
    // remainder, e.g. style 3 puts it at (86 + 109) / 2 = 97.5 with s = 24 / 7 ≈ 3.43.
    static constexpr int kStyles[5][3] = {{70, 15, 60}, {169, 19, 151}, {100, 22, 80}, {109, 24, 86}, {73, 19, 67}};
    const int w = kStyles[style][0], h = kStyles[style][1], text_right = kStyles[style][2];
    QImage image = blank(2 * w, h);
    QPainter p;
    begin(p, image);
    for (int frame = 0; frame < 2; ++frame) {
        const QRectF body(frame * w + 0.5, 0.5, w - 1, h - 1);
        const qreal radius = std::min<qreal>(4, h / 4.0);
        fill_vertical(p, body, QColor(0x14, 0x17, 0x1b), QColor(0x20, 0x24, 0x2a), radius);
        bevel(p, body, frame == 1 ? kAccent : kEdge, radius);
        // Drop arrow in the part right of the text.
        const qreal ax = frame * w + (text_right + w) / 2.0, ay = h / 2.0, s = std::max(2.0, h / 7.0);
        p.setPen(QPen(frame == 1 ? kAccent : kGlyph, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(ax - s, ay - s / 2), QPointF(ax, ay + s / 2), QPointF(ax + s, ay - s / 2)}));
    }
    return image;
}

QImage draw_fader_skin(int skin)
{
    const FaderRow& row = kFaderRows[skin];
    const bool horizontal = skin == 5;
    // step is one cell: down the image for the horizontal skin, across it otherwise.
    const QPointF step = horizontal ? QPointF(0, row.h) : QPointF(row.w, 0);
    QImage image = horizontal ? blank(row.w, row.h * 5) : blank(row.w * 5, row.h);
    QPainter p;
    begin(p, image);
    draw_fader_track(p, row, horizontal, QPointF(0, 0), true);
    draw_fader_track(p, row, horizontal, step, false);
    for (int look = 0; look < 3; ++look)
        draw_fader_thumb(p, row, horizontal, step * (2 + look), look);
    return image;
}

QImage draw_knob_strip()
{
    QImage image = blank(144, 48);
    QPainter p;
    begin(p, image);
    for (int look = 0; look < 3; ++look) {
        // Each 48-px frame holds a knob of radius 19 centred at 24 + 48 * look, with the
        // gradient's bright spot up and to the left.
        const QPointF c(look * 48 + 24, 24);
        QRadialGradient g(c + QPointF(-6, -8), 30);
        g.setColorAt(0, look == 2 ? QColor(0x34, 0x38, 0x3e) : QColor(0x5c, 0x64, 0x6f));
        g.setColorAt(1, look == 2 ? QColor(0x1c, 0x1f, 0x23) : QColor(0x1e, 0x22, 0x27));
        p.setBrush(g);
        p.setPen(QPen(look == 1 ? kAccent : kEdge, look == 1 ? 2 : 1));
        p.drawEllipse(c, 19, 19);
        p.setPen(QPen(look == 2 ? QColor(0x55, 0x5a, 0x61) : (look == 1 ? kAccent : QColor(0xe0, 0xe6, 0xea)), 2.5,
                      Qt::SolidLine, Qt::RoundCap));
        // The pointer runs straight up from 7 to 16 px above the centre, inside the 19-px rim.
        p.drawLine(c + QPointF(0, -7), c + QPointF(0, -16));
    }
    return image;
}

QImage draw_icon(int size)
{
    QImage image = blank(size, size);
    QPainter p;
    begin(p, image);
    // All coordinates below are in a 256-unit space scaled to size: at 16 px one unit is 0.0625
    // px.
    p.scale(size / 256.0, size / 256.0);
    const QRectF body(8, 8, 240, 240);
    fill_vertical(p, body, QColor(0x30, 0x37, 0x40), QColor(0x12, 0x15, 0x19), 48);
    p.setPen(QPen(kEdge, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body.adjusted(2, 2, -2, -2), 46, 46);
    // Three faders under a response curve.
    for (int i = 0; i < 3; ++i) {
        const qreal x = 72 + i * 56;
        p.setPen(QPen(kEdgeDark, 10, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, 120), QPointF(x, 212));
        p.setPen(QPen(kGlyph, 1));
        p.setBrush(QColor(0xd8, 0xde, 0xe4));
        // The middle thumb sits higher (y 128) than its neighbours (y 168).
        p.drawRoundedRect(QRectF(x - 16, 150 + (i == 1 ? -22 : 18), 32, 14), 4, 4);
    }
    QPainterPath curve;
    curve.moveTo(36, 128);
    curve.cubicTo(86, 128, 96, 56, 128, 56);
    curve.cubicTo(160, 56, 170, 104, 220, 96);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kAccent, 12, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(curve);
    return image;
}

}  // namespace qrt::gui::art
