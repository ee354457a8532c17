// The keys that walk an embedded window's keyboard order: Tab and Right forward, Shift+Tab
// and Left back. Past either end the window passes the focus on (message 22724).
#pragma once

#include <QKeyEvent>

namespace qrt::gui {

// +1, -1, or 0 for a key that does not walk the order.
inline int focus_step(const QKeyEvent& e)
{
    switch (e.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Right: return +1;
    case Qt::Key_Backtab:
    case Qt::Key_Left: return -1;
    default: return 0;
    }
}

}  // namespace qrt::gui
