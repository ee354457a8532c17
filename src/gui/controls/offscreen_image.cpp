// Off-screen background images and the copy that a control takes of what lies under it.
#include "gui/controls/offscreen_image.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace qrt::gui {

namespace {

QImage blank(int w, int h)
{
    // A negative size becomes 0, which makes a null image. copy_area returns such an image
    // unchanged.
    QImage img(std::max(w, 0), std::max(h, 0), QImage::Format_ARGB32_Premultiplied);
    img.fill(OffscreenImage::kEmptyFill);
    return img;
}

}  // namespace

OffscreenImage::OffscreenImage(const QRect& rect)
{
    resize(0, 0, rect.width(), rect.height());
}

OffscreenImage::OffscreenImage(const QImage& bitmap)
{
    load_bitmap(bitmap);
}

void OffscreenImage::load_bitmap(const QImage& bitmap)
{
    if (bitmap.isNull()) {
        destroy();
        return;
    }
    // Loading and resize both store premultiplied ARGB, so the Source-mode copies below always
    // work on one format.
    image_ = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    rect_ = QRect(0, 0, image_.width(), image_.height());
    loaded_ = true;
}

void OffscreenImage::resize(int left, int top, int right, int bottom)
{
    // An empty or reversed rectangle is ignored and the old image kept. Otherwise, earlier pixels
    // are replaced by a fresh kEmptyFill image.
    if (right <= left || bottom <= top)
        return;
    image_ = blank(right - left, bottom - top);
    rect_ = QRect(0, 0, image_.width(), image_.height());
    loaded_ = true;
}

void OffscreenImage::draw(const QImage& source, int x, int y, int right, int bottom)
{
    // The image first grows to reach right and bottom. For example, a 100x50 image asked to draw
    // up to (120, 40) becomes 120x50.
    if (!loaded_ || image_.width() < right || image_.height() < bottom)
        resize(0, 0, std::max(right, image_.width()), std::max(bottom, image_.height()));
    if (!loaded_ || right <= x || bottom <= y)
        return;
    QPainter p(&image_);
    // Source mode copies pixels, alpha included, instead of blending over them. The source is read
    // unscaled from its top-left corner.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(x, y), source, QRect(0, 0, right - x, bottom - y));
}

void OffscreenImage::stretch(const QImage& source, const QRect& dest_rect, const QRect& src_rect)
{
    const int right = dest_rect.x() + dest_rect.width();
    const int bottom = dest_rect.y() + dest_rect.height();
    if (!loaded_ || image_.width() < right || image_.height() < bottom)
        resize(0, 0, std::max(right, image_.width()), std::max(bottom, image_.height()));
    if (!loaded_ || dest_rect.isEmpty())
        return;
    QPainter p(&image_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(dest_rect, source, src_rect);
}

void OffscreenImage::destroy()
{
    image_ = QImage();
    rect_ = QRect();
    loaded_ = false;
}

QImage OffscreenImage::copy_area(const QRect& area) const
{
    QImage out = blank(area.width(), area.height());
    if (!loaded_ || out.isNull())
        return out;
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Example: area (-10, 0, 50, 50) on a 100x100 image gives src (0, 0, 40, 50), drawn at (10, 0)
    // in the output.
    const QRect src = area & image_.rect();  // parts beyond the image stay kEmptyFill
    if (!src.isEmpty())
        p.drawImage(src.topLeft() - area.topLeft(), image_, src);
    return out;
}

QImage OffscreenImage::copy_under(const OffscreenImage* dc, const QWidget* control, const QWidget* origin)
{
    // The offset is taken against origin, or by default against the control's top-level window.
    // When the control is not inside base, the difference of the two global positions is used.
    const QWidget* base = origin ? origin : control->window();
    QPoint at(0, 0);
    if (control != base)
        at = base->isAncestorOf(control) ? control->mapTo(base, QPoint(0, 0))
                                         : control->mapToGlobal(QPoint(0, 0)) - base->mapToGlobal(QPoint(0, 0));
    const QRect area(at, control->size());
    // Without a background image, the control gets a kEmptyFill image of its own size.
    if (!dc)
        return blank(area.width(), area.height());
    return dc->copy_area(area);
}

}  // namespace qrt::gui
