// DelayDiagram: the cabin seen from above, the four main outputs at its corners and the
// listening point the user drags with the mouse (or moves with the arrow keys). Every move
// is reported to the window at once, which turns the point into the four outputs' delays
// and hands them back: the green curves show where the sound of two neighbouring outputs
// arrives together, so with delays from the diagram they all cross at the listener, and with
// typed delays they show where the sound really comes together.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>

#include "dsp/cabin_delays.h"

namespace qrt::gui {

class OffscreenImage;

class DelayDiagram : public QWidget {
    Q_OBJECT

public:
    static constexpr quint32 kPointColour = 0xFF17FF2B;
    static constexpr int kPointDiameter = 20;  // times the scale; also the grab square
    static constexpr int kCrossReach = 35;     // times the scale, on each side of the point
    static constexpr double kKeyStep = 0.05;   // metres an arrow key or an action moves

    explicit DelayDiagram(int id, QWidget* parent = nullptr);

    int id() const { return id_; }

    void set_background(OffscreenImage* background);
    // Sizes of the point, the cross and the text follow the window's scale.
    void set_scale(double scale);
    // Names shown at the corners, outputs 0..3.
    void set_corner_names(const std::array<QString, 4>& names);

    // The cabin in client pixels: the client less room for the point around it.
    QRect area() const;
    dsp::CabinPoint listener() const { return listener_; }
    QPointF listener_pixel() const { return to_pixel(listener_); }
    // Puts the listener at p, limited to the cabin; no notification.
    void set_listener(dsp::CabinPoint p);
    // Moves the listener by (across, along) metres as a drag would: limited, notified, repainted.
    void move_listener(double across, double along);
    // The delays of outputs 0..3 (milliseconds) whose meeting curves are drawn.
    void set_delays(const std::array<double, dsp::kCornerOutputs>& delays_ms);
    const std::array<dsp::MeetingCurve, 4>& curves() const { return curves_; }
    bool dragging() const { return dragging_; }

signals:
    // After every move by the user: (control id, 0, 0); the window reads listener().
    void notify(int id, int wparam, int lparam);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPointF to_pixel(dsp::CabinPoint p) const;
    dsp::CabinPoint to_cabin(QPointF pixel) const;
    void drag_to(QPointF pixel);
    void send_notify();
    void compose_base();
    void paint_curves(class QPainter& p) const;
    void paint_point(class QPainter& p) const;

    int id_;
    double scale_ = 1.0;
    OffscreenImage* background_ = nullptr;
    std::array<QString, 4> corner_names_;
    dsp::CabinPoint listener_{dsp::kCabinWidth / 2, dsp::kCabinLength / 2};
    std::array<dsp::MeetingCurve, 4> curves_;
    bool dragging_ = false;
    QImage base_;  // background, cabin and corner names: what a move does not change
};

}  // namespace qrt::gui
