// Finds the window that hosts a control and hands it the control's numbered message.
#include "gui/controls/control_notify.h"

#include <QWidget>

namespace qrt::gui {

void send_to_parent(QWidget* control, int id, int wparam, int lparam)
{
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* parent = dynamic_cast<ControlParent*>(w)) {
            parent->on_control(id, wparam, lparam);
            return;
        }
    }
}

}  // namespace qrt::gui
