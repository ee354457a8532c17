// How a skinned control tells its window that it changed: a numbered message (control id, wParam, lParam).
#pragma once

class QWidget;

namespace qrt::gui {

// Implemented by any window that hosts skinned controls. A control calls on_control on the
// nearest ancestor that implements it, with its own control id as the message number. Each
// control also emits the Qt signal notify(id, wparam, lparam) with the same arguments, so a
// window may connect to that instead.
class ControlParent {
public:
    virtual ~ControlParent() = default;
    virtual void on_control(int id, int wparam, int lparam) = 0;
};

// Synchronous delivery to the nearest ControlParent ancestor of control; no-op when there is none.
void send_to_parent(QWidget* control, int id, int wparam, int lparam);

}  // namespace qrt::gui
