// The response graph's pictures: the background with its grid, the handle and knob sprites,
// the curves, and the composed frame the screen shows.
#include "gui/controls/response_graph.h"

#include "dsp/grids.h"
#include "gui/artwork/artwork.h"
#include "gui/controls/offscreen_image.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace qrt::gui {

namespace {

constexpr QRgb kFallbackFill = 0xFF1D191A;
constexpr QRgb kOtherCurve = 0x80FFFFFF;
constexpr QRgb kShownLegend = 0xFFFFFF00;
constexpr QRgb kKnobReleased = 0xC8FFFF00;
constexpr QRgb kKnobPressed = 0xFAB00E1A;
constexpr QRgb kHandleBacking = 0x0A000000;
constexpr QRgb kBannerText = 0x80FFFFFF;
constexpr int kBannerWidth = 512, kBannerHeight = 64;
constexpr int kBannerShownWidth = 448;

struct FrequencyLine {
    double frequency;
    const char* label;
};
// The "20" line stands at 19 Hz so that it falls on the plot's left edge.
constexpr FrequencyLine kFrequencyLines[] = {
    {19, "20"},  {30, ""},   {40, ""},     {50, "50"},   {60, ""},    {70, ""},    {80, ""},
    {90, ""},    {100, "100"}, {200, "200"}, {300, ""},  {400, ""},   {500, "500"}, {600, ""},
    {700, ""},   {800, ""},  {900, ""},    {1000, "1K"}, {2000, "2K"}, {3000, ""},  {4000, ""},
    {5000, "5K"}, {6000, ""}, {7000, ""},  {8000, ""},   {9000, ""},  {10000, "10K"}, {20000, "20K"},
};

// Arrow outlines in percent of a knob cell.
constexpr QPointF kLeftArrow[] = {{10, 50}, {48, 10}, {48, 31}, {90, 31}, {90, 69}, {48, 69}, {48, 90}, {10, 50}};
constexpr QPointF kRightArrow[] = {{10, 31}, {51, 31}, {51, 10}, {90, 50}, {51, 90}, {51, 69}, {10, 69}, {10, 31}};

QFont pixel_font(const char* family, double pixels, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(std::max(1, static_cast<int>(pixels)));
    f.setBold(bold);
    return f;
}

QPen pen_of(QRgb colour, double width) { return QPen(QColor::fromRgba(colour), width); }

QPolygonF arrow_in(const QPointF (&corners)[8], const QRectF& cell)
{
    QPolygonF poly;
    for (const QPointF& c : corners)
        poly << QPointF(cell.left() + c.x() * cell.width() / 100.0, cell.top() + c.y() * cell.height() / 100.0);
    return poly;
}

QString element_caption(int element)
{
    if (element == ResponseGraph::kHighPass) return QStringLiteral("H");
    if (element == ResponseGraph::kLowPass) return QStringLiteral("L");
    return QString::number(element - dsp::kFirstBandElement + 1);
}

}  // namespace

// --- Drawn once per layout ---

void ResponseGraph::build_background()
{
    // The fonts are set before the size check so they always follow the current scale_, even when
    // the widget has no area. build_sprites draws its captions with caption_font_, so it relies on
    // this having run first.
    axis_font_ = pixel_font("Times New Roman", 12 * scale_, false);
    caption_font_ = pixel_font("Arial", 12 * scale_, true);
    legend_font_ = pixel_font("Arial", 10 * scale_, true);
    // With no area the background stays null, so compose produces a null frame and paintEvent
    // draws nothing.
    if (width() <= 0 || height() <= 0) {
        background_ = QImage();
        return;
    }
    background_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&background_);
    p.setRenderHint(QPainter::Antialiasing);
    // There are three fallbacks in turn: the artwork stretched over the whole widget, else the
    // parent's pixels under this widget, else a flat fill.
    const QImage art = resource_image(kGraphBackground);
    if (!art.isNull()) p.drawImage(rect(), art);
    else if (parent_background_) p.drawImage(0, 0, OffscreenImage::copy_under(parent_background_, this));
    else p.fillRect(rect(), QColor::fromRgba(kFallbackFill));
    // The grid is drawn into the cached background, so it is paid for once per layout and not on
    // every frame.
    draw_grid(p);
}

void ResponseGraph::draw_grid(QPainter& p)
{
    const int left = plot_.left(), top = plot_.top(), right = plot_right(), bottom = plot_bottom();
    // Lines sit on pixel centres so that a 1-pixel pen stays one pixel wide.
    p.setPen(pen_of(grid_colour_, 1));
    // Nine horizontal lines split h_ into eighths, with k = 0 at the top and k = 8 at the bottom.
    // Each y is truncated and then moved onto a pixel centre.
    for (int k = 0; k <= 8; ++k) {
        const double y = static_cast<int>(top + k * h_ / 8.0) + 0.5;
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }
    p.setFont(axis_font_);
    const int text_h = QFontMetrics(axis_font_).height();
    p.setPen(pen_of(text_colour_, 1));
    // Only every second line gets a label, which gives five. With kTop 160 and kBottom −160, for
    // instance, k = 2 gives 160 − 320·2/8 = 80 tenths, printed "+8", and k = 8 gives "-16".
    for (int k = 0; k <= 8; k += 2) {
        const int tenths = kTop - (kTop - kBottom) * k / 8;
        // Only positive values get a plus sign. A value of zero tenths prints as "0".
        const QString text = QString::asprintf(tenths >= 1 ? "+%.0f" : "%.0f", tenths / 10.0);
        const int y = static_cast<int>(top + k * h_ / 8.0);
        // The label box ends 5 px left of the plot and is two text heights tall, so the text stays
        // vertically centred on its line.
        p.drawText(QRect(0, y - text_h, left - 5, 2 * text_h), Qt::AlignRight | Qt::AlignVCenter, text);
    }
    for (const FrequencyLine& line : kFrequencyLines) {
        // x_of gives the offset from the plot's left edge. Every line is drawn half a pixel right,
        // on the column's centre.
        const int x = left + x_of(line.frequency);
        p.setPen(pen_of(grid_colour_, 1));
        p.drawLine(QPointF(x + 0.5, top), QPointF(x + 0.5, bottom));
        // An empty label means the line is drawn with no text under it.
        if (*line.label == '\0') continue;
        const QString text = QString::fromLatin1(line.label);
        const int w = QFontMetrics(axis_font_).horizontalAdvance(text);
        p.setPen(pen_of(text_colour_, 1));
        // The box is centred on the line, 2 px below the plot, and one pixel wider on each side
        // than the text.
        p.drawText(QRect(x - w / 2 - 1, bottom + 2, w + 2, text_h), Qt::AlignCenter, text);
    }
}

void ResponseGraph::build_sprites()
{
    // The handle sheet is one column of square cells, one per element, with cell e at y = e·hs.
    // draw_handles copies cells by the same index. The minimum of 1 keeps the image from being
    // null.
    const int hs = std::max(1, handle_size());
    handle_sheet_ = QImage(hs, hs * kElements, QImage::Format_ARGB32_Premultiplied);
    handle_sheet_.fill(Qt::transparent);
    {
        QPainter p(&handle_sheet_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(caption_font_);
        // c is the cell's radius. For hs = 24, c = 12: the filled disc has radius 8, and the ring
        // at radius 10 with a 2 px pen covers 9 to 11, inside the cell.
        const double c = hs / 2.0;
        for (int e = 0; e < kElements; ++e) {
            const QColor colour = QColor::fromRgba(kElementColours[static_cast<std::size_t>(e)]);
            const QRectF cell(0, e * hs, hs, hs);
            const QPointF centre = cell.center();
            p.setClipRect(cell);  // the 2-px ticks must not spill into the next sprite
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(kHandleBacking));
            p.drawEllipse(cell);
            p.setBrush(colour);
            p.drawEllipse(centre, c - 4, c - 4);
            p.setBrush(Qt::NoBrush);
            p.setPen(pen_of(colour.rgba(), 2));
            p.drawEllipse(centre, c - 2, c - 2);
            // Two 6 px ticks stand at the centre column, one from the top edge of the cell and one
            // from its bottom edge.
            p.drawLine(QPointF(centre.x(), cell.top()), QPointF(centre.x(), cell.top() + 6));
            p.drawLine(QPointF(centre.x(), cell.bottom() - 6), QPointF(centre.x(), cell.bottom()));
            p.setPen(Qt::white);
            p.drawText(cell, Qt::AlignCenter, element_caption(e));
        }
    }
    // The knob sheet is 2×2 cells: column 0 holds the left arrow and column 1 the right arrow; row
    // 0 is released and row 1 is pressed. draw_q_knobs picks cells by the same layout.
    knob_sheet_ = QImage(2 * hs, 2 * hs, QImage::Format_ARGB32_Premultiplied);
    knob_sheet_.fill(Qt::transparent);
    {
        QPainter p(&knob_sheet_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int row = 0; row < 2; ++row) {
            p.setBrush(QColor::fromRgba(row == 0 ? kKnobReleased : kKnobPressed));
            p.drawPolygon(arrow_in(kLeftArrow, QRectF(0, row * hs, hs, hs)));
            p.drawPolygon(arrow_in(kRightArrow, QRectF(hs, row * hs, hs, hs)));
        }
    }
    // The banner has a fixed pixel size and a fixed 48 px font, independent of scale_.
    banner_ = QImage(kBannerWidth, kBannerHeight, QImage::Format_ARGB32_Premultiplied);
    banner_.fill(Qt::transparent);
    QPainter p(&banner_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(pixel_font("Arial", 48, true));
    p.setPen(QColor::fromRgba(kBannerText));
    p.drawText(banner_.rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("EQ PASS"));
}

// --- Curves ---

void ResponseGraph::update_curves()
{
    // Only shown channels that have changed are recomputed, but the current channel is recomputed
    // on every call, which also rebuilds its smooth curve.
    for (int c = 0; c < kMaxChannels; ++c) {
        const Channel& ch = channels_[static_cast<std::size_t>(c)];
        if ((ch.shown && ch.changed) || c == current_) update_curve(c);
    }
}

void ResponseGraph::update_curve(int channel)
{
    if (!valid_channel(channel)) return;
    Channel& ch = channels_[static_cast<std::size_t>(channel)];
    // changed is cleared first, so a channel that is not shown is recomputed only when it becomes
    // current.
    ch.changed = false;
    // There is one value per pixel column. Capping to the buffer size means a grid with more
    // points than the buffer draws only its first part.
    const int count = std::min(grid_.count(), static_cast<int>(curve_values_.size()));
    // curve_values_ is shared scratch space, so the polyline and the smooth curve must be built
    // from it before another channel's curve overwrites it.
    dsp::channel_curve(ch.elements, std::span<double>(curve_values_.data(), static_cast<std::size_t>(count)), grid_);
    rebuild_polyline(ch, count);
    if (channel == current_) rebuild_smooth_curve(count);
}

void ResponseGraph::rebuild_polyline(Channel& channel, int count)
{
    // Values are pixel offsets above y0, the zero-gain row, so a point's row is y0 − v.
    const int y0 = zero_line();
    const int left = plot_.left();
    auto& line = channel.polyline;
    line.clear();
    const auto values = std::span<const double>(curve_values_.data(), static_cast<std::size_t>(count));
    // A flat curve becomes two points, from one pixel left of the plot to the widget's right edge.
    if (std::all_of(values.begin(), values.end(), [](double v) { return v == 0.0; })) {
        line.emplace_back(left - 1, y0);
        line.emplace_back(width(), y0);
        return;
    }
    // Points on the same row add nothing to a polyline; dropping them keeps drawing cheap.
    line.emplace_back(0, y0);
    // The line starts at x = 0 and ends at width(), outside the plot; the clip to plot_ in
    // draw_curves hides both ends.
    int last = y0;
    for (int i = 0; i < count; ++i) {
        const double v = values[static_cast<std::size_t>(i)];
        // A non-finite value reads as 0, and the clamp keeps the int conversion in range.
        // Conversion truncates toward zero: 3.7 gives y0 − 3 and −3.7 gives y0 + 3.
        const int y = y0 - (std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e5, 1.0e5)) : 0);
        // For values 0, 0, 2, 2, 2 only i = 2 adds a point, at (left + 2, y0 − 2). The next kept
        // point or the final end point joins it directly.
        if (y == last) continue;
        line.emplace_back(left + i, y);
        last = y;
    }
    line.emplace_back(width(), y0);
}

// The current output's curve at sub-pixel heights, one point per column where it bends,
// so that the anti-aliased stroke is smooth instead of stepping from row to row.
void ResponseGraph::rebuild_smooth_curve(int count)
{
    const double y0 = zero_line();
    const int left = plot_.left();
    smooth_curve_.clear();
    // Unlike the polyline, the smooth curve starts one pixel left of the plot rather than at x =
    // 0.
    smooth_curve_.emplace_back(left - 1, y0);
    double slope = 0;
    for (int i = 0; i < count; ++i) {
        const double v = curve_values_[static_cast<std::size_t>(i)];
        const QPointF point(left + i, y0 - (std::isfinite(v) ? std::clamp(v, -1.0e5, 1.0e5) : 0.0));
        const QPointF& last = smooth_curve_.back();
        const double step = point.y() - last.y();
        // Points on a straight run add nothing; keep the ones where the curve bends.
        if (smooth_curve_.size() > 1 && std::abs(step - slope * (point.x() - last.x())) < 0.05 && i + 1 < count)
            continue;
        // The slope is measured from the last kept point, so small drift builds up until it passes
        // 0.05 and forces a point.
        slope = point.x() > last.x() ? step / (point.x() - last.x()) : 0.0;
        smooth_curve_.push_back(point);
    }
    smooth_curve_.emplace_back(width(), y0);
}

// --- Composition ---

void ResponseGraph::paintEvent(QPaintEvent*)
{
    // Each paint rebuilds the whole frame; update_curves inside compose recomputes only what is
    // needed.
    compose();
    if (composed_.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, composed_);
}

void ResponseGraph::compose()
{
    update_curves();
    if (background_.isNull()) {
        composed_ = QImage();
        return;
    }
    // The frame is reallocated only when the size or format changes. Because both then match, the
    // byte layouts match, and a single memcpy restores the background.
    if (composed_.size() != background_.size() || composed_.format() != background_.format())
        composed_ = QImage(background_.size(), background_.format());
    std::memcpy(composed_.bits(), background_.constBits(), static_cast<std::size_t>(background_.sizeInBytes()));

    QPainter p(&composed_);
    p.setRenderHint(QPainter::Antialiasing);
    draw_curves(p);
    // The opaque path in draw_curves leaves a clip to plot_ in place. It is cleared here so that
    // overlays drawn outside the plot, such as axis-side labels and the legend, are not cut off.
    p.setClipping(false);
    p.setOpacity(1.0);
    // Later calls draw on top, so the order from bottom to top is banner, knobs, handles, label,
    // legend.
    draw_banner(p);
    draw_q_knobs(p);
    draw_handles(p);
    draw_label(p);
    draw_legend(p);
}

void ResponseGraph::draw_curves(QPainter& p)
{
    // Translucent curves go through a layer: drawn opaque there, then blended in one step,
    // so that the joints of a curve's own segments do not double its opacity.
    auto blend_layer = [&](QRgb colour, auto&& draw) {
        // The layer is reallocated only on a size change and cleared on every use, so one
        // channel's strokes never show through in another pass.
        if (curve_layer_.size() != composed_.size()) curve_layer_ = QImage(composed_.size(), composed_.format());
        curve_layer_.fill(Qt::transparent);
        {
            QPainter layer(&curve_layer_);
            layer.setRenderHint(QPainter::Antialiasing);
            layer.setClipRect(plot_);
            // OR-ing in the top byte makes the pen fully opaque inside the layer. The colour's own
            // alpha is applied afterwards as painter opacity; an alpha of 128, for example, gives
            // 128/255 ≈ 0.5.
            layer.setPen(pen_of(colour | 0xFF000000u, 2));
            draw(layer);
        }
        p.save();
        p.setOpacity(qAlpha(colour) / 255.0);
        // Only the plot_ region is copied back, matching the layer's clip.
        p.drawImage(plot_, curve_layer_, plot_);
        p.restore();
    };
    // All shown channels other than the current one share one layer pass with a single opacity.
    bool others = false;
    for (int c = 0; c < kMaxChannels; ++c)
        others = others || (c != current_ && channels_[static_cast<std::size_t>(c)].shown);
    if (others) {
        blend_layer(kOtherCurve, [&](QPainter& layer) {
            for (int c = 0; c < kMaxChannels; ++c) {
                const Channel& ch = channels_[static_cast<std::size_t>(c)];
                if (c != current_ && ch.shown) stroke_curve(layer, ch.polyline);
            }
        });
    }
    const auto& mine = channels_[static_cast<std::size_t>(current_)].polyline;
    // An opaque current colour strokes the sub-pixel smooth curve directly under a clip. A
    // translucent one goes through the layer with the integer polyline instead.
    if (qAlpha(curve_colour_) == 255) {
        p.setClipRect(plot_);
        p.setPen(pen_of(curve_colour_, 2));
        stroke_smooth_curve(p);
    } else {
        blend_layer(curve_colour_, [&](QPainter& layer) { stroke_curve(layer, mine); });
    }
}

void ResponseGraph::stroke_curve(QPainter& p, const std::vector<QPoint>& line)
{
    // Separate square-capped segments instead of one polyline: a wide polyline goes through
    // the general stroker and costs several times more, and the caps fill the joints.
    if (line.size() < 2) return;
    // segments_ is a member that is reused on every frame, so the buffer is not allocated each
    // time.
    segments_.clear();
    for (std::size_t i = 1; i < line.size(); ++i) {
        segments_.push_back(line[i - 1]);
        segments_.push_back(line[i]);
    }
    QPen pen = p.pen();
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    // drawLines takes the number of lines, which is half the number of points pushed.
    p.drawLines(segments_.data(), static_cast<int>(segments_.size() / 2));
}

void ResponseGraph::stroke_smooth_curve(QPainter& p)
{
    if (smooth_curve_.size() < 2) return;
    smooth_segments_.clear();
    for (std::size_t i = 1; i < smooth_curve_.size(); ++i)
        smooth_segments_.emplace_back(smooth_curve_[i - 1], smooth_curve_[i]);
    QPen pen = p.pen();
    // Round caps join the sub-pixel segments without visible notches.
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLines(smooth_segments_.data(), static_cast<int>(smooth_segments_.size()));
}

void ResponseGraph::draw_banner(QPainter& p)
{
    // The banner is drawn only while eq_active_ is false. Only its first kBannerShownWidth columns
    // are copied.
    if (eq_active_) return;
    p.drawImage(QPoint(n_ / 2 - 64, plot_bottom() - 48), banner_, QRect(0, 0, kBannerShownWidth, kBannerHeight));
}

void ResponseGraph::draw_q_knobs(QPainter& p)
{
    // The knobs appear only for a band element whose handle is visible, and only while
    // q_knobs_visible_ is set.
    if (!is_band(selected_) || !handle_visible(selected_) || !q_knobs_visible_) return;
    const int hs = std::max(1, handle_size());
    for (const bool right : {false, true}) {
        const bool pressed = right ? right_knob_pressed_ : left_knob_pressed_;
        // The column is chosen by side and the row by the pressed state: for example, a pressed
        // right knob uses cell (hs, hs).
        const QRect source((right ? 1 : 0) * hs, (pressed ? 1 : 0) * hs, hs, hs);
        p.drawImage(square_at(q_knob_centre(right)), knob_sheet_, source);
    }
}

void ResponseGraph::draw_handles(QPainter& p)
{
    const int hs = std::max(1, handle_size());
    for (int e = 0; e < kElements; ++e) {
        if (!handle_visible(e)) continue;
        p.drawImage(square_at(handle_centre(e)), handle_sheet_, QRect(0, e * hs, hs, hs));
    }
}

QRect ResponseGraph::label_rect() const
{
    // The text size comes from caption_font_, the same font draw_label uses, so the measured box
    // matches what is drawn.
    const QFontMetrics fm(caption_font_);
    const QSize size(fm.horizontalAdvance(label_text()), fm.height());
    const int gap = static_cast<int>(12 * scale_);
    const QPoint c = handle_centre(label_);
    // This plot rectangle ends at plot_right() and plot_bottom(), so candidates are tested against
    // those edges.
    const QRect plot(QPoint(plot_.left(), plot_.top()), QPoint(plot_right(), plot_bottom()));
    // Below right, below left, above right, above left of the handle: the first that lies in
    // the plot and covers neither the handle nor its neighbours, else the first in the plot.
    const QRect candidates[] = {
        QRect(QPoint(c.x() + gap / 2, c.y() + gap), size),
        QRect(QPoint(c.x() - gap / 2 - size.width(), c.y() + gap), size),
        QRect(QPoint(c.x() + gap / 2, c.y() - gap - size.height()), size),
        QRect(QPoint(c.x() - gap / 2 - size.width(), c.y() - gap - size.height()), size),
    };
    // Only the label's own element and the elements just before and after it by index are checked
    // for overlap.
    auto covers_a_handle = [&](const QRect& r) {
        for (int e = label_ - 1; e <= label_ + 1; ++e)
            if (e >= 0 && e < kElements && handle_visible(e) && r.intersects(square_at(handle_centre(e))))
                return true;
        return false;
    };
    for (const QRect& r : candidates)
        if (plot.contains(r) && !covers_a_handle(r)) return r;
    // The second pass accepts overlap with a handle, as long as the label stays inside the plot.
    for (const QRect& r : candidates)
        if (plot.contains(r)) return r;
    // A plot too small for the text: keep it inside as far as it goes.
    QRect r = candidates[0];
    // Only the right and bottom edges are pulled back inside; the left and top edges can still
    // fall outside the plot.
    r.moveRight(std::min(r.right(), plot.right()));
    r.moveBottom(std::min(r.bottom(), plot.bottom()));
    return r;
}

void ResponseGraph::draw_label(QPainter& p)
{
    // A hidden handle hides its label too.
    if (!handle_visible(label_)) return;
    p.setFont(caption_font_);
    p.setPen(Qt::white);
    p.drawText(label_rect(), Qt::AlignCenter, label_text());
}

void ResponseGraph::draw_legend(QPainter& p)
{
    if (!legend_shown_) return;
    // Antialiasing is turned off so the 1 px outlines stay crisp. Shrinking the box by one keeps
    // the outline inside it.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(legend_font_);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < static_cast<int>(legend_boxes_.size()); ++i) {
        // Colour priority is: the current channel gets the curve colour, other shown channels get
        // kShownLegend, and the rest get the text colour.
        const QRgb colour = i == current_ ? curve_colour_ : channel_shown(i) ? kShownLegend : text_colour_;
        const QRect box = legend_boxes_[static_cast<std::size_t>(i)];
        p.setPen(pen_of(colour, 1));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.drawText(box, Qt::AlignCenter, QString::asprintf("CH%d", i + 1));
    }
}

QString ResponseGraph::label_text() const
{
    // label_ is clamped, so an out-of-range value reads the nearest element rather than indexing
    // past the array.
    const int e = std::clamp(label_, 0, kElements - 1);
    const dsp::FilterElement& el = elements(current_)[static_cast<std::size_t>(e)];
    // One decimal place is shown only in grid mode and below 100 Hz. For example, 63.5 Hz reads
    // F:63.5 there and F:64 otherwise.
    const bool fine = frequency_mode_ == kModeGrid && el.frequency < 100.0;
    if (is_band(e))
        return QString::asprintf(fine ? "F:%0.1f Q:%0.2f G:%0.1f" : "F:%0.0f Q:%0.2f G:%0.1f", el.frequency, el.q, el.gain);
    // At 19.7 Hz and below a crossover draws flat and is sent as off, so it reads as off too.
    if (el.frequency >= 20000.0 || el.frequency <= 19.7) return QStringLiteral("F:OFF");
    // Crossover frequencies strictly between 19.7 and 20000 are shown as numbers.
    return QString::asprintf(fine ? "F:%0.1f" : "F:%0.0f", el.frequency);
}

}  // namespace qrt::gui
