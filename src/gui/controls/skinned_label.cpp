// Painting of the skinned label over a cached copy of the background under it.
#include "gui/controls/skinned_label.h"

#include "gui/controls/accessible_controls.h"
#include "gui/controls/caption_style.h"
#include "gui/controls/offscreen_image.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qrt::gui {

SkinnedLabel::SkinnedLabel(int id, QWidget* parent) : QWidget(parent), id_(id)
{
    install_accessible_controls();
    // The label lets mouse events through to what lies beneath it, and its paint covers the whole
    // widget from the cache.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SkinnedLabel::invalidate()
{
    // Clearing the cache makes its size differ from the widget's, which forces paintEvent to
    // recompose.
    cache_ = QImage();
    update();
}

QFont SkinnedLabel::text_font() const
{
    return caption_font(font_family_, font_size_, font_style_);
}

void SkinnedLabel::set_style(float size, int layout_flags, quint32 color, const QString& font_family, int font_style)
{
    font_size_ = size;
    layout_flags_ = layout_flags;
    color_ = color;
    font_family_ = font_family;
    font_style_ = font_style;
    invalidate();
}

void SkinnedLabel::set_text(const QString& text)
{
    text_ = text;
    // The window title mirrors the text for the accessible name. repaint redraws at once instead
    // of waiting for the event loop.
    setWindowTitle(text);
    cache_ = QImage();
    repaint();
    announce_name_change(this);
}

void SkinnedLabel::set_background(OffscreenImage* background)
{
    background_ = background;
    invalidate();
}

void SkinnedLabel::set_fill(std::optional<quint32> argb)
{
    fill_ = argb;
    invalidate();
}

void SkinnedLabel::set_image(const QImage& strip, int frame, int frame_width, int frame_height)
{
    image_ = strip;
    image_frame_ = frame;
    frame_width_ = frame_width;
    frame_height_ = frame_height;
    invalidate();
}

void SkinnedLabel::set_visible_text(bool on)
{
    visible_text_ = on;
    invalidate();
}

QRectF SkinnedLabel::text_rect() const
{
    // The rectangle is one pixel short of the widget on each axis.
    QRectF r(0, 0, width() - 1, height() - 1);
    const QFontMetricsF fm(caption_font(font_family_, font_size_, font_style_));
    const QRectF need = fm.boundingRect(r, caption_text_flags(layout_flags_), text_);
    // Text that does not fit spills evenly on both sides instead of being cut on one.
    if (need.width() > r.width())
        r.adjust(-(need.width() - r.width()) / 2, 0, (need.width() - r.width()) / 2, 0);
    if (need.height() > r.height())
        r.adjust(0, -(need.height() - r.height()) / 2, 0, (need.height() - r.height()) / 2);
    return r;
}

QImage SkinnedLabel::compose() const
{
    QImage out = OffscreenImage::copy_under(background_, this);
    // With visible_text_ off, the fill and image are skipped as well, leaving only the background.
    // A null copy is returned as is, and its 0×0 size makes paintEvent compose again on each
    // paint.
    if (!visible_text_ || out.isNull())
        return out;
    QPainter p(&out);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    if (fill_)
        p.fillRect(out.rect(), QColor::fromRgba(*fill_));
    if (!image_.isNull() && frame_width_ > 0 && frame_height_ > 0)
        p.drawImage(QRectF(out.rect()), image_, QRectF(image_frame_ * frame_width_, 0, frame_width_, frame_height_));
    if (!text_.isEmpty()) {
        p.setFont(caption_font(font_family_, font_size_, font_style_));
        p.setPen(QColor::fromRgba(color_));
        const QRectF r = text_rect();
        // Drawn twice with the same pen: thin CJK strokes stay legible on the dark skin.
        p.drawText(r, caption_text_flags(layout_flags_), text_);
        p.drawText(r, caption_text_flags(layout_flags_), text_);
    }
    return out;
}

void SkinnedLabel::paintEvent(QPaintEvent*)
{
    // The cache is rebuilt whenever its size differs from the widget's, which includes every time
    // it has been cleared.
    if (cache_.size() != size())
        cache_ = compose();
    QPainter(this).drawImage(0, 0, cache_);
}

void SkinnedLabel::resizeEvent(QResizeEvent* e)
{
    // A new size needs a new copy of the background and a new text layout.
    cache_ = QImage();
    QWidget::resizeEvent(e);
}

void SkinnedLabel::moveEvent(QMoveEvent* e)
{
    cache_ = QImage();
    QWidget::moveEvent(e);
}

}  // namespace qrt::gui
