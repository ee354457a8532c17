// The skinned combo box's face painting, fonts and selection notification.
#include "gui/controls/skinned_combo_box.h"

#include "gui/controls/bgr_colour.h"
#include "gui/controls/caption_style.h"
#include "gui/controls/control_notify.h"
#include "gui/controls/offscreen_image.h"

#include <QAbstractItemView>
#include <QPainter>

#include <algorithm>
#include <array>

namespace qrt::gui {

namespace {

// Each row gives the skin frame's width and height and the text area in skin pixels. style_row
// clamps its index, so an out-of-range style gets the nearest row.
const std::array<SkinnedComboBox::Style, SkinnedComboBox::kStyleCount> kStyles{{
    {70, 15, QRectF(QPointF(0, 0), QPointF(60, 15))},
    {169, 19, QRectF(QPointF(4, 1), QPointF(151, 18))},
    {100, 22, QRectF(QPointF(6, 1), QPointF(80, 20))},
    {109, 24, QRectF(QPointF(6, 1), QPointF(86, 23))},
    {73, 19, QRectF(QPointF(6, 0), QPointF(67, 17))},
}};

// "Arial Bold" names a family and a weight at once; Qt wants them apart.
QFont face_font(QString family, float pixel_size)
{
    // For example, "Arial Bold" gives family "Arial" with style 1. Any other name is passed
    // unchanged with style 0.
    int style = 0;
    if (family.endsWith(QStringLiteral(" Bold"))) {
        family.chop(5);
        style = 1;
    }
    return caption_font(family, pixel_size, style);
}

}  // namespace

SkinnedComboBox::Style SkinnedComboBox::style_row(int style)
{
    return kStyles[static_cast<std::size_t>(std::clamp(style, 0, kStyleCount - 1))];
}

SkinnedComboBox::SkinnedComboBox(int id, QWidget* parent) : QComboBox(parent), id_(id)
{
    // paintEvent covers the whole widget with the copied background plus the face, so Qt need not
    // clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // activated fires only for a pick made by the user.
    connect(this, &QComboBox::activated, this, &SkinnedComboBox::on_activated);
}

void SkinnedComboBox::set_skin(const QImage& strip, OffscreenImage* background, int style)
{
    image_ = strip;
    background_ = background;
    style_ = std::clamp(style, 0, kStyleCount - 1);
    rebuild();
    update();
}

void SkinnedComboBox::set_selected(int selected)
{
    selected_ = selected;
    // The blocker keeps setCurrentIndex from emitting QComboBox's change signals while this
    // programmatic move is made.
    QSignalBlocker quiet(this);
    setCurrentIndex(shown_item());
    update();
}

void SkinnedComboBox::set_font_family(const QString& family)
{
    font_family_ = family;
    rebuild();
    update();
}

void SkinnedComboBox::set_font_size(int size)
{
    font_size_ = size;
    rebuild();
    update();
}

void SkinnedComboBox::set_text_color(BgrColour colour)
{
    text_color_ = colour;
    update();
}

void SkinnedComboBox::set_painting_enabled(bool on)
{
    painting_enabled_ = on;
    update();
}

QRectF SkinnedComboBox::text_rect() const
{
    const QRectF r = style_row(style_).text_rect;
    // Horizontal values scale by scale_x_ and vertical ones by scale_. For a style-1 row with
    // scale_x_ 2 and scale_ 1.5, x goes 4→8 and the height 17→25.5.
    return {r.x() * scale_x_, r.y() * scale_, r.width() * scale_x_, r.height() * scale_};
}

int SkinnedComboBox::shown_item() const
{
    return selected_ < 0 || selected_ >= count() ? 0 : selected_;
}

void SkinnedComboBox::on_activated(int row)
{
    // The notification carries the stored index_, not the row. A negative row is stored as 0.
    selected_ = row < 0 ? 0 : row;
    update();
    const int id = id_;
    // id and index are copied now, so a set_index that lands before the queued call does not
    // change what is sent.
    const int index = index_;
    // The queued call runs after the activation handling has returned to the event loop.
    QMetaObject::invokeMethod(this, [this, id, index] {
        send_to_parent(this, id, index, index);
        emit notify(id, index, index);
    }, Qt::QueuedConnection);
}

void SkinnedComboBox::rebuild()
{
    // The cached background is dropped because the size may have changed, and paintEvent refills
    // it at the new size.
    bg_cache_ = QImage();
    // The face spans the width; its height and the font follow the smaller factor, so a
    // box wider than its skin is not drawn taller than itself and cut off.
    const Style s = style_row(style_);
    // Example: a skin of 100×22 in a 200×30 box gives scale_x_ = 2 and scale_ = min(2, 1.36) =
    // 1.36.
    scale_x_ = static_cast<float>(width()) / static_cast<float>(s.width);
    scale_ = std::min(scale_x_, static_cast<float>(height()) / static_cast<float>(s.height));
    QFont list = face_font(font_family_, font_size_ * scale_);
    setFont(list);
    view()->setFont(list);
}

void SkinnedComboBox::paintEvent(QPaintEvent*)
{
    if (!painting_enabled_)
        return;
    if (bg_cache_.size() != size())
        bg_cache_ = OffscreenImage::copy_under(background_, this);
    // Painting goes onto a copy, so the cached background stays untouched for the next paint.
    QImage face = bg_cache_;
    {
        QPainter p(&face);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        const Style s = style_row(style_);
        if (!image_.isNull())
            p.drawImage(QRectF(0, 0, s.width * scale_x_, s.height * scale_), image_,
                        QRectF(s.width * focused_, 0, s.width, s.height));
        if (count() > 0) {
            // The face text is drawn 1.2 times the size of the list font set in rebuild.
            p.setFont(face_font(font_family_, font_size_ * scale_ * 1.2f));
            p.setPen(from_bgr(text_color_));
            p.drawText(text_rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemText(shown_item()));
        }
    }
    QPainter(this).drawImage(0, 0, face);
}

void SkinnedComboBox::resizeEvent(QResizeEvent* e)
{
    QComboBox::resizeEvent(e);
    rebuild();
}

void SkinnedComboBox::moveEvent(QMoveEvent* e)
{
    // Moving changes the pixels under the widget, so the cached copy must be retaken.
    bg_cache_ = QImage();
    QComboBox::moveEvent(e);
}

void SkinnedComboBox::focusInEvent(QFocusEvent* e)
{
    // The face frame follows focus; see the source rectangle in paintEvent.
    focused_ = 1;
    update();
    QComboBox::focusInEvent(e);
}

void SkinnedComboBox::focusOutEvent(QFocusEvent* e)
{
    focused_ = 0;
    update();
    QComboBox::focusOutEvent(e);
}

}  // namespace qrt::gui
