// SkinnedComboBox: a drop-down list whose face is drawn from a two-frame PNG strip (normal,
// focused) over its window's background.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QRectF>

#include "gui/controls/bgr_colour.h"

namespace qrt::gui {

class OffscreenImage;

class SkinnedComboBox : public QComboBox {
    Q_OBJECT

public:
    struct Style {
        int width, height;
        QRectF text_rect;
    };
    static constexpr int kStyleCount = 5;
    static Style style_row(int style);

    explicit SkinnedComboBox(int id, QWidget* parent = nullptr);

    int id() const { return id_; }

    void set_skin(const QImage& strip, OffscreenImage* background, int style);
    // The item shown on the face; out of range shows item 0. Also moves the list's current item.
    void set_selected(int selected);
    void set_index(int index) { index_ = index; }
    void set_font_family(const QString& family);
    void set_font_size(int size);
    void set_text_color(BgrColour colour);
    void set_painting_enabled(bool on);

    int selected() const { return selected_; }
    int index() const { return index_; }
    int focused() const { return focused_; }
    float scale() const { return scale_; }
    QRectF text_rect() const;
    // The item whose text the face shows.
    int shown_item() const;

signals:
    // Posted after the user picks an item: (control id, index, index).
    void notify(int id, int wparam, int lparam);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void on_activated(int row);
    void rebuild();

    int id_;
    int selected_ = 0;
    int index_ = 0;
    QImage image_;
    int focused_ = 0;
    int style_ = 0;
    float scale_ = 1.0f;    // heights and fonts
    float scale_x_ = 1.0f;  // widths
    QString font_family_ = QStringLiteral("Arial Bold");
    int font_size_ = 14;
    BgrColour text_color_ = 0x525252;
    OffscreenImage* background_ = nullptr;
    bool painting_enabled_ = true;
    QImage bg_cache_;
};

}  // namespace qrt::gui
