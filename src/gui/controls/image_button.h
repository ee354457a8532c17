// ImageButton: the image button drawn from one frame of a PNG strip over its window's background,
// with an anti-aliased caption; a plain push button or a two-state toggle.
#pragma once

#include "gui/controls/caption_style.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

namespace qrt::gui {

class OffscreenImage;

class ImageButton : public QWidget {
    Q_OBJECT

public:
    explicit ImageButton(int id, QWidget* parent = nullptr);

    int id() const { return id_; }

    // The strip's frames lie side by side, each as wide as the button: frame_count = strip width /
    // client width (at least 1; 4 when the client has no width yet).
    void set_images(const QImage& strip, OffscreenImage* background);
    void set_frame_count(int count);  // when the button is laid out before its strip is set
    void set_caption_style(int layout_flags, float size, const QString& font_family,
                           quint32 color_normal, quint32 color_on, int font_style = 0);
    void set_text(const QString& text);
    // 0 plain push button, 1 toggle off (frame 0), 2 toggle on (frame 1).
    void set_state(int state);
    void set_index(int index) { index_ = index; }
    void set_hover_frame(int frame) { hover_frame_ = frame; }
    // What a mouse click does: a toggle switches state, then the window is notified.
    // Nothing while the button is disabled or hidden.
    void click();
    // Lets Tab reach the button and Space or Enter click it while it has the focus.
    void set_keyboard_reachable(bool on);

    QString text() const { return text_; }
    int state() const { return state_; }
    int frame() const { return frame_; }
    int frame_count() const { return frame_count_; }
    int index() const { return index_; }
    bool hovering() const { return hovering_; }
    bool pressed() const { return pressed_; }
    quint32 color() const { return color_; }
    // The area that reacts to the mouse, in client pixels.
    QRect hit_area() const;
    // The skin frame's hit rectangle at the button's current size; captions are centred in it.
    QRect scaled_hit_rect() const;
    QFont caption_font() const;

signals:
    // Posted after a click: (control id, index, index).
    void notify(int id, int wparam, int lparam);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    bool input_allowed() const { return isEnabled() && shown_; }
    void update_scale();
    void set_hover(bool on);
    void evaluate_hover(const QPointF& at);
    void press(const QPointF& at);
    void post_notify();
    void draw_frame(class QPainter& p, int frame) const;

    int id_;
    QString text_;
    QString font_family_ = QStringLiteral("Arial");
    float font_size_ = 12.0f;
    int font_style_ = 0;
    int layout_flags_ = kLayoutCentre | kLayoutVCentre | kLayoutSingleLine;
    quint32 color_ = 0xFF000000;
    quint32 color_normal_ = 0xFF000000;
    quint32 color_on_ = 0xFF000000;
    QImage image_;
    int frame_count_ = 4;
    int frame_ = 0;
    int hover_frame_ = 2;
    QRect hit_rect_;
    float scale_x_ = 1.0f;
    float scale_y_ = 1.0f;
    int state_ = 0;
    bool pressed_ = false;
    bool hovering_ = false;
    bool tracking_ = false;
    bool shown_ = true;
    int index_ = 0;
    OffscreenImage* background_ = nullptr;
    QImage bg_cache_;
};

}  // namespace qrt::gui
