// The fader's geometry, value mapping, input handling and skinned painting.
#include "gui/controls/fader.h"

#include "gui/controls/accessible_controls.h"
#include "gui/controls/control_notify.h"
#include "gui/controls/offscreen_image.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace qrt::gui {

namespace {

// Each row holds the SkinRow fields in declared order: the minimum and maximum track ends and the
// cross-axis centre, then the track piece size and the thumb size. All are in native skin pixels.
constexpr std::array<Fader::SkinRow, Fader::kSkinCount> kSkins{{
    {86, 9, 12, 18, 98, 16, 23},
    {100, 32, 13, 40, 114, 17, 28},
    {100, 32, 13, 64, 114, 17, 28},
    {84, 7, 12, 15, 97, 15, 25},
    {111, 30, 10, 38, 122, 16, 23},
    {15, 11, 116, 131, 22, 30, 20},
    {125, 39, 12, 79, 137, 16, 23},
    {166, 11, 15, 22, 181, 20, 30},
}};

// Skin 5 is the one horizontal track; its pieces are stacked rather than placed side by side.
bool skin_is_horizontal(int skin) { return skin == 5; }

}  // namespace

Fader::SkinRow Fader::skin_row(int skin)
{
    // An out-of-range skin number reads the nearest row, so -1 reads row 0 and 9 reads row 7.
    return kSkins[static_cast<std::size_t>(std::clamp(skin, 0, kSkinCount - 1))];
}

QSize Fader::skin_image_size(int skin)
{
    const SkinRow r = skin_row(skin);
    // A horizontal image is two tracks plus a thumb high, and wide enough for either a track or
    // three thumbs. A vertical image is two track columns plus three thumbs wide.
    if (skin_is_horizontal(skin))
        return {std::max(r.width, 3 * r.thumb_width), 2 * r.height + r.thumb_height};
    return {2 * r.width + 3 * r.thumb_width, std::max(r.height, r.thumb_height)};
}

QRect Fader::track_source(int skin, bool filled)
{
    const SkinRow r = skin_row(skin);
    if (skin_is_horizontal(skin))
        return {0, filled ? 0 : r.height, r.width, r.height};
    return {filled ? 0 : r.width, 0, r.width, r.height};
}

QRect Fader::thumb_source(int skin, ThumbLook look)
{
    const SkinRow r = skin_row(skin);
    // The enum value is the thumb's index among the three, so Focused (1) starts one thumb width
    // after Normal.
    const int i = static_cast<int>(look);
    if (skin_is_horizontal(skin))
        return {i * r.thumb_width, 2 * r.height, r.thumb_width, r.thumb_height};
    return {2 * r.width + i * r.thumb_width, 0, r.thumb_width, r.thumb_height};
}

Fader::Fader(int id, QWidget* parent) : QWidget(parent), id_(id)
{
    install_accessible_controls();
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    update_geometry();
}

void Fader::configure_fader(int skin, OffscreenImage* background, const QImage& skin_image)
{
    skin_ = std::clamp(skin, 0, kSkinCount - 1);
    skin_image_ = skin_image;
    background_ = background;
    // Clearing the cache makes the next paint copy the new background. Geometry is recomputed
    // because the new row moves the track ends and resizes the thumb.
    bg_cache_ = QImage();
    update_geometry();
    update();
}

void Fader::set_fader_gain(double gain)
{
    // With scale 10, a gain of 3.57 gives trunc(35.7) = 35 before clamping. This goes through
    // set_value, so no notify is sent.
    set_value(clamp(std::trunc(static_cast<double>(scale_) * gain)));
}

void Fader::set_value(int value)
{
    const int was = value_;
    value_ = clamp(value);
    update();
    if (was != value_)
        announce_value_change(this, value_);
}

void Fader::set_range(int minimum, int maximum)
{
    // Reversed bounds are swapped, so set_range(100, 0) gives 0..100. The current value is
    // reclamped without notifying.
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    value_ = clamp(value_);
    update();
}

void Fader::set_vertical(bool vertical)
{
    vertical_ = vertical;
    update_geometry();
    update();
}

int Fader::clamp(double v) const
{
    // NaN maps to the minimum. Other values are clamped and then truncated toward zero by the
    // cast, so 12.9 becomes 12.
    if (std::isnan(v))
        return minimum_;
    return static_cast<int>(std::clamp(v, static_cast<double>(minimum_), static_cast<double>(maximum_)));
}

void Fader::update_geometry()
{
    const SkinRow r = skin_row(skin_);
    // sx and sy scale the native track piece to the client. along and across decide which factor
    // moves the track ends and which moves the centre line, so one row serves both orientations.
    // The thumb always scales by sx and sy directly.
    const float sx = static_cast<float>(width()) / static_cast<float>(r.width);
    const float sy = static_cast<float>(height()) / static_cast<float>(r.height);
    const float along = vertical_ ? sy : sx;
    const float across = vertical_ ? sx : sy;
    p0_ = r.p0 * along;
    p1_ = r.p1 * along;
    c_ = r.c * across;
    thumb_w_ = static_cast<int>(r.thumb_width * sx);
    thumb_h_ = static_cast<int>(r.thumb_height * sy);
}

// Measured from the minimum, so ranges that start above zero map onto the track as well.
double Fader::value_to_position(int value) const
{
    const double range = static_cast<double>(maximum_) - minimum_;
    if (range == 0)
        return p0_;
    // Example: range 0..100, p0 200, p1 20. Value 50 gives 200 + 50 × (20 − 200) / 100 = 110. A p1
    // below p0 puts the maximum at the smaller coordinate.
    return p0_ + (static_cast<double>(clamp(value)) - minimum_) * (p1_ - p0_) / range;
}

int Fader::position_to_value(double q) const
{
    const double span = p1_ - p0_;
    if (span == 0)
        return minimum_;
    const double range = static_cast<double>(maximum_) - minimum_;
    // This is the inverse of value_to_position. With the same numbers, q = 110 gives 0 + (110 −
    // 200) × 100 / (20 − 200) = 50. Points past either end clamp into the range.
    return clamp(std::trunc(minimum_ + (q - p0_) * range / span));
}

QRectF Fader::thumb_rect() const
{
    const double pos = value_to_position(value_);
    const QPointF centre = vertical_ ? QPointF(c_, pos) : QPointF(pos, c_);
    return {centre.x() - thumb_w_ / 2.0, centre.y() - thumb_h_ / 2.0, double(thumb_w_), double(thumb_h_)};
}

void Fader::send_notify()
{
    // The value is reclamped before going out. The parent message is sent first, then the notify
    // signal.
    value_ = clamp(value_);
    send_to_parent(this, id_, notify_code_, value_);
    emit notify(id_, notify_code_, value_);
}

void Fader::apply_user_value(double v)
{
    const int was = value_;
    value_ = clamp(std::trunc(v));
    // repaint() paints at once instead of scheduling, so the thumb is redrawn before the notify
    // goes out. send_notify runs even when the value did not change.
    repaint();
    if (was != value_)
        announce_value_change(this, value_);
    send_notify();
}

void Fader::press(const QPointF& at)
{
    if (!input_allowed())
        return;
    setFocus(Qt::MouseFocusReason);
    // Only a press on the thumb starts a drag. A press elsewhere on the track changes no value but
    // still sets the focused look.
    if (thumb_rect().contains(at)) {
        dragging_ = true;
        setCursor(Qt::PointingHandCursor);
        send_notify();
    }
    focused_ = true;
    update();
}

void Fader::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        press(e->position());
}

void Fader::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        press(e->position());
}

void Fader::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_)
        return;
    // The pointer's coordinate on the value axis becomes the value directly, so the thumb's centre
    // follows the pointer rather than keeping the grab offset.
    apply_user_value(position_to_value(vertical_ ? e->position().y() : e->position().x()));
}

void Fader::mouseReleaseEvent(QMouseEvent*)
{
    if (!dragging_)
        return;
    dragging_ = false;
    unsetCursor();
    // The release sends a final notify with the settled value, after those sent during the drag.
    send_notify();
    update();
}

void Fader::step_up()
{
    const double v = value_;
    // Below coarse_threshold_ the value rises by step_; at or above it, by ten steps. With
    // threshold 30000 and step 1, 29999 goes to 30000 and 30000 goes to 30010.
    apply_user_value(value_ < coarse_threshold_ ? v + step_ : v + 10 * step_);
}

void Fader::step_down()
{
    const double v = value_;
    // Above the threshold the value falls by ten steps; at or below it, by one step. So 30010 goes
    // to 30000, and then 30000 goes to 29999.
    apply_user_value(value_ > coarse_threshold_ ? v - 10 * step_ : v - step_);
}

void Fader::wheelEvent(QWheelEvent* e)
{
    if (!input_allowed())
        return;
    // One step per wheel notch (120); finer wheels add up to a notch first.
    wheel_rest_ += e->angleDelta().y();
    // wheel_rest_ carries the remainder between events. Two deltas of 60 make one step up, and a
    // delta of -240 makes two steps down.
    while (wheel_rest_ >= 120) {
        wheel_rest_ -= 120;
        step_up();
    }
    while (wheel_rest_ <= -120) {
        wheel_rest_ += 120;
        step_down();
    }
    e->accept();
}

// Up and Down step; a horizontal fader also steps with Right and Left. Page keys move ten
// steps and Home and End go to the ends, as in any slider.
void Fader::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Up || (!vertical_ && key == Qt::Key_Right))
        step_up();
    else if (key == Qt::Key_Down || (!vertical_ && key == Qt::Key_Left))
        step_down();
    else if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && input_allowed())
        apply_user_value(value_ + (key == Qt::Key_PageUp ? 10 : -10) * step_);
    else if ((key == Qt::Key_Home || key == Qt::Key_End) && input_allowed())
        apply_user_value(key == Qt::Key_Home ? minimum_ : maximum_);
    else
        return QWidget::keyPressEvent(e);
    // Handled keys are accepted here. Any other key returned earlier through QWidget's handler.
    e->accept();
}

void Fader::focusOutEvent(QFocusEvent* e)
{
    focused_ = false;
    update();
    QWidget::focusOutEvent(e);
}

void Fader::resizeEvent(QResizeEvent* e)
{
    // A size change invalidates both the background copy and the scaled track ends. A move
    // invalidates only the copy, because a different part of the background now lies under the
    // control.
    bg_cache_ = QImage();
    update_geometry();
    QWidget::resizeEvent(e);
}

void Fader::moveEvent(QMoveEvent* e)
{
    bg_cache_ = QImage();
    QWidget::moveEvent(e);
}

// The track from the minimum to the thumb comes from the filled column, the rest from the plain one.
void Fader::paint_track(QPainter& p, double pos) const
{
    const SkinRow r = skin_row(skin_);
    const double s_along = vertical_ ? height() / double(r.height) : width() / double(r.width);
    const double extent = vertical_ ? height() : width();
    // Which end holds the minimum is the axis's direction, not where the thumb is: at the
    // minimum itself the thumb sits on that end and nothing is filled.
    const bool min_after = p0_ > p1_;
    // Example for a vertical fader with p0_ > p1_ (minimum at the bottom): the filled piece spans
    // split..extent and the plain piece spans 0..split. When p0_ is the smaller coordinate, the
    // two swap.
    const double split = std::clamp(pos, 0.0, extent);
    for (const bool filled : {true, false}) {
        const bool after = filled == min_after;
        const double a = after ? split : 0.0;
        const double b = after ? extent : split;
        if (b <= a)
            continue;
        QRectF src = track_source(skin_, filled);
        QRectF dst;
        if (vertical_) {
            dst = QRectF(0, a, width(), b - a);
            // Dividing by s_along finds the matching native slice. A 200-pixel-high fader on a
            // 100-pixel track gives s_along 2, so destination 120..200 reads source 60..100.
            src = QRectF(src.x(), src.y() + a / s_along, src.width(), (b - a) / s_along);
        } else {
            dst = QRectF(a, 0, b - a, height());
            src = QRectF(src.x() + a / s_along, src.y(), (b - a) / s_along, src.height());
        }
        p.drawImage(dst, skin_image_, src);
    }
}

void Fader::paintEvent(QPaintEvent*)
{
    // The background under the control is copied once per size and reused. resize, move and
    // configure_fader clear the copy so it is fetched again.
    if (bg_cache_.size() != size())
        bg_cache_ = OffscreenImage::copy_under(background_, this);
    // Painting into a copy and drawing it whole covers every pixel, as WA_OpaquePaintEvent
    // requires. With no skin image set, only the background shows.
    QImage frame = bg_cache_;
    if (!skin_image_.isNull()) {
        QPainter p(&frame);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double pos = value_to_position(value_);
        paint_track(p, pos);
        // Disabled takes precedence over focused when choosing the thumb look.
        const ThumbLook look = !isEnabled() ? ThumbLook::Disabled : focused_ ? ThumbLook::Focused : ThumbLook::Normal;
        p.drawImage(thumb_rect(), skin_image_, thumb_source(skin_, look));
    }
    QPainter(this).drawImage(0, 0, frame);
}

}  // namespace qrt::gui
