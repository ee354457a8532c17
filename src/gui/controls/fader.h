// Fader: the skinned fader (slider) that the EQ, channel and routing windows use for gains and levels.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace qrt::gui {

class OffscreenImage;

// Skin image layout (native pixels, W x H = the skin row's image size, T = its thumb size):
// vertical skins hold two track columns side by side, the "filled" one (minimum .. thumb) at
// x 0 and the plain one at x W, then the three thumb looks (normal, focused, disabled) at
// x 2W, 2W + Tw, 2W + 2Tw, y 0. Horizontal skins stack the same pieces downwards: tracks at
// y 0 and y H, thumbs at y 2H, x 0, Tw, 2Tw.
class Fader : public QWidget {
    Q_OBJECT

public:
    struct SkinRow {
        int p0, c, p1, width, height, thumb_width, thumb_height;
    };
    enum class ThumbLook { Normal = 0, Focused = 1, Disabled = 2 };

    static constexpr int kSkinCount = 8;
    static SkinRow skin_row(int skin);
    // Native size of a whole skin image and the source rectangles inside it.
    static QSize skin_image_size(int skin);
    static QRect track_source(int skin, bool filled);
    static QRect thumb_source(int skin, ThumbLook look);

    explicit Fader(int id, QWidget* parent = nullptr);

    int id() const { return id_; }

    // Takes the skin row, its image and the owner's background, and recomputes the geometry.
    void configure_fader(int skin, OffscreenImage* background, const QImage& skin_image);
    // value = trunc(scale * gain), clamped.
    void set_fader_gain(double gain);

    void set_value(int value);  // clamped; repaints; does not notify
    void set_range(int minimum, int maximum);
    void set_scale(int scale) { scale_ = scale; }
    void set_step(double step) { step_ = step; }
    void set_coarse_threshold(int threshold) { coarse_threshold_ = threshold; }
    void set_vertical(bool vertical);
    void set_notify_code(int code) { notify_code_ = code; }
    // What dragging the thumb to value does: clamps, repaints and notifies.
    void set_user_value(int value) { apply_user_value(value); }
    // One key step up (direction > 0) or down, as the Up and Down keys do.
    void step(int direction) { direction > 0 ? step_up() : step_down(); }

    int value() const { return value_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int scale() const { return scale_; }
    bool vertical() const { return vertical_; }
    bool focused() const { return focused_; }
    bool dragging() const { return dragging_; }
    int skin() const { return skin_; }

    // Along the value axis, in client pixels.
    double value_to_position(int value) const;
    int position_to_value(double q) const;
    // The thumb rectangle for the current value, in client pixels.
    QRectF thumb_rect() const;

signals:
    // After every change by the user: (control id, notify code, value).
    void notify(int id, int wparam, int lparam);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool input_allowed() const { return isEnabled() && isVisible(); }
    void update_geometry();
    void press(const QPointF& at);
    void step_up();
    void step_down();
    void apply_user_value(double v);
    void send_notify();
    int clamp(double v) const;
    void paint_track(class QPainter& p, double pos) const;

    int id_;
    int value_ = 50;
    int minimum_ = 0;
    int maximum_ = 100;
    int scale_ = 10;
    double step_ = 1.0;
    int coarse_threshold_ = 30000;
    bool vertical_ = true;
    int notify_code_ = 0;
    bool focused_ = false;
    bool dragging_ = false;
    int wheel_rest_ = 0;
    int skin_ = 0;
    QImage skin_image_;
    OffscreenImage* background_ = nullptr;
    double p0_ = 86, p1_ = 12, c_ = 9;
    int thumb_w_ = 16, thumb_h_ = 23;
    QImage bg_cache_;
};

}  // namespace qrt::gui
