// SkinnedLabel: a label that draws anti-aliased text (and optionally a fill and an image frame)
// over its window's background.
#pragma once

#include "gui/controls/caption_style.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace qrt::gui {

class OffscreenImage;

class SkinnedLabel : public QWidget {
    Q_OBJECT

public:
    explicit SkinnedLabel(int id, QWidget* parent = nullptr);

    int id() const { return id_; }

    // Layout flags as for the image button's caption (CaptionLayout bits).
    void set_style(float size, int layout_flags, quint32 color, const QString& font_family, int font_style = 0);
    void set_text(const QString& text);
    void set_background(OffscreenImage* background);
    void set_fill(std::optional<quint32> argb);
    // Frames lie side by side in strip, each frame_width x frame_height.
    void set_image(const QImage& strip, int frame, int frame_width, int frame_height);
    void set_visible_text(bool on);

    QString text() const { return text_; }
    QFont text_font() const;
    quint32 color() const { return color_; }
    // The rectangle the text is drawn in: the client less one pixel, widened (and kept centred)
    // where the text does not fit.
    QRectF text_rect() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    void invalidate();
    QImage compose() const;

    int id_;
    QString text_;
    QString font_family_ = QStringLiteral("宋体");
    float font_size_ = 12.0f;
    int font_style_ = 0;
    int layout_flags_ = 0;
    quint32 color_ = 0xFF000000;
    std::optional<quint32> fill_;
    QImage image_;
    int image_frame_ = 0;
    int frame_width_ = 0;
    int frame_height_ = 0;
    bool visible_text_ = true;
    OffscreenImage* background_ = nullptr;
    QImage cache_;
};

}  // namespace qrt::gui
