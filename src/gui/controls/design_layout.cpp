/*
 * Maps coordinates from a fixed design size to client pixels. fit() sets the horizontal and
 * vertical factors from the client size, and x, y, edges, rect and place all read those factors.
 * fit must therefore be called again whenever the client size changes.
 */
#include "gui/controls/design_layout.h"

#include <QWidget>
#include <algorithm>

namespace qrt::gui {

DesignLayout::DesignLayout(int design_width, int design_height)
    : design_width_(design_width), design_height_(design_height)
{
}

void DesignLayout::fit(QSize client)
{
    scale_x_ = client.width() / double(design_width_);
    scale_y_ = client.height() / double(design_height_);
    scale_min_ = std::min(scale_x_, scale_y_);
}

QRect DesignLayout::edges(int left, int top, int right, int bottom) const
{
    // QRect's two-point form includes its bottom-right point, so one is taken off each scaled far
    // edge. For example, x(right) = 100 gives a rectangle ending at 99.
    return QRect(QPoint(x(left), y(top)), QPoint(x(right) - 1, y(bottom) - 1));
}

QRect DesignLayout::rect(int x0, int y0, int width, int height) const
{
    const int left = x(x0);
    const int top = y(y0);
    // The width is taken between the scaled edges, not as a scaled width, so neighbours sharing a
    // design edge meet exactly. At scale 1.5, x0 1 and width 1 give left 1 and right x(2) = 3, so
    // the width is 2.
    return QRect(left, top, std::max(1, x(x0 + width) - left), std::max(1, y(y0 + height) - top));
}

void DesignLayout::place(QWidget* control, int x0, int y0, int width, int height) const
{
    control->setGeometry(rect(x0, y0, width, height));
}

}  // namespace qrt::gui
