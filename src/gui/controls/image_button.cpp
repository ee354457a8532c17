// The image button's frames, toggle states, hover tracking, caption and click notification.
#include "gui/controls/image_button.h"

#include "gui/controls/accessible_controls.h"
#include "gui/controls/control_notify.h"
#include "gui/controls/offscreen_image.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace qrt::gui {

namespace {
constexpr double kDisabledOpacity = 0.4;
}  // namespace

ImageButton::ImageButton(int id, QWidget* parent) : QWidget(parent), id_(id)
{
    install_accessible_controls();
    // Mouse tracking delivers moves with no button held, which hover detection needs.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageButton::set_images(const QImage& strip, OffscreenImage* background)
{
    // Example: a 400-pixel strip on a 100-pixel button gives 4 frames, and an 80-pixel strip gives
    // max(1, 0) = 1. With a null strip or zero width, the previous count stays.
    image_ = strip;
    // A strip narrower than the button still has one frame, so frame offsets stay defined.
    if (!image_.isNull() && width() > 0)
        frame_count_ = std::max(1, image_.width() / width());
    background_ = background;
    bg_cache_ = QImage();
    update_scale();
    update();
}

void ImageButton::set_frame_count(int count)
{
    frame_count_ = std::max(1, count);
    update_scale();
    update();
}

void ImageButton::set_caption_style(int layout_flags, float size, const QString& font_family,
                                    quint32 color_normal, quint32 color_on, int font_style)
{
    layout_flags_ = layout_flags;
    font_size_ = size;
    font_family_ = font_family;
    font_style_ = font_style;
    color_normal_ = color_normal;
    color_on_ = color_on;
    // The current colour follows the state, so a toggle that is already on takes the new on colour
    // at once.
    color_ = state_ == 2 ? color_on_ : color_normal_;
    update();
}

void ImageButton::set_text(const QString& text)
{
    text_ = text;
    // The caption is also set as the window title, and a name-change announcement follows.
    setWindowTitle(text);
    update();
    announce_name_change(this);
}

void ImageButton::set_state(int state)
{
    const int was = state_;
    state_ = std::clamp(state, 0, 2);
    // States clamp to 0..2, so 5 becomes 2. Only state 2 shows frame 1. The checked announcement
    // is made only when the state actually changed.
    frame_ = state_ == 2 ? 1 : 0;
    color_ = state_ == 2 ? color_on_ : color_normal_;
    update();
    if (was != state_)
        announce_checked_change(this);
}

void ImageButton::update_scale()
{
    if (image_.isNull() || image_.height() <= 0) {
        scale_x_ = scale_y_ = 1.0f;
        hit_rect_ = rect();
        return;
    }
    // Example: a 400x50 strip with 4 frames on a 150x75 button gives scale_x = 4 × 150 / 400 = 1.5
    // and scale_y = 1.5. The 100x50 hit rectangle then scales to 150x75.
    scale_x_ = static_cast<float>(frame_count_) * width() / static_cast<float>(image_.width());
    scale_y_ = static_cast<float>(height()) / static_cast<float>(image_.height());
    // The hit rectangle is one frame of the skin, in the skin's pixels: taking the widget's
    // rectangle would depend on whatever size the button had when the skin was set.
    hit_rect_ = QRect(0, 0, image_.width() / frame_count_, image_.height());
}

QRect ImageButton::scaled_hit_rect() const
{
    return QRect(static_cast<int>(hit_rect_.left() * scale_x_), static_cast<int>(hit_rect_.top() * scale_y_),
                 static_cast<int>(hit_rect_.width() * scale_x_), static_cast<int>(hit_rect_.height() * scale_y_));
}

QFont ImageButton::caption_font() const
{
    return qrt::gui::caption_font(font_family_, font_size_, font_style_);
}

QRect ImageButton::hit_area() const
{
    // Shrinking the client rectangle by one pixel on each side keeps the border pixels out of the
    // hit area, even when the frame covers the whole button.
    return scaled_hit_rect() & rect().adjusted(1, 1, -1, -1);
}

void ImageButton::set_hover(bool on)
{
    // set_hover moves hovering_ and tracking_ together, so a repeated call with the same value
    // skips the cursor change and the repaint.
    if (hovering_ == on && tracking_ == on)
        return;
    hovering_ = tracking_ = on;
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

void ImageButton::evaluate_hover(const QPointF& at)
{
    // Hover changes only when the pointer crosses the hit-area edge, so moving within it causes no
    // repaint.
    const bool inside = hit_area().contains(at.toPoint());
    if (inside && !tracking_)
        set_hover(true);
    else if (!inside && tracking_)
        set_hover(false);
}

void ImageButton::mouseMoveEvent(QMouseEvent* e)
{
    if (input_allowed())
        evaluate_hover(e->position());
}

void ImageButton::press(const QPointF& at)
{
    // A press outside the hit area leaves pressed_ false, so the release that follows does not
    // click.
    if (!input_allowed() || !hit_area().contains(at.toPoint()))
        return;
    setCursor(Qt::PointingHandCursor);
    pressed_ = true;
    update();
}

void ImageButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        press(e->position());
}

void ImageButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        press(e->position());
}

// The press decides: a release anywhere after a press inside counts as a click.
void ImageButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (!input_allowed() || !pressed_ || e->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    // Clearing hover first lets evaluate_hover work it out afresh. If the pointer is still inside,
    // set_hover(true) restores the glow.
    hovering_ = tracking_ = false;
    click();
    evaluate_hover(e->position());
}

void ImageButton::click()
{
    if (!input_allowed())
        return;
    // State 0 never changes. Toggles flip between 1 and 2 before the notify is posted.
    if (state_ == 1)
        set_state(2);
    else if (state_ == 2)
        set_state(1);
    update();
    post_notify();
}

void ImageButton::set_keyboard_reachable(bool on)
{
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void ImageButton::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // These keys click only while the button holds the focus. All other keys pass to QWidget.
    if (hasFocus() && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        click();
        return;
    }
    QWidget::keyPressEvent(e);
}

// The hover glow marks the button that has the keyboard focus.
void ImageButton::focusInEvent(QFocusEvent* e)
{
    if (input_allowed())
        set_hover(true);
    QWidget::focusInEvent(e);
}

void ImageButton::post_notify()
{
    // The id and index are copied now, so the queued call reports the values at click time. It
    // runs from the event loop after click() returns, and Qt drops it if the button is deleted
    // first.
    const int id = id_;
    const int index = index_;
    QMetaObject::invokeMethod(this, [this, id, index] {
        send_to_parent(this, id, index, index);
        emit notify(id, index, index);
    }, Qt::QueuedConnection);
}

void ImageButton::leaveEvent(QEvent* e)
{
    set_hover(false);
    QWidget::leaveEvent(e);
}

void ImageButton::focusOutEvent(QFocusEvent* e)
{
    set_hover(false);
    QWidget::focusOutEvent(e);
}

void ImageButton::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            // Disabling drops a pending press and the hover glow, so re-enabling starts from a
            // plain look.
            pressed_ = false;
            set_hover(false);
        }
        update();
    }
    QWidget::changeEvent(e);
}

void ImageButton::showEvent(QShowEvent* e)
{
    shown_ = true;
    QWidget::showEvent(e);
}

void ImageButton::hideEvent(QHideEvent* e)
{
    shown_ = false;
    // Clearing shown_ makes input_allowed fail, so hidden buttons ignore input until showEvent
    // sets it again.
    pressed_ = false;
    set_hover(false);
    QWidget::hideEvent(e);
}

void ImageButton::resizeEvent(QResizeEvent* e)
{
    bg_cache_ = QImage();
    update_scale();
    QWidget::resizeEvent(e);
}

void ImageButton::moveEvent(QMoveEvent* e)
{
    bg_cache_ = QImage();
    QWidget::moveEvent(e);
}

void ImageButton::draw_frame(QPainter& p, int frame) const
{
    // The frame width is kept fractional, and each frame is stretched over the whole button. With
    // 4 frames in a 400-pixel strip, frame 1 reads x 100..200.
    const double frame_width = static_cast<double>(image_.width()) / frame_count_;
    const QRectF src(frame * frame_width, 0, frame_width, image_.height());
    p.drawImage(QRectF(rect()), image_, src);
}

void ImageButton::paintEvent(QPaintEvent*)
{
    if (bg_cache_.size() != size())
        bg_cache_ = OffscreenImage::copy_under(background_, this);
    QImage out = bg_cache_;
    if (shown_) {
        QPainter p(&out);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        // A disabled button is drawn faded, face and caption, so it does not invite a click.
        if (!isEnabled())
            p.setOpacity(kDisabledOpacity);
        if (!image_.isNull()) {
            // An out-of-range frame falls back to 0 instead of reading outside the strip.
            if (frame_ >= frame_count_ || frame_ < 0)
                frame_ = 0;
            draw_frame(p, frame_);
            // The hover frame is drawn over the state frame, not instead of it, and only when the
            // strip has that many frames.
            if (hovering_ && isEnabled() && hover_frame_ < frame_count_)
                draw_frame(p, hover_frame_);
        }
        if (!text_.isEmpty()) {
            p.setFont(caption_font());
            // The caption colour comes straight from the state. The text is laid out inside the
            // scaled hit rectangle.
            p.setPen(QColor::fromRgba(state_ == 2 ? color_on_ : color_normal_));
            p.drawText(scaled_hit_rect().adjusted(0, 0, -1, -1), caption_text_flags(layout_flags_), text_);
        }
    }
    QPainter(this).drawImage(0, 0, out);
}

}  // namespace qrt::gui
