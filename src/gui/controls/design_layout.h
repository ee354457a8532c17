// Places controls drawn for a fixed design size at a window's current size. Every window
// scales the same way: positions and edges by the horizontal and vertical factors, so
// neighbouring controls stay flush, and fonts by a factor the window chooses.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace qrt::gui {

class DesignLayout {
public:
    DesignLayout(int design_width, int design_height);

    // Takes the scale factors from the window's current client size.
    void fit(QSize client);

    int design_width() const { return design_width_; }
    int design_height() const { return design_height_; }
    double scale_x() const { return scale_x_; }
    double scale_y() const { return scale_y_; }
    double scale_min() const { return scale_min_; }

    int x(double design_x) const { return static_cast<int>(design_x * scale_x_); }
    int y(double design_y) const { return static_cast<int>(design_y * scale_y_); }

    // The design rectangle with edges left, top, right, bottom (right and bottom outside).
    QRect edges(int left, int top, int right, int bottom) const;
    // The design rectangle at (x, y) of width by height; never narrower or lower than 1 px.
    QRect rect(int x, int y, int width, int height) const;
    void place(QWidget* control, int x, int y, int width, int height) const;

    // A font size given in design points, scaled by the smaller factor: a text that fits
    // its box at the design size still fits when only one direction grows.
    float font(double design_points) const { return static_cast<float>(design_points * scale_min_); }

private:
    int design_width_;
    int design_height_;
    double scale_x_ = 1.0;
    double scale_y_ = 1.0;
    double scale_min_ = 1.0;
};

}  // namespace qrt::gui
