// Cost of the response graph on screen: composing a frame with six channels shown, and one
// step of a band-handle drag (move, notify, recompute, compose), at 1x and 2x the design size,
// and the same step inside the EQ window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <array>

#include "dsp/channel_elements.h"
#include "gui/app/main_window_routing.h"
#include "gui/app/message_layer.h"
#include "gui/controls/image_button.h"
#include "gui/controls/response_graph.h"
#include "gui/windows/eq_window.h"
#include "link/channel_slots.h"
#include "link/param_table.h"
#include "sim/demo_tuning.h"
#include "sim/simulated_amplifier.h"

namespace {

using qrt::gui::ResponseGraph;

constexpr int kChannels = 6;
constexpr QSize kDesignSize(925, 202);
constexpr std::array<double, 15> kBandFrequencies{40,   63,   125,  250,  400,  630,   800,  1250,
                                                  2000, 3150, 5000, 6300, 8000, 12500, 16000};

// The EQ window's configuration; every channel has both crossovers on and all 15 bands
// boosted or cut, and every channel is shown.
void configure(ResponseGraph& graph, double scale)
{
    graph.resize(static_cast<int>(kDesignSize.width() * scale), static_cast<int>(kDesignSize.height() * scale));
    graph.set_scale(scale);
    graph.set_high_pass_range(19.7, 20600);
    graph.set_low_pass_range(19.7, 20600);
    graph.set_band_range(20, 20000);
    graph.set_frequency_mode(ResponseGraph::kModeWholeHertz);
    graph.set_colors(0xFF00C000, 0xFF646464, 0xFFE0E0E0);
    graph.set_legend(kChannels, true);
    constexpr std::array<int, kChannels> kHighPass{20, 24, 26, 30, 22, 28};
    constexpr std::array<int, kChannels> kLowPass{27, 31, 21, 25, 29, 23};
    for (int c = 0; c < kChannels; ++c) {
        auto& list = graph.elements(c);
        list[0].type = kHighPass[static_cast<std::size_t>(c)];
        list[0].frequency = 40.0 + 20.0 * c;
        list[1].type = kLowPass[static_cast<std::size_t>(c)];
        list[1].frequency = 3000.0 + 1500.0 * c;
        for (int b = 0; b < 15; ++b) {
            auto& band = list[static_cast<std::size_t>(2 + b)];
            band.frequency = kBandFrequencies[static_cast<std::size_t>(b)];
            band.gain = ((b + c) % 2 == 0 ? 1.0 : -1.0) * (1.5 + 0.5 * ((b + c) % 7));
            band.q = 0.7 + 0.4 * ((b * 3 + c) % 9);
        }
        graph.set_channel_shown(c, true);
        graph.mark_changed(c);
    }
    graph.select_channel(0);
    graph.compose();
}

// The main window's part of a change: the item's value into the table, mirrored.
class TableOwner : public qrt::gui::MessageWindow<QWidget> {
public:
    qrt::link::ParamTable table;
    qrt::gui::EqWindow* eq = nullptr;
    bool on_message(unsigned m, qintptr w, qintptr l) override
    {
        if (m != 22524 || !eq) return false;
        const auto target = qrt::gui::item_target(static_cast<int>(w), static_cast<int>(l));
        if (target)
            qrt::gui::apply_item(table, qrt::gui::ChannelLinks{.front = true}, *target,
                                 static_cast<std::uint16_t>(eq->item_value(static_cast<int>(l))), {});
        return true;
    }
};

void send_mouse(ResponseGraph& graph, QEvent::Type type, QPoint at)
{
    QMouseEvent e(type, at, graph.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&graph, &e);
}

// Presses band's handle, then times one mouse move to a new position per iteration.
void drag_steps(benchmark::State& state, ResponseGraph& graph, int band)
{
    const QPoint start = graph.handle_centre(band + 2);
    send_mouse(graph, QEvent::MouseButtonPress, start);
    send_mouse(graph, QEvent::MouseMove, start + QPoint(3, -3));
    if (graph.dragged_element() != band + 2 || graph.channel_changed(0)) {
        state.SkipWithError("the press did not start a drag that repaints");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        const int d = 4 + (step++ % 16);  // a new position every time
        send_mouse(graph, QEvent::MouseMove, start + QPoint(d, -d));
    }
    send_mouse(graph, QEvent::MouseButtonRelease, start);
}

void BM_ComposeSixCurves(benchmark::State& state)
{
    ResponseGraph graph(6024);
    configure(graph, static_cast<double>(state.range(0)));
    for (auto _ : state) {
        for (int c = 0; c < kChannels; ++c) graph.mark_changed(c);
        graph.compose();
        benchmark::DoNotOptimize(graph.image().constBits());
    }
}
BENCHMARK(BM_ComposeSixCurves)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_DragStep(benchmark::State& state)
{
    ResponseGraph graph(6024);
    configure(graph, static_cast<double>(state.range(0)));
    graph.show();  // a drag repaints at once, which only a visible, exposed widget does
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    drag_steps(state, graph, 5);
}
BENCHMARK(BM_DragStep)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same step inside the EQ window: the graph's notification also updates the band's
// edits and fader and hands three items to the main window, which stores and mirrors them.
void BM_EqWindowDragStep(benchmark::State& state)
{
    using qrt::gui::EqWindow;
    TableOwner owner;
    owner.table.initialise();
    qrt::sim::SimulatedAmplifier amplifier;  // its demonstration tuning: six real curves
    qrt::sim::apply_demo_tuning(amplifier);
    for (int s = 0; s < qrt::link::kSlotCount; ++s) owner.table.write_value(s, amplifier.slot(s));
    owner.resize(EqWindow::kDesignWidth, EqWindow::kDesignHeight);
    auto* eq = new EqWindow(&owner);
    owner.eq = eq;
    eq->setGeometry(0, 0, EqWindow::kDesignWidth, EqWindow::kDesignHeight);
    eq->attach(owner.table, nullptr, &owner);
    for (int c = 5; c >= 0; --c) eq->select_eq_channel(c);  // each output's crossover types too
    for (int c = 1; c < 6; ++c) eq->graph()->set_channel_shown(c, true);
    eq->button(EqWindow::kModeButton)->set_state(2);  // parametric: bands move freely
    eq->on_control(EqWindow::kModeButton, 0, 0);
    owner.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ResponseGraph& graph = *eq->graph();
    constexpr int kBand = 5;
    drag_steps(state, graph, kBand);
    using qrt::link::band_slot;
    constexpr int kFrequency = qrt::link::band_field::kFrequency;
    if (owner.table.value(band_slot(1, kBand, kFrequency)) != owner.table.value(band_slot(0, kBand, kFrequency)))
        state.SkipWithError("the drag did not reach the table");
}
BENCHMARK(BM_EqWindowDragStep)->Unit(benchmark::kMillisecond);

}  // namespace
