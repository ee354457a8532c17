// The channel window inside the main window on a live link to the in-process simulated
// amplifier: a typed level, a mute and a diagram drag reach the amplifier's slots, a link
// switched on copies through the main window's prompt, the keyboard passes between the
// channel and EQ windows, and values changed on the amplifier show after a read-back.
#include "gui/simulated_console.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "dsp/encodings.h"
#include "gui/controls/delay_diagram.h"
#include "gui/controls/fader.h"
#include "gui/controls/image_button.h"
#include "gui/controls/value_edit.h"
#include "gui/windows/channel_window.h"
#include "gui/windows/eq_window.h"
#include "gui/windows/link_copy_prompt.h"
#include "link/channel_slots.h"
#include "link/slot_space.h"

namespace qrt::gui {
namespace {

using testing::process_until;
using testing::send_mouse;

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QCoreApplication::processEvents();
}

void type(ValueEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->line_edit()->setText(text);
    QTest::keyClick(edit->line_edit(), Qt::Key_Return);
}

TEST(ChannelWindowLink, ChangesReachTheAmplifierAndDeviceValuesComeBack)
{
    testing::SimulatedConsole console;
    auto& amplifier = console.amplifier;
    auto& dlg = console.dlg;
    ASSERT_TRUE(console.refreshed_after(0));

    ChannelWindow* chan = dlg.channel_window();
    ASSERT_NE(chan, nullptr);
    EXPECT_EQ(chan->geometry(), dlg.chan_rect());
    EXPECT_EQ(chan->level_edit(1)->display_text(), "60dB") << "the amplifier's level after the read-back";

    type(chan->level_edit(1), "42");
    click(chan->mute_button(2));
    const int level_slot = link::output_level_slot(1);
    EXPECT_TRUE(process_until([&] { return amplifier.slot(level_slot) == 5820; }, 5000)) << amplifier.slot(level_slot);
    EXPECT_TRUE(process_until([&] { return amplifier.slot(link::output_mute_slot(2)) == 1; }, 5000));

    // The diagram: the listening point in the front-left corner.
    click(chan->function_button(ChannelWindow::kDiagramMode));
    ASSERT_TRUE(chan->diagram_mode());
    DelayDiagram* d = chan->diagram();
    const QPoint from = d->listener_pixel().toPoint();
    send_mouse(d, QEvent::MouseButtonPress, from, Qt::LeftButton);
    send_mouse(d, QEvent::MouseMove, d->area().topLeft(), Qt::LeftButton);
    send_mouse(d, QEvent::MouseButtonRelease, d->area().topLeft(), Qt::NoButton);
    const int corner_samples[4] = {315, 106, 79, 0};
    for (int k = 0; k < 4; ++k) {
        const int s = link::output_delay_slot(k);
        EXPECT_TRUE(process_until([&] { return amplifier.slot(s) == dsp::encode_delay(corner_samples[k]); }, 5000))
            << "output " << k << " holds " << amplifier.slot(s);
    }

    // Changed on the amplifier itself; the console learns it at the next read-back.
    amplifier.set_slot(link::output_level_slot(5), dsp::encode_output_level({20, true}));
    amplifier.set_slot(link::output_delay_slot(4), dsp::encode_delay(96));
    amplifier.set_slot(link::slot::kMasterMute, 1);
    for (int s : link::slot::kMasterLevelSlots)
        amplifier.set_slot(s, dsp::encode_master_level(33));
    const int before = console.refreshes;
    console.engine.drop_connection();
    ASSERT_TRUE(console.refreshed_after(before));
    EXPECT_TRUE(process_until([&] { return chan->level_edit(5)->display_text() == "20dB"; }, 3000));
    EXPECT_EQ(chan->level_fader(5)->value(), 20);
    EXPECT_EQ(chan->polarity_button(5)->text(), "180'");
    EXPECT_EQ(chan->delay_edit(4)->display_text(), "2.000");
    EXPECT_EQ(chan->function_button(ChannelWindow::kMasterMute)->state(), 2);
    EXPECT_EQ(chan->master_edit()->display_text(), "33dB");

    EXPECT_TRUE(MainWindow::stop_link(console.engine));
}

TEST(ChannelWindowLink, ALinkCopiesThroughThePromptAndLinkedLevelsFollow)
{
    testing::SimulatedConsole console;
    auto& amplifier = console.amplifier;
    auto& dlg = console.dlg;
    ASSERT_TRUE(console.refreshed_after(0));
    ChannelWindow* chan = dlg.channel_window();
    type(chan->level_edit(0), "50");
    ASSERT_TRUE(process_until([&] { return amplifier.slot(link::output_level_slot(0)) == 5900; }, 5000));

    // The front link on: the main window asks which way to copy; left to right.
    QTimer::singleShot(50, [] {
        auto* p = qobject_cast<LinkCopyPrompt*>(QApplication::activeModalWidget());
        ASSERT_NE(p, nullptr);
        QTest::mouseClick(p->radio(0), Qt::LeftButton);
        QTest::mouseClick(p->ok_button(), Qt::LeftButton);
    });
    click(chan->function_button(ChannelWindow::kFrontLink));
    ASSERT_TRUE(process_until([&] { return chan->link_master_on(); }));
    EXPECT_EQ(chan->links(), (ChannelLinks{.front = true, .rear = true, .bass = true}));
    EXPECT_TRUE(process_until([&] { return amplifier.slot(link::output_level_slot(1)) == 5900; }, 5000))
        << "output 1 took output 0's level";
    EXPECT_TRUE(process_until([&] { return chan->level_edit(1)->display_text() == "50dB"; }));
    EXPECT_EQ(dlg.current_channel(), 0);

    // From now on output 1 follows output 0.
    Fader* fader = chan->level_fader(0);
    fader->setFocus();
    QTest::keyClick(fader, Qt::Key_Down);
    EXPECT_TRUE(process_until([&] { return amplifier.slot(link::output_level_slot(1)) == 5890; }, 5000));

    // Selecting output 1 selects the pair; the EQ window shows its first output.
    click(chan->select_button(1));
    EXPECT_TRUE(process_until([&] { return chan->select_button(0)->state() == 2 && chan->select_button(1)->state() == 2; }));
    EXPECT_EQ(dlg.current_channel(), 0);
    click(chan->select_button(3));
    EXPECT_TRUE(process_until([&] { return dlg.current_channel() == 2; })) << "the rear pair's first output";

    EXPECT_TRUE(MainWindow::stop_link(console.engine));
}

TEST(ChannelWindowLink, TabPassesBetweenTheChannelAndEqWindows)
{
    testing::SimulatedConsole console;
    ASSERT_TRUE(console.refreshed_after(0));
    MainWindow& dlg = console.dlg;
    ChannelWindow* chan = dlg.channel_window();
    EqWindow* eq = dlg.eq_window();
    // The window's own focus: the progress window of the read-back may hold the activation.
    chan->take_focus(-1);
    ASSERT_EQ(dlg.focusWidget(), chan->delay_edit(5)->line_edit());
    QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(process_until([&] { return dlg.focusWidget() && eq->isAncestorOf(dlg.focusWidget()); }))
        << "Tab after the last delay goes on to the EQ window";
    QTest::keyClick(dlg.focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(process_until([&] { return dlg.focusWidget() == chan->delay_edit(5)->line_edit(); })) << "and back";
    EXPECT_TRUE(MainWindow::stop_link(console.engine));
}

}  // namespace
}  // namespace qrt::gui
