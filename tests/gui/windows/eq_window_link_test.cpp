// The EQ window inside the main window on a live link to the in-process simulated amplifier:
// a dragged handle reaches the amplifier's slots (and a linked partner's), and a value
// changed on the amplifier shows in the window after a read-back.
#include "gui/simulated_console.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "dsp/channel_elements.h"
#include "dsp/encodings.h"
#include "gui/controls/image_button.h"
#include "gui/controls/response_graph.h"
#include "gui/controls/value_edit.h"
#include "gui/windows/eq_window.h"
#include "link/channel_slots.h"

namespace qrt::gui {
namespace {

using testing::process_until;
using testing::send_mouse;

TEST(EqWindowLink, DraggedHandleReachesTheAmplifierAndDeviceChangesComeBack)
{
    testing::SimulatedConsole console;
    auto& amplifier = console.amplifier;
    auto& dlg = console.dlg;
    auto& engine = console.engine;
    ASSERT_TRUE(console.refreshed_after(0));

    EqWindow* eq = dlg.eq_window();
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->geometry(), dlg.eq_rect());
    QTest::mouseClick(eq->button(EqWindow::kModeButton), Qt::LeftButton);
    ASSERT_TRUE(process_until([&] { return !eq->graphic_mode(); }));
    dlg.set_channel_links(ChannelLinks{.front = true});

    // Band 3 (250 Hz) of output 0 dragged to about 600 Hz and 6 dB up.
    ResponseGraph* g = eq->graph();
    const QPoint from = g->handle_centre(2 + 3);
    const QPoint to(g->plot_rect().left() + g->x_of(600.0), g->zero_line() - g->plot_height() * 3 / 20);
    send_mouse(g, QEvent::MouseButtonPress, from, Qt::LeftButton);
    send_mouse(g, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send_mouse(g, QEvent::MouseMove, to, Qt::LeftButton);
    send_mouse(g, QEvent::MouseButtonRelease, to, Qt::NoButton);
    const auto& band = g->elements(0)[2 + 3];
    const std::uint16_t frequency = dsp::encode_band_frequency(band.frequency);
    const std::uint16_t gain = dsp::encode_gain(band.gain);
    EXPECT_NEAR(band.gain, 6.0, 0.3);
    for (int c : {0, 1}) {  // output 1 follows output 0 while the front pair is linked
        const int frequency_slot = link::band_slot(c, 3, link::band_field::kFrequency);
        const int gain_slot = link::band_slot(c, 3, link::band_field::kGain);
        EXPECT_TRUE(process_until(
            [&] { return amplifier.slot(frequency_slot) == frequency && amplifier.slot(gain_slot) == gain; }, 5000))
            << "output " << c << " holds " << amplifier.slot(frequency_slot) << ", " << amplifier.slot(gain_slot);
    }
    EXPECT_TRUE(process_until([&] { return g->elements(1)[2 + 3].frequency == band.frequency; }))
        << "the linked output's curve follows";

    // Changed on the amplifier itself; the console learns it at the next read-back.
    amplifier.set_slot(link::band_slot(0, 8, link::band_field::kGain), dsp::encode_gain(-7.5));
    amplifier.set_slot(link::high_pass_frequency_slot(0), 120);
    const int before = console.refreshes;
    engine.drop_connection();
    ASSERT_TRUE(console.refreshed_after(before));
    EXPECT_TRUE(process_until([&] { return eq->gain_edit(8)->display_text() == "-7.5"; }, 3000));
    EXPECT_DOUBLE_EQ(g->elements(0)[2 + 8].gain, -7.5);
    EXPECT_EQ(g->elements(0)[0].frequency, 120.0);
    EXPECT_EQ(eq->side_edit(EqWindow::kHighPassEdit)->display_text(), "120Hz");

    EXPECT_TRUE(MainWindow::stop_link(engine));
}

}  // namespace
}  // namespace qrt::gui
