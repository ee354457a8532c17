// The resource table of the artwork, its cache, and the window backgrounds.
#include "gui/artwork/artwork.h"

#include "gui/artwork/artwork_paint.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <map>
#include <mutex>

namespace qrt::gui {

namespace art {

// A transparent starting canvas in the premultiplied format every image of the table uses.
QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void begin(QPainter& p, QImage& image)
{
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Fills r with a top-to-bottom gradient and no outline; a radius of zero or less gives square
// corners. It leaves the pen and brush changed, so later drawing sets its own.
void fill_vertical(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom, qreal radius)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    if (radius > 0)
        p.drawRoundedRect(r, radius, radius);
    else
        p.drawRect(r);
}

// The edge is drawn half a pixel inside r so the 1-px pen lands on whole pixels, and the highlight
// line sits 1.5 px below the top, stopping radius short of each end to keep clear of the rounded
// corners.
void bevel(QPainter& p, const QRectF& r, const QColor& edge, qreal radius)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(edge, 1));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(QPen(kHighlight, 1));
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
}

}  // namespace art

namespace {

using namespace art;

// Letter spacing grows with size: at 13 px each letter gets 3.25 px extra.
QFont wordmark_font(qreal pixels)
{
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    f.setPixelSize(int(pixels));
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, pixels * 0.25);
    return f;
}

// A plain area reserved for an embedded window: darker well with a crisp frame.
void draw_window_area(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom)
{
    fill_vertical(p, r, top, bottom);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kEdgeDark, 1));
    // Two nested 1-px frames, the outer inset 0.5 and the inner 1.5, each landing on whole pixels.
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(QColor(0x2c, 0x32, 0x3a), 1));
    p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
}

QImage draw_main_background()
{
    QImage image = blank(1200, 680);
    QPainter p;
    begin(p, image);
    fill_vertical(p, QRectF(0, 0, 1200, 680), kBase, kDeep);
    // Title strip: model lettering centred, clear of the title label at the left.
    fill_vertical(p, QRectF(0, 0, 1200, 27), QColor(0x2c, 0x32, 0x3a), QColor(0x1f, 0x24, 0x2a));
    p.setPen(QPen(kHighlight, 1));
    p.drawLine(QPointF(0, 0.5), QPointF(1200, 0.5));
    p.setPen(QPen(QColor(kAccentDeep.red(), kAccentDeep.green(), kAccentDeep.blue(), 200), 1));
    // The accent line at y 26.5 fills the last pixel row of the 27-px title strip.
    p.drawLine(QPointF(0, 26.5), QPointF(1200, 26.5));
    p.setFont(wordmark_font(13));
    p.setPen(QColor(0x8f, 0xa3, 0xb0, 150));
    p.drawText(QRectF(450, 0, 300, 27), Qt::AlignCenter, QStringLiteral("QRT812-XE"));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // A 36-px underline centred under the lettering: 582 + 18 = 600, half of 1200.
    p.drawRoundedRect(QRectF(582, 21, 36, 2), 1, 1);
    // Command row.
    fill_vertical(p, QRectF(0, 27, 1200, 36), QColor(0x23, 0x28, 0x2e), QColor(0x1b, 0x1f, 0x24));
    p.setPen(QPen(kEdgeDark, 1));
    p.drawLine(QPointF(0, 62.5), QPointF(1200, 62.5));
    // The channel window's area, then the EQ window's area over it.
    draw_window_area(p, QRectF(0, 63, 1200, 617), QColor(0x1a, 0x1d, 0x22), QColor(0x14, 0x17, 0x1b));
    // Painted second so it lies over the channel area: x 264..1200, y 63..574, leaving the channel
    // area visible left of x 264 and below y 574.
    draw_window_area(p, QRectF(264, 63, 936, 511), QColor(0x1d, 0x21, 0x27), QColor(0x17, 0x1a, 0x1f));
    // Outer frame of the whole window.
    p.setPen(QPen(kEdge, 1));
    p.setBrush(Qt::NoBrush);
    // The outer frame is drawn last so nothing painted before covers it.
    p.drawRect(QRectF(0.5, 0.5, 1199, 679));
    return image;
}

// The progress panel; filled draws the groove full of the accent (bitmap 132).
QImage draw_progress_panel(bool filled)
{
    QImage image = blank(541, 161);
    QPainter p;
    begin(p, image);
    const QRectF body(0, 0, 541, 161);
    fill_vertical(p, body, QColor(0x2c, 0x32, 0x3a), QColor(0x15, 0x18, 0x1c));
    bevel(p, body, kEdge, 6);
    // The groove spans the bar's 0..100 % range (x 20..516).
    const QRectF groove(20, 48, 496, 30);
    // The groove spans x 20..516 and y 48..78; the bottom highlight runs 7 px in from each end,
    // matching the corner radius.
    fill_vertical(p, groove, QColor(0x0a, 0x0c, 0x0f), QColor(0x14, 0x17, 0x1b), 7);
    p.setPen(QPen(QColor(255, 255, 255, 22), 1));
    p.drawLine(QPointF(groove.left() + 7, groove.bottom() + 0.5), QPointF(groove.right() - 7, groove.bottom() + 0.5));
    if (filled) {
        // The bar is inset 2 px inside the groove, x 22..514 and y 50..76, so the groove's dark
        // rim stays visible around it.
        const QRectF bar = groove.adjusted(2, 2, -2, -2);
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, QColor(0x6e, 0xe8, 0xf5));
        g.setColorAt(0.45, kAccent);
        g.setColorAt(1, kAccentDeep);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(bar, 5, 5);
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.drawLine(QPointF(bar.left() + 5, bar.top() + 1.5), QPointF(bar.right() - 5, bar.top() + 1.5));
    }
    return image;
}

QImage draw_graph_background()
{
    QImage image = blank(925, 202);
    QPainter p;
    begin(p, image);
    fill_vertical(p, QRectF(0, 0, 925, 202), QColor(0x16, 0x1a, 0x1f), QColor(0x0e, 0x11, 0x14));
    // A faint accent glow centred near the top middle (462, 60), radius 520, fading to
    // transparent.
    QRadialGradient glow(QPointF(462, 60), 520);
    glow.setColorAt(0, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 14));
    glow.setColorAt(1, Qt::transparent);
    p.setBrush(glow);
    p.drawRect(QRectF(0, 0, 925, 202));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kEdge, 1));
    p.drawRect(QRectF(0.5, 0.5, 924, 201));
    return image;
}

QImage draw_route_cell()
{
    QImage image = blank(118, 65);
    QPainter p;
    begin(p, image);
    const QRectF r(3, 3, 112, 59);
    fill_vertical(p, r, QColor(0x2b, 0x31, 0x38), QColor(0x20, 0x24, 0x2a), 5);
    bevel(p, r, kEdge, 5);
    p.setPen(QPen(QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 70), 1));
    p.drawLine(QPointF(r.left() + 8, r.bottom() - 3.5), QPointF(r.right() - 8, r.bottom() - 3.5));
    return image;
}

// size is the size the drawn image has, reported without drawing; draw receives the resource
// number so one function can serve a run of numbers.
struct Entry {
    QSize size;
    QImage (*draw)(int number);
};

const std::map<int, Entry>& table()
{
    // Built once on first use, with thread-safe static initialisation; the lambdas capture
    // nothing, so each converts to the plain function pointer Entry::draw holds.
    static const std::map<int, Entry> entries = [] {
        std::map<int, Entry> t;
        t[kAppIcon] = {{256, 256}, [](int) { return draw_icon(256); }};
        t[kProgressBackground] = {{541, 161}, [](int) { return draw_progress_panel(false); }};
        t[kProgressBar] = {{541, 161}, [](int) { return draw_progress_panel(true); }};
        t[kEqFaderSkin] = {{75, 97}, [](int) { return draw_fader_skin(3); }};
        t[kMainBackground] = {{1200, 680}, [](int) { return draw_main_background(); }};
        t[kInputComboSkin] = {{218, 24}, [](int) { return draw_combo_strip(3); }};
        t[kCloseButton] = {{188, 20}, [](int) { return draw_button_strip(47, 20, kCloseGlyph); }};
        t[kMaximiseButton] = {{112, 20}, [](int) { return draw_button_strip(28, 20, kMaximiseGlyph); }};
        t[kMinimiseButton] = {{112, 20}, [](int) { return draw_button_strip(28, 20, kMinimiseGlyph); }};
        t[kCommandButton] = {{332, 25}, [](int) { return draw_button_strip(83, 25, kNoGlyph); }};
        t[kSpeakerButton] = {{112, 24}, [](int) { return draw_button_strip(28, 24, kSpeakerGlyph); }};
        t[kToggleButton] = {{360, 26}, [](int) { return draw_button_strip(90, 26, kNoGlyph); }};
        t[kBandPassSwitch] = {{56, 14}, [](int) { return draw_band_switch(); }};
        const QSize combo[5] = {{70, 15}, {169, 19}, {100, 22}, {109, 24}, {73, 19}};
        // Each combo style gets two frames side by side; style 3 (109 x 24) gives 218 x 24 at 153,
        // the same size as kInputComboSkin. The lambda recovers the style from the number, e.g.
        // 152 - 150 = 2.
        for (int s = 0; s < 5; ++s)
            t[kComboSkinBase + s] = {{combo[s].width() * 2, combo[s].height()},
                                     [](int n) { return draw_combo_strip(n - kComboSkinBase); }};
        t[kGraphBackground] = {{925, 202}, [](int) { return draw_graph_background(); }};
        t[kRouteCell] = {{118, 65}, [](int) { return draw_route_cell(); }};
        t[kRouteSwitch] = {{136, 20}, [](int) { return draw_button_strip(34, 20, kPowerGlyph); }};
        const QSize fader[8] = {{18, 98}, {40, 114}, {64, 114}, {15, 97}, {38, 122}, {131, 22}, {79, 137}, {22, 181}};
        // Five cells per skin: side by side for the vertical skins, e.g. skin 0 is 90 x 98, and
        // stacked for the horizontal skin 5, which is 131 x 110. 193 draws skin 3, like
        // kEqFaderSkin, at 75 x 97.
        for (int k = 0; k < 8; ++k) {
            const QSize cells = k == 5 ? QSize(fader[k].width(), fader[k].height() * 5)
                                       : QSize(fader[k].width() * 5, fader[k].height());
            t[kFaderSkinBase + k] = {cells, [](int n) { return draw_fader_skin(n - kFaderSkinBase); }};
        }
        t[kKnobSkin] = {{144, 48}, [](int) { return draw_knob_strip(); }};
        return t;
    }();
    return entries;
}

}  // namespace

QImage resource_image(int number)
{
    // An unknown number returns a null image before the lock is taken and is never cached.
    const auto& t = table();
    const auto it = t.find(number);
    if (it == t.end())
        return {};
    // The lock is held while drawing, so concurrent first requests for one number draw it once;
    // the returned QImage shares data with the cached one until either is changed.
    static std::mutex mutex;
    static std::map<int, QImage> cache;
    std::lock_guard lock(mutex);
    auto cached = cache.find(number);
    if (cached == cache.end())
        cached = cache.emplace(number, it->second.draw(number)).first;
    return cached->second;
}

QSize resource_size(int number)
{
    const auto& t = table();
    const auto it = t.find(number);
    return it == t.end() ? QSize() : it->second.size;
}

const std::vector<int>& resource_numbers()
{
    // std::map iterates in ascending key order, so the list comes out sorted; it is built once.
    static const std::vector<int> numbers = [] {
        std::vector<int> n;
        for (const auto& [number, entry] : table())
            n.push_back(number);
        return n;
    }();
    return numbers;
}

QIcon application_icon()
{
    QIcon icon;
    // Only the 256-px image comes from the cache; the smaller sizes are drawn anew on each call,
    // each scaled from the same 256-unit drawing.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(size == 256 ? resource_image(kAppIcon) : draw_icon(size)));
    return icon;
}

}  // namespace qrt::gui
