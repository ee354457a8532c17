// Cost of one step of dragging the listening point in the channel window's delay diagram:
// the mouse move, the four delays (shown, encoded and stored by the main window's routing),
// the sound fronts' meeting curves, and painting what changed, at 1x and 2x the design size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include "gui/app/main_window_routing.h"
#include "gui/app/message_layer.h"
#include "gui/app/window_messages.h"
#include "gui/controls/delay_diagram.h"
#include "gui/controls/image_button.h"
#include "gui/windows/channel_window.h"
#include "link/channel_slots.h"
#include "link/param_table.h"

namespace {

using qrt::gui::ChannelWindow;

// The main window's part of a change: the item's value into the table.
class TableOwner : public qrt::gui::MessageWindow<QWidget> {
public:
    qrt::link::ParamTable table;
    ChannelWindow* chan = nullptr;
    long long stored = 0;
    bool on_message(unsigned m, qintptr, qintptr l) override
    {
        if (m != qrt::gui::msg::kControlChanged || !chan) return true;
        ++stored;
        if (const auto target = qrt::gui::item_target(qrt::gui::kChannelWindow, static_cast<int>(l)))
            qrt::gui::apply_item(table, chan->links(), *target,
                                 static_cast<std::uint16_t>(chan->item_value(static_cast<int>(l))), {});
        return true;
    }
};

void send_mouse(QWidget& w, QEvent::Type type, QPointF at)
{
    QMouseEvent e(type, at, w.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void BM_DiagramDragStep(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0));
    TableOwner owner;
    owner.table.initialise();
    owner.resize(static_cast<int>(ChannelWindow::kDesignWidth * scale), static_cast<int>(ChannelWindow::kDesignHeight * scale));
    auto* chan = new ChannelWindow(&owner);
    owner.chan = chan;
    chan->setGeometry(owner.rect());
    chan->attach(owner.table, nullptr, &owner);
    chan->function_button(ChannelWindow::kDiagramMode)->set_state(2);
    chan->on_control(ChannelWindow::kFunctionButton + ChannelWindow::kDiagramMode, 0, 0);
    owner.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();

    qrt::gui::DelayDiagram& diagram = *chan->diagram();
    const QRect area = diagram.area();
    send_mouse(diagram, QEvent::MouseButtonPress, diagram.listener_pixel());
    if (!diagram.dragging()) {
        state.SkipWithError("the press did not grab the listening point");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        // A new place every time, sweeping the cabin diagonally.
        const double f = (step++ % 64) / 63.0;
        send_mouse(diagram, QEvent::MouseMove, QPointF(area.left() + f * area.width(), area.bottom() - f * area.height()));
        QApplication::processEvents();  // the delay edits repaint too
    }
    send_mouse(diagram, QEvent::MouseButtonRelease, diagram.listener_pixel());
    if (owner.stored < 4 * static_cast<long long>(state.iterations()))
        state.SkipWithError("the drag did not reach the table");
}
BENCHMARK(BM_DiagramDragStep)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
