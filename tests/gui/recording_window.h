// Helpers of the GUI foundation tests: run the event loop until something happens, and a
// window that records the numbered messages it receives.
#pragma once

#include <QCoreApplication>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>

#include <functional>
#include <vector>

#include "gui/app/message_layer.h"

namespace qrt::gui::testing {

// Processes GUI events until pred holds or ms pass; returns pred's last value.
inline bool process_until(const std::function<bool()>& pred, int ms = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// A mouse event of type at a widget's point with the buttons held, delivered at once; for a
// drag whose moves must carry the held button.
inline void send_mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class RecordingWindow : public MessageWindow<QWidget> {
public:
    bool on_message(unsigned msg, qintptr w, qintptr l) override
    {
        got.push_back({msg, w, l});
        return true;
    }
    struct Msg {
        unsigned msg;
        qintptr w, l;
    };
    std::vector<Msg> got;
};

}  // namespace qrt::gui::testing
