// Helpers of the GUI foundation tests: run the event loop until something happens.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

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

}  // namespace qrt::gui::testing
