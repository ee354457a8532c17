// The delay diagram's geometry, dragging, keys and painting.
#include "gui/controls/delay_diagram.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "gui/controls/accessible_controls.h"
#include "gui/controls/control_notify.h"
#include "gui/controls/offscreen_image.h"

namespace qrt::gui {

namespace {

// ARGB words with alpha in the top byte. The cabin fill is a faint translucent white wash over the
// background, and the curve colour is the point's green with some transparency.
constexpr QRgb kCabinFill = 0x28FFFFFF;
constexpr QRgb kCabinEdge = 0xFF6A727C;
constexpr QRgb kCornerText = 0xFFE0E0E0;
constexpr QRgb kCurveColour = 0xB417FF2B;  // the point's green, a little see-through

}  // namespace

// The opaque-paint attribute holds because paintEvent covers every pixel with base_.
// set_delays({}) passes all-zero delays, so curves exist before the window sends any.
DelayDiagram::DelayDiagram(int id, QWidget* parent) : QWidget(parent), id_(id)
{
    install_accessible_controls();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    set_delays({});
}

void DelayDiagram::set_background(OffscreenImage* background)
{
    // Clearing base_ makes its size differ from the widget's, so the next paint recomposes it.
    // set_scale and set_corner_names rely on the same mechanism.
    background_ = background;
    base_ = QImage();
    update();
}

void DelayDiagram::set_scale(double scale)
{
    scale_ = scale > 0 ? scale : 1.0;
    base_ = QImage();
    update();
}

void DelayDiagram::set_corner_names(const std::array<QString, 4>& names)
{
    corner_names_ = names;
    base_ = QImage();
    update();
}

QRect DelayDiagram::area() const
{
    // Half the point's diameter, scaled and rounded up, plus 1 pixel, so a point sitting on the
    // cabin edge stays inside the widget: at scale 1.5 this gives ceil(15) + 1 = 16 pixels per
    // side.
    const int margin = static_cast<int>(std::ceil(kPointDiameter / 2.0 * scale_)) + 1;
    return rect().adjusted(margin, margin, -margin, -margin);
}

QPointF DelayDiagram::to_pixel(dsp::CabinPoint p) const
{
    const QRect a = area();
    // A linear map with the cabin's origin at the area's top-left corner; x spans the width and y
    // spans the length downward, so the front is at the top.
    return {a.left() + p.x / dsp::kCabinWidth * a.width(), a.top() + p.y / dsp::kCabinLength * a.height()};
}

dsp::CabinPoint DelayDiagram::to_cabin(QPointF pixel) const
{
    const QRect a = area();
    // The inverse of to_pixel. max(1, ...) avoids dividing by zero when the widget is smaller than
    // twice the margin. The result may lie outside the cabin until set_listener clamps it.
    return {(pixel.x() - a.left()) / std::max(1, a.width()) * dsp::kCabinWidth,
            (pixel.y() - a.top()) / std::max(1, a.height()) * dsp::kCabinLength};
}

void DelayDiagram::set_listener(dsp::CabinPoint p)
{
    // Non-finite coordinates are dropped without any change. Only x is sent as the announced
    // value, while the accessible Value text reads both coordinates.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    listener_ = {std::clamp(p.x, 0.0, dsp::kCabinWidth), std::clamp(p.y, 0.0, dsp::kCabinLength)};
    announce_value_change(this, listener_.x);
    update();
}

void DelayDiagram::move_listener(double across, double along)
{
    // The window is notified after the clamping, so it reads the limited listener(). repaint
    // paints synchronously, using any delays the window handed back through set_delays during
    // send_notify.
    set_listener({listener_.x + across, listener_.y + along});
    send_notify();
    repaint();
}

void DelayDiagram::set_delays(const std::array<double, dsp::kCornerOutputs>& delays_ms)
{
    curves_ = dsp::front_meeting_curves(delays_ms);
    update();
}

void DelayDiagram::send_notify()
{
    // The hosting window is called first, then the signal is emitted, both with the same
    // arguments.
    send_to_parent(this, id_, 0, 0);
    emit notify(id_, 0, 0);
}

// One step of a drag: the point, the window's delays and curves, then one paint.
void DelayDiagram::drag_to(QPointF pixel)
{
    set_listener(to_cabin(pixel));
    send_notify();
    repaint();
}

void DelayDiagram::mousePressEvent(QMouseEvent* e)
{
    // Focus is taken on any left click, so the arrow keys work afterwards even when the click
    // missed the point.
    if (e->button() != Qt::LeftButton || !isEnabled())
        return;
    setFocus(Qt::MouseFocusReason);
    const QPointF d = e->position() - listener_pixel();
    const double half = kPointDiameter / 2.0 * scale_;
    // The grab area is a square, not the disc: at scale 1, a click within 10 pixels of the centre
    // on both axes starts a drag. A click elsewhere never moves the point.
    if (std::abs(d.x()) <= half && std::abs(d.y()) <= half) {
        dragging_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
}

void DelayDiagram::mouseMoveEvent(QMouseEvent* e)
{
    if (dragging_)
        drag_to(e->position());
}

void DelayDiagram::mouseReleaseEvent(QMouseEvent* e)
{
    // Only a left-button release ends the drag, and it applies the release position as one final
    // move.
    if (!dragging_ || e->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    unsetCursor();
    drag_to(e->position());
}

void DelayDiagram::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Left: move_listener(-kKeyStep, 0); break;
    case Qt::Key_Right: move_listener(kKeyStep, 0); break;
    // Up moves forward, which lowers y. Keys other than the four arrows go to QWidget so they can
    // propagate.
    case Qt::Key_Up: move_listener(0, -kKeyStep); break;
    case Qt::Key_Down: move_listener(0, kKeyStep); break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

void DelayDiagram::resizeEvent(QResizeEvent* e)
{
    base_ = QImage();
    QWidget::resizeEvent(e);
}

void DelayDiagram::moveEvent(QMoveEvent* e)
{
    // The background copied under the widget depends on its position, so moving the widget
    // invalidates base_ just as resizing does.
    base_ = QImage();
    QWidget::moveEvent(e);
}

void DelayDiagram::compose_base()
{
    base_ = OffscreenImage::copy_under(background_, this);
    QPainter p(&base_);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // A half-pixel inset puts the edge pen's lines on pixel centres.
    const QRectF cabin = QRectF(area()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor::fromRgba(kCabinEdge), std::max(1.0, scale_)));
    p.setBrush(QColor::fromRgba(kCabinFill));
    p.drawRoundedRect(cabin, 6 * scale_, 6 * scale_);
    QFont f(QStringLiteral("黑体"));
    f.setPixelSize(std::max(1, static_cast<int>(11 * scale_)));
    p.setFont(f);
    p.setPen(QColor::fromRgba(kCornerText));
    const QRectF inner = cabin.adjusted(4 * scale_, 2 * scale_, -4 * scale_, -2 * scale_);
    // Corner order: output 0 top-left, output 1 top-right, output 2 bottom-left, output 3
    // bottom-right, matching corner_names_.
    const Qt::Alignment corners[4] = {Qt::AlignLeft | Qt::AlignTop, Qt::AlignRight | Qt::AlignTop,
                                      Qt::AlignLeft | Qt::AlignBottom, Qt::AlignRight | Qt::AlignBottom};
    for (int i = 0; i < dsp::kCornerOutputs; ++i)
        p.drawText(inner, static_cast<int>(corners[i]), corner_names_[static_cast<std::size_t>(i)]);
}

void DelayDiagram::paint_curves(QPainter& p) const
{
    p.setPen(QPen(QColor::fromRgba(kCurveColour), std::max(1.0, 1.5 * scale_)));
    p.setBrush(Qt::NoBrush);
    for (const dsp::MeetingCurve& curve : curves_) {
        if (curve.size() < 2)
            continue;
        // Points closer than a pixel add nothing but work.
        QPainterPath path(to_pixel(curve.front()));
        QPointF last = path.currentPosition();
        for (const dsp::CabinPoint c : curve) {
            const QPointF q = to_pixel(c);
            // The step is measured as the sum of the x and y distances, so points 0.4 pixels apart
            // are skipped until the accumulated movement reaches 1 pixel.
            if (std::abs(q.x() - last.x()) + std::abs(q.y() - last.y()) >= 1.0) {
                path.lineTo(q);
                last = q;
            }
        }
        // The last point is always appended, so the curve reaches its true end even if that point
        // was skipped.
        path.lineTo(to_pixel(curve.back()));
        p.drawPath(path);
    }
}

void DelayDiagram::paint_point(QPainter& p) const
{
    const QPointF c = listener_pixel();
    const QColor green = QColor::fromRgba(kPointColour);
    // At scale 1 the cross spans 70 pixels through a disc 20 pixels wide.
    const double reach = kCrossReach * scale_;
    p.setPen(QPen(green, std::max(1.0, scale_)));
    p.drawLine(QPointF(c.x() - reach, c.y()), QPointF(c.x() + reach, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - reach), QPointF(c.x(), c.y() + reach));
    p.setBrush(green);
    const double r = kPointDiameter / 2.0 * scale_;
    p.drawEllipse(c, r, r);
}

// The still parts come from the cached base; only the curves and the point are drawn anew.
void DelayDiagram::paintEvent(QPaintEvent*)
{
    if (base_.size() != size())
        compose_base();
    QPainter p(this);
    p.drawImage(0, 0, base_);
    p.setRenderHint(QPainter::Antialiasing);
    // The curves are clipped to the cabin; the clip is then widened to the whole widget because
    // the point and its cross can reach into the margin.
    p.setClipRect(area());  // the curves belong to the cabin
    paint_curves(p);
    p.setClipRect(rect());
    paint_point(p);
    if (hasFocus()) {
        p.setPen(QPen(QColor::fromRgba(kCabinEdge), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

}  // namespace qrt::gui
