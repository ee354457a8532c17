// OffscreenImage: an off-screen image holding a window's background (or a paint buffer), from
// which skinned controls copy what lies under them.
#pragma once

#include <QImage>
#include <QRect>

class QWidget;

namespace qrt::gui {

class OffscreenImage {
public:
    static constexpr QRgb kEmptyFill = 0xFFF0F0F0;  // what shows where no background exists

    OffscreenImage() = default;
    // A blank image of the rectangle's size, filled with kEmptyFill.
    explicit OffscreenImage(const QRect& rect);
    // Holds a copy of a background bitmap (for example the window's resource image).
    explicit OffscreenImage(const QImage& bitmap);

    // Replaces the held image; rect becomes (0, 0, width, height). A null image empties it.
    void load_bitmap(const QImage& bitmap);
    // New image of (right - left) x (bottom - top) filled with kEmptyFill; ignored when empty.
    void resize(int left, int top, int right, int bottom);
    // Copies source from its (0, 0) into the held image at (x, y), size (right - x, bottom - y);
    // grows the held image first when it is smaller than (right, bottom).
    void draw(const QImage& source, int x, int y, int right, int bottom);
    // Stretch-copies source's src_rect onto dest_rect, growing the held image when needed.
    void stretch(const QImage& source, const QRect& dest_rect, const QRect& src_rect);
    // Drops the image; loaded() becomes false.
    void destroy();

    bool loaded() const { return loaded_; }
    QRect rect() const { return rect_; }
    const QImage& image() const { return image_; }
    QImage& image() { return image_; }

    // The part of the held image at area; pixels outside it (or everything when nothing is
    // loaded) are kEmptyFill.
    QImage copy_area(const QRect& area) const;

    // What lies under control: its rectangle in the client coordinates of origin (the control's
    // top-level window when origin is null). A null dc gives a kEmptyFill image.
    static QImage copy_under(const OffscreenImage* dc, const QWidget* control, const QWidget* origin = nullptr);

private:
    QImage image_;
    QRect rect_;
    bool loaded_ = false;
};

}  // namespace qrt::gui
