// The EQ window driven with real mouse, key and wheel events: what reaches the main window
// (message 22524 and the encoded item values) and what the controls and the graph show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "dsp/channel_elements.h"
#include "dsp/encodings.h"
#include "gui/app/main_window_routing.h"
#include "gui/app/message_layer.h"
#include "gui/controls/fader.h"
#include "gui/controls/image_button.h"
#include "gui/controls/response_graph.h"
#include "gui/controls/row_text.h"
#include "gui/controls/skinned_combo_box.h"
#include "gui/controls/skinned_label.h"
#include "gui/controls/value_edit.h"
#include "gui/recording_window.h"
#include "gui/windows/eq_window.h"
#include "link/channel_slots.h"
#include "link/item_codes.h"
#include "link/param_table.h"
#include "text/language.h"
#include "text/shared_rows.h"

namespace qrt::gui {
namespace {

constexpr unsigned kControlChanged = 22524;
// Posted by the window when Tab or an arrow key carries focus past its first or last item; the
// tests below see (0, -1) when leaving backwards and (0, 1) when leaving forwards.
constexpr unsigned kFocusLeaves = 22724;

// Stands in for the main window: stores each item's value in the table as it would.
class MainStandIn : public MessageWindow<QWidget> {
public:
    // One control-changed message as received: the value is read from the window at receipt, not
    // carried by the message.
    struct Sent {
        int channel, item, value;
    };
    // Receives every sent item through apply_item, so tests can check the slot a control writes as
    // well as the message.
    link::ParamTable table;
    // Must be set before any message arrives, because on_message reads item values from it; SetUp
    // sets it right after creating the window.
    EqWindow* eq = nullptr;
    std::vector<Sent> sent;
    // Raw (w, l) pairs of each focus-leave message, in arrival order.
    std::vector<std::pair<qintptr, qintptr>> focus_leaves;

    bool on_message(unsigned m, qintptr w, qintptr l) override
    {
        if (m == kControlChanged) {
            // Reading the value here, at the moment of the message, makes each record hold what
            // the control showed when it was reported.
            const int value = eq->item_value(static_cast<int>(l));
            sent.push_back({static_cast<int>(w), static_cast<int>(l), value});
            // Items with no table target are still recorded in sent but leave the table unchanged.
            if (const auto t = item_target(static_cast<int>(w), static_cast<int>(l)))
                apply_item(table, ChannelLinks{}, *t, static_cast<std::uint16_t>(value), {});
            // Both handled messages return true; any other message returns false and is left to
            // the base window.
            return true;
        }
        if (m == kFocusLeaves) {
            focus_leaves.emplace_back(w, l);
            return true;
        }
        return false;
    }
    // Items sent since the last call, item -> last value.
    std::map<int, int> take()
    {
        // A repeated item keeps only its last value, so a drag that reports one item several times
        // shows up once, with where it ended.
        std::map<int, int> out;
        for (const auto& s : sent) out[s.item] = s.value;
        // Clearing makes each take() cover only what happened since the previous call.
        sent.clear();
        return out;
    }
};

using testing::send_mouse;

// Press at from, move in a few steps to to, release there.
void drag(QWidget* w, QPoint from, QPoint to)
{
    // Only the fourth move lands exactly on to, because (to - from) * 4 / 4 equals to - from; the
    // earlier moves are intermediate points along the line.
    send_mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        send_mouse(w, QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
    // The release carries NoButton, since no button is held once it has gone up.
    send_mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void click(QWidget* w)
{
    // Clicking the centre of the widget keeps the click inside the button whatever its size.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QCoreApplication::processEvents();  // buttons post their notification
}

class EqWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is prepared, and the default band frequencies are written, before the window
        // attaches, so attach reads them as the starting values.
        host.table.initialise();
        write_default_band_frequencies(host.table);
        host.resize(EqWindow::kDesignWidth, EqWindow::kDesignHeight);
        eq = new EqWindow(&host);
        host.eq = eq;
        eq->setGeometry(0, 0, EqWindow::kDesignWidth, EqWindow::kDesignHeight);
        // Replaces the window's confirmation prompt: each question is recorded as text|caption and
        // answered with answer_yes, so a test can decline or accept without a dialog.
        eq->set_asker([this](const QString& text, const QString& caption) {
            asked.push_back(text + "|" + caption);
            return answer_yes;
        });
        eq->attach(host.table, nullptr, &host);
        eq->select_eq_channel(0);
        host.show();
        host.activateWindow();
        // Key events in the tests need the host to be the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        // Attaching and selecting the channel may already send items; clearing here leaves each
        // test only its own messages.
        host.sent.clear();
    }

    void to_parametric()
    {
        // Clicking only when in graphic mode makes the helper safe to call in either mode.
        if (eq->graphic_mode()) click(eq->button(EqWindow::kModeButton));
        ASSERT_FALSE(eq->graphic_mode());
        // Drops whatever the mode switch itself sent.
        host.sent.clear();
    }

    // Feeds a gain in dB to the window as if the device had reported it, encoded the same way the
    // window sends gains.
    void set_gain(int k, double db) { eq->apply_device_value(link::eq_item::kBandGain + k, dsp::encode_gain(db)); }
    // Bands start at element 2 of channel 0's list, after the high-pass and the low-pass.
    double graph_gain(int k) const { return eq->graph()->elements(0)[2 + k].gain; }

    MainStandIn host;
    EqWindow* eq = nullptr;
    std::vector<QString> asked;
    // Read by the asker lambda each time the window asks, so changing it between clicks changes
    // the answer.
    bool answer_yes = true;
};

TEST_F(EqWindowTest, StartsInGraphicModeWithResetValues)
{
    EXPECT_TRUE(eq->graphic_mode());
    EXPECT_TRUE(eq->graph()->band_lock());
    EXPECT_FALSE(eq->graph()->q_knobs_visible());
    EXPECT_FALSE(eq->graph()->eq_active());
    // With every gain at zero the pass button shows state 2; it becomes 1 once any gain is
    // non-zero, as the pass-through test checks.
    EXPECT_EQ(eq->button(EqWindow::kPassButton)->state(), 2);
    for (int k = 0; k < EqWindow::kBands; ++k) {
        EXPECT_FALSE(eq->frequency_edit(k)->isEnabled()) << k;
        // 5.70 is the display of Q item value 570, the value the reset and graphic-mode tests
        // expect to be sent.
        EXPECT_EQ(eq->q_edit(k)->display_text(), "5.70");
        EXPECT_EQ(eq->graph()->elements(0)[2 + k].frequency, EqWindow::kResetFrequencies[k]);
    }
    EXPECT_EQ(eq->frequency_edit(0)->display_text(), "40");
    EXPECT_EQ(eq->side_edit(EqWindow::kLowPassEdit)->display_text(), "20000Hz");
    EXPECT_EQ(eq->side_edit(EqWindow::kLimiterLevelEdit)->display_text(), "-30.0 dBu");
}

TEST_F(EqWindowTest, DraggingABandHandleSendsWholeHertzAndTheGainFromTheHeight)
{
    to_parametric();
    ResponseGraph* g = eq->graph();
    const int band = 4;  // 400 Hz
    const QPoint from = g->handle_centre(2 + band);
    // The target is 1234 Hz across, and a quarter of the plot height above the zero line; the
    // expected gain of about 10 dB means a quarter height is 10 dB.
    const QPoint to(g->plot_rect().left() + g->x_of(1234.0), g->zero_line() - g->plot_height() / 4);
    drag(g, from, to);

    const auto& e = g->elements(0)[2 + band];
    // Frequency from a drag is whole hertz, and gain is in tenths of a dB.
    EXPECT_EQ(e.frequency, std::trunc(e.frequency)) << "whole hertz";
    EXPECT_NEAR(e.frequency, 1234.0, 30.0);
    EXPECT_NEAR(e.gain, 10.0, 0.3);  // a quarter of the plot above the zero line
    EXPECT_EQ(e.gain * 10, std::round(e.gain * 10)) << "tenths, as the amplifier holds it";
    const auto sent = host.take();
    EXPECT_EQ(sent.at(band), dsp::encode_band_frequency(e.frequency));
    EXPECT_EQ(sent.at(link::eq_item::kBandGain + band), dsp::encode_gain(e.gain));
    // Q is sent with the band even though the drag left it at its reset value of 570.
    EXPECT_EQ(sent.at(link::eq_item::kBandQ + band), 570);
    EXPECT_EQ(host.table.value(link::band_slot(0, band, link::band_field::kFrequency)), dsp::encode_band_frequency(e.frequency));
    EXPECT_EQ(host.table.value(link::band_slot(0, band, link::band_field::kGain)), dsp::encode_gain(e.gain));
    // The gain edit's position and the fader both count tenths of a dB, e.g. 10.0 dB is position
    // 100.
    EXPECT_EQ(eq->gain_edit(band)->position(), static_cast<int>(std::lround(e.gain * 10)));
    EXPECT_EQ(eq->fader(band)->value(), eq->gain_edit(band)->position());
    // The dragged band's label is highlighted and the other labels keep the normal colour.
    EXPECT_EQ(eq->band_label(band)->color(), EqWindow::kRowHighlight);
    EXPECT_EQ(eq->band_label(0)->color(), EqWindow::kRowNormal);
    EXPECT_TRUE(g->eq_active());
    // Once a band has a non-zero gain the EQ is active and the band's own pass switch shows state
    // 1.
    EXPECT_EQ(eq->band_pass_button(band)->state(), 1);
}

TEST_F(EqWindowTest, GraphicModeMovesBandsOnlyInGain)
{
    ResponseGraph* g = eq->graph();
    const QPoint from = g->handle_centre(2 + 7);
    // The drag moves 120 pixels to the right and 30 up, but in graphic mode only the height
    // counts: band 7 keeps its reset 1250 Hz and gains a positive gain.
    drag(g, from, from + QPoint(120, -30));
    EXPECT_EQ(g->elements(0)[2 + 7].frequency, 1250.0);
    EXPECT_GT(g->elements(0)[2 + 7].gain, 0.0);
    EXPECT_EQ(host.take().at(7), 1250);
}

TEST_F(EqWindowTest, DraggingTheHighPassSendsItsFrequencyAndKeepsItsHeight)
{
    ResponseGraph* g = eq->graph();
    const QPoint from = g->handle_centre(ResponseGraph::kHighPass);
    const QPoint to(g->plot_rect().left() + g->x_of(80.0), from.y() - 50);
    drag(g, from, to);
    // The high-pass handle ignores the vertical part of the drag.
    EXPECT_EQ(g->handle_centre(ResponseGraph::kHighPass).y(), from.y());
    const double f = g->elements(0)[0].frequency;
    EXPECT_NEAR(f, 80.0, 3.0);
    const auto sent = host.take();
    EXPECT_EQ(sent.at(link::eq_item::kHighPassFrequency), dsp::encode_crossover_frequency(f));
    EXPECT_EQ(host.table.value(link::high_pass_frequency_slot(0)), dsp::encode_crossover_frequency(f));
    // The side edit shows the dragged frequency rounded to whole hertz, followed by Hz.
    EXPECT_EQ(eq->side_edit(EqWindow::kHighPassEdit)->display_text(), QString::asprintf("%0.0fHz", f));

    // Dragged far past the right edge, the low-pass stops at the top of its range (sent as off).
    const QPoint lp = g->handle_centre(ResponseGraph::kLowPass);
    drag(g, lp, QPoint(g->width() + 200, lp.y()));
    // On the graph the low-pass stops at 20600 Hz, while the value sent for it is 23000, which the
    // file treats as off.
    EXPECT_EQ(g->elements(0)[1].frequency, 20600.0);
    EXPECT_EQ(host.take().at(link::eq_item::kLowPassFrequency), 23000);
}

TEST_F(EqWindowTest, GainEditFaderAndWheelKeepGraphEditAndFaderTogether)
{
    ValueEdit* edit = eq->gain_edit(2);
    QTest::mouseClick(edit, Qt::LeftButton);
    QLineEdit* line = edit->line_edit();
    // The gain edit takes -4.5 dB: the fader shows -45 tenths and the sent value is 455, that is
    // 500 plus the tenths.
    line->setText("-4.5");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(graph_gain(2), -4.5);
    EXPECT_EQ(eq->fader(2)->value(), -45);
    EXPECT_EQ(host.take().at(link::eq_item::kBandGain + 2), 455);

    Fader* fader = eq->fader(6);
    fader->setFocus();
    // One Up step on the fader; the edit, the graph (fader tenths / 10) and the sent value (500 +
    // tenths) must all follow it.
    QTest::keyClick(fader, Qt::Key_Up);
    EXPECT_EQ(eq->gain_edit(6)->position(), fader->value());
    EXPECT_DOUBLE_EQ(graph_gain(6), fader->value() / 10.0);
    EXPECT_EQ(host.take().at(link::eq_item::kBandGain + 6), 500 + fader->value());

    // The wheel over the graph once band 6 is picked there: one step is 0.1 dB.
    const QPoint handle = eq->graph()->handle_centre(2 + 6);
    // A press and release on the handle, without moving, picks band 6 so the wheel below applies
    // to it.
    send_mouse(eq->graph(), QEvent::MouseButtonPress, handle, Qt::LeftButton);
    send_mouse(eq->graph(), QEvent::MouseButtonRelease, handle, Qt::NoButton);
    host.sent.clear();
    const double before = graph_gain(6);
    // A vertical delta of 120 is one wheel notch. The event is at (50, 50), away from the handle,
    // so the change goes to the picked band rather than to one under the pointer.
    QWheelEvent wheel(QPointF(50, 50), QPointF(eq->graph()->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(eq->graph(), &wheel);
    EXPECT_NEAR(graph_gain(6), before + 0.1, 1e-9);
    EXPECT_EQ(host.take().at(link::eq_item::kBandGain + 6), dsp::encode_gain(before + 0.1));
    EXPECT_EQ(eq->gain_edit(6)->position(), static_cast<int>(std::lround((before + 0.1) * 10)));
}

TEST_F(EqWindowTest, BandFrequencyStepsThroughTheGridInWholeHertz)
{
    to_parametric();
    // Stepping from 400 Hz moves to the neighbouring grid entries, 405 going up and 397 going
    // down, rather than by a fixed number of hertz.
    ValueEdit* edit = eq->frequency_edit(4);  // 400 Hz, between grid entries 397 and 405
    QTest::mouseClick(edit, Qt::LeftButton);
    host.sent.clear();
    struct Step { int key; double hz; } steps[] = {{Qt::Key_Up, 405}, {Qt::Key_Up, 412}, {Qt::Key_Down, 405}, {Qt::Key_Down, 397}};
    for (const auto& step : steps) {
        // Each arrow key sends a frequency at once, before Enter is pressed.
        QTest::keyClick(edit->line_edit(), static_cast<Qt::Key>(step.key));
        EXPECT_EQ(eq->graph()->elements(0)[2 + 4].frequency, step.hz);
        EXPECT_EQ(edit->line_edit()->text(), QString::number(step.hz));
        EXPECT_EQ(host.take().at(4), static_cast<int>(step.hz));
    }
    QTest::keyClick(edit->line_edit(), Qt::Key_Return);
    // After Up, Up, Down, Down the edit is at 397, and Enter keeps that value instead of going
    // back to 400.
    EXPECT_EQ(edit->position(), 397) << "Enter keeps the stepped value";

    // Typed values are whole hertz within 20..20000.
    QTest::mouseClick(edit, Qt::LeftButton);
    // 45.3 Hz becomes 45 Hz, both on the graph and in what is sent.
    edit->line_edit()->setText("45.3");
    QTest::keyClick(edit->line_edit(), Qt::Key_Return);
    EXPECT_EQ(eq->graph()->elements(0)[2 + 4].frequency, 45.0);
    EXPECT_EQ(host.take().at(4), dsp::encode_band_frequency(45.0));
}

TEST_F(EqWindowTest, PassThroughTwiceRestoresEveryGainAndSendsThemBothTimes)
{
    const std::map<int, double> gains{{0, 3.0}, {5, -4.5}, {14, 12.0}};
    for (const auto& [k, g] : gains) set_gain(k, g);
    // Non-zero device gains switch the pass button to state 1.
    EXPECT_EQ(eq->button(EqWindow::kPassButton)->state(), 1);
    host.sent.clear();

    // Pass-through sends 500 (0 dB) for every band, not only for the three with a gain.
    click(eq->button(EqWindow::kPassButton));
    auto sent = host.take();
    for (int k = 0; k < EqWindow::kBands; ++k) {
        EXPECT_EQ(sent.at(link::eq_item::kBandGain + k), 500) << k;
        EXPECT_EQ(eq->band_pass_button(k)->state(), 2);
    }
    EXPECT_FALSE(eq->graph()->eq_active());

    // The second click sends every band again: the saved gains for the three set bands, and 500
    // for the others. Faders show the gain in tenths.
    click(eq->button(EqWindow::kPassButton));
    sent = host.take();
    for (int k = 0; k < EqWindow::kBands; ++k) {
        const double g = gains.count(k) ? gains.at(k) : 0.0;
        EXPECT_EQ(sent.at(link::eq_item::kBandGain + k), dsp::encode_gain(g)) << k;
        EXPECT_DOUBLE_EQ(graph_gain(k), g);
        EXPECT_EQ(eq->fader(k)->value(), static_cast<int>(g * 10));
    }
    EXPECT_TRUE(eq->graph()->eq_active());

    // One band's own switch parks and restores just that band.
    click(eq->band_pass_button(5));
    // A band's own switch sends only that band's gain item: 500 on the first click, then -4.5 dB
    // again (455) on the second.
    EXPECT_EQ(host.take(), (std::map<int, int>{{link::eq_item::kBandGain + 5, 500}}));
    click(eq->band_pass_button(5));
    EXPECT_EQ(host.take(), (std::map<int, int>{{link::eq_item::kBandGain + 5, 455}}));
}

TEST_F(EqWindowTest, ResetAsksFirstThenSendsFortyFiveItems)
{
    to_parametric();
    // Gives band 3 a Q, a frequency and a gain that differ from the reset values, so the reset has
    // something to undo.
    eq->apply_device_value(link::eq_item::kBandQ + 3, 200);
    eq->apply_device_value(link::eq_item::kBandFrequency + 3, 300);
    set_gain(3, 6.0);
    host.sent.clear();

    // Declined: exactly one question is asked, nothing is sent and the gain stays.
    answer_yes = false;
    click(eq->button(EqWindow::kResetButton));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], row_text(text::kAskResetEq) + "|" + row_text(text::kTip));
    EXPECT_TRUE(host.sent.empty());
    EXPECT_DOUBLE_EQ(graph_gain(3), 6.0);

    answer_yes = true;
    click(eq->button(EqWindow::kResetButton));
    // The 45 messages cover a frequency, a Q and a gain for every band checked below.
    EXPECT_EQ(host.sent.size(), 45u);
    const auto sent = host.take();
    for (int k = 0; k < EqWindow::kBands; ++k) {
        EXPECT_EQ(sent.at(k), dsp::encode_band_frequency(EqWindow::kResetFrequencies[k]));
        EXPECT_EQ(sent.at(link::eq_item::kBandQ + k), 570);
        EXPECT_EQ(sent.at(link::eq_item::kBandGain + k), 500);
    }
    EXPECT_EQ(eq->q_edit(3)->display_text(), "5.70");
    // After a reset every gain is zero, so the EQ is no longer active.
    EXPECT_FALSE(eq->graph()->eq_active());
}

TEST_F(EqWindowTest, GraphicModeForcesQ57AndSendsItEvenWhenAlreadySo)
{
    to_parametric();
    EXPECT_TRUE(eq->q_edit(0)->isEnabled());
    EXPECT_TRUE(eq->graph()->q_knobs_visible());
    // Band 9 gets Q 150 while the others stay at 570, yet the switch to graphic mode below sends
    // 570 for every band.
    eq->apply_device_value(link::eq_item::kBandQ + 9, 150);
    host.sent.clear();

    click(eq->button(EqWindow::kModeButton));
    EXPECT_TRUE(eq->graphic_mode());
    const auto sent = host.take();
    for (int k = 0; k < EqWindow::kBands; ++k)
        EXPECT_EQ(sent.at(link::eq_item::kBandQ + k), 570) << k;
    EXPECT_EQ(eq->graph()->elements(0)[2 + 9].q, 5.7);
    // In graphic mode the Q edits are disabled and the graph locks the bands.
    EXPECT_FALSE(eq->q_edit(9)->isEnabled());
    EXPECT_TRUE(eq->graph()->band_lock());
    EXPECT_EQ(eq->button(EqWindow::kModeButton)->text(), row_text(text::kGeq));
}

TEST_F(EqWindowTest, CrossoverChoicesSendTypeCodesAndDeviceCodesSelectThem)
{
    // Low-pass family "Link_R" with slope "OFF" (the slope shown at start) is code 69: flat.
    SkinnedComboBox* family = eq->combo(EqWindow::kLowPassFamily);
    family->setFocus();
    // End moves the low-pass family to its last entry, index 2 ("Link_R" in English). Combined
    // with the slope shown at start this gives type code 69.
    QTest::keyClick(family, Qt::Key_End);
    QCoreApplication::processEvents();
    EXPECT_EQ(family->selected(), 2);
    EXPECT_EQ(host.take().at(link::eq_item::kLowPassType), 69);
    EXPECT_EQ(eq->graph()->elements(0)[1].type, 69);
    EXPECT_EQ(host.table.value(link::low_pass_type_slot(0)), 69);

    // A device value of 66 on the high-pass selects Bessel and OFF.
    host.table.write_value(link::high_pass_type_slot(0), 66);
    eq->refresh_control(link::eq_item::kHighPassType);
    EXPECT_EQ(eq->combo(EqWindow::kHighPassFamily)->selected(), 1);
    EXPECT_EQ(eq->combo(EqWindow::kHighPassSlope)->selected(), 8);
    EXPECT_EQ(eq->graph()->elements(0)[0].type, 66);
    // A code without a family (variable Q) reaches the graph only if it accepts it; the choices stay.
    eq->apply_device_value(link::eq_item::kHighPassType, 32);
    EXPECT_EQ(eq->combo(EqWindow::kHighPassFamily)->selected(), 1);

    // "Atk*16" sends 16.
    SkinnedComboBox* attack = eq->combo(EqWindow::kAttackCombo);
    attack->setFocus();
    // Four Down steps reach the attack choice that sends 16. Slot 99 is channel 0's attack slot
    // (99 + 7 × channel in the channel test).
    for (int i = 0; i < 4; ++i) QTest::keyClick(attack, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.take().at(link::eq_item::kLimiterAttack), 16);
    EXPECT_EQ(host.table.value(99), 16);
}

TEST_F(EqWindowTest, SidePanelEditsSendTheirEncodedValues)
{
    struct Case { int control; const char* typed; int item; int value; } cases[] = {
        {EqWindow::kHighPassEdit, "120", link::eq_item::kHighPassFrequency, 120},
        {EqWindow::kHighPassEdit, "19", link::eq_item::kHighPassFrequency, dsp::encode_crossover_frequency(10.0)},
        {EqWindow::kLowPassEdit, "5000", link::eq_item::kLowPassFrequency, 5000},
        {EqWindow::kLimiterLevelEdit, "-12.5", link::eq_item::kLimiterLevel, 375},
        {EqWindow::kReleaseEdit, "5", link::eq_item::kLimiterRelease, 50},
        {EqWindow::kReleaseEdit, "0.6", link::eq_item::kLimiterRelease, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ValueEdit* edit = eq->side_edit(c.control);
        QTest::mouseClick(edit, Qt::LeftButton);
        // Clearing after the click drops anything the click itself sent, so take() holds only the
        // Enter.
        host.sent.clear();
        edit->line_edit()->setText(c.typed);
        QTest::keyClick(edit->line_edit(), Qt::Key_Return);
        EXPECT_EQ(host.take().at(c.item), c.value);
    }
    // The last high-pass case typed 19, and the graph shows that as 19.7 Hz.
    EXPECT_EQ(eq->graph()->elements(0)[0].frequency, 19.7) << "the graph's high-pass stops at its range";
    EXPECT_EQ(eq->graph()->elements(0)[1].frequency, 5000.0);
}

TEST_F(EqWindowTest, SelectingAChannelReadsItFromTheTable)
{
    const int c = 3;
    // Channel 3's values are written straight into the table, as a read-back from the device would
    // leave them; nothing is sent at this stage.
    host.table.write_value(link::band_slot(c, 4, link::band_field::kFrequency), 1000);
    host.table.write_value(link::band_slot(c, 4, link::band_field::kGain), dsp::encode_gain(-6.0));
    host.table.write_value(link::band_slot(c, 4, link::band_field::kQ), 200);
    host.table.write_value(link::band_slot(c, 0, link::band_field::kFrequency), dsp::encode_band_frequency(45.5));
    host.table.write_value(link::high_pass_frequency_slot(c), 80);
    host.table.write_value(link::high_pass_type_slot(c), 24);
    host.table.write_value(link::low_pass_frequency_slot(c), 23000);
    // Channel slots are 7 apart: 98 + 7c is release, 99 + 7c attack and 100 + 7c limiter level.
    // 500 - 120 shows as -12.0 dBu and 50 as 5ms.
    host.table.write_value(100 + 7 * c, 500 - 120);
    host.table.write_value(98 + 7 * c, 50);
    host.table.write_value(99 + 7 * c, 8);
    // A gain on another channel, to check that curves of channels other than the shown one are
    // loaded too.
    host.table.write_value(link::band_slot(1, 2, link::band_field::kGain), dsp::encode_gain(9.0));

    eq->select_eq_channel(c);
    EXPECT_EQ(eq->current_channel(), c);
    EXPECT_EQ(eq->graph()->current_channel(), c);
    const auto& list = eq->graph()->elements(c);
    EXPECT_EQ(list[2 + 4].frequency, 1000.0);
    EXPECT_DOUBLE_EQ(list[2 + 4].gain, -6.0);
    EXPECT_DOUBLE_EQ(list[2 + 4].q, 2.0);
    EXPECT_DOUBLE_EQ(list[2].frequency, 45.5);
    EXPECT_EQ(list[0].type, 24);
    EXPECT_EQ(list[1].frequency, 20600.0);  // 23000 Hz is past the graph's range: off
    EXPECT_EQ(eq->gain_edit(4)->display_text(), "-6.0");
    EXPECT_EQ(eq->fader(4)->value(), -60);
    EXPECT_EQ(eq->q_edit(4)->display_text(), "2.00");
    EXPECT_EQ(eq->side_edit(EqWindow::kHighPassEdit)->display_text(), "80Hz");
    // High-pass type 24 selects family 2 and slope 3.
    EXPECT_EQ(eq->combo(EqWindow::kHighPassFamily)->selected(), 2);
    EXPECT_EQ(eq->combo(EqWindow::kHighPassSlope)->selected(), 3);
    EXPECT_EQ(eq->side_edit(EqWindow::kLimiterLevelEdit)->display_text(), "-12.0 dBu");
    EXPECT_EQ(eq->side_edit(EqWindow::kReleaseEdit)->display_text(), "5ms");
    EXPECT_EQ(eq->combo(EqWindow::kAttackCombo)->selected(), 3);
    EXPECT_TRUE(eq->graph()->eq_active());
    EXPECT_DOUBLE_EQ(eq->graph()->elements(1)[2 + 2].gain, 9.0) << "other channels are loaded for their curves";
    EXPECT_TRUE(host.sent.empty()) << "showing a channel sends nothing";

    // Channel 6 is rejected and the shown channel stays 3.
    eq->select_eq_channel(6);  // the all-channel view is not an output: ignored
    EXPECT_EQ(eq->current_channel(), c);

    // A read-back reloads the shown channel; the band the user selected stays selected.
    eq->graph()->select_element(2 + 7, 2 + 7);
    eq->select_eq_channel(c);
    EXPECT_EQ(eq->graph()->selected_element(), 2 + 7);
    EXPECT_EQ(eq->graph()->label_element(), 2 + 7);
}

TEST_F(EqWindowTest, TabRightAndLeftWalkTheItemsAndLeaveAtTheEnds)
{
    // Graphic mode: frequency and Q edits are display-only and skipped.
    QTest::mouseClick(eq->gain_edit(0), Qt::LeftButton);
    EXPECT_EQ(eq->remembered_item(), link::eq_item::kBandGain);
    // Left on the first gain edit leaves backwards: the (0, -1) message is posted, and the
    // remembered item wraps to the limiter attack, the last item in the order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCoreApplication::processEvents();  // the leave message is posted
    ASSERT_EQ(host.focus_leaves.size(), 1u);
    EXPECT_EQ(host.focus_leaves[0], (std::pair<qintptr, qintptr>{0, -1}));
    EXPECT_EQ(eq->remembered_item(), link::eq_item::kLimiterAttack);

    QTest::mouseClick(eq->gain_edit(14), Qt::LeftButton);
    // Tab from the last gain edit skips the disabled Q edits and goes to the high-pass frequency
    // edit in the side panel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(eq->remembered_item(), link::eq_item::kHighPassFrequency);
    EXPECT_EQ(QApplication::focusWidget(), eq->side_edit(EqWindow::kHighPassEdit)->line_edit());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), eq->combo(EqWindow::kHighPassFamily));
    // Seven more Tabs walk the side panel from the high-pass family combo to the attack combo.
    for (int i = 0; i < 7; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), eq->combo(EqWindow::kAttackCombo));
    // Tab past the attack combo leaves forwards with (0, 1), and the remembered item wraps to 0,
    // the first band frequency.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_EQ(host.focus_leaves.size(), 2u);
    EXPECT_EQ(host.focus_leaves[1], (std::pair<qintptr, qintptr>{0, 1}));
    EXPECT_EQ(eq->remembered_item(), 0);
}

TEST_F(EqWindowTest, RelabelFollowsTheLanguage)
{
    // The language index is shared state, so it is saved here and restored at the end for later
    // tests.
    const int saved = text::language_index();
    text::set_language_index(text::kEnglish);
    eq->relabel();
    EXPECT_EQ(eq->button(EqWindow::kResetButton)->text(), "Reset EQ");
    EXPECT_EQ(eq->button(EqWindow::kModeButton)->text(), "GEQ");
    EXPECT_EQ(eq->combo(EqWindow::kHighPassFamily)->itemText(2), "Link_R");
    text::set_language_index(text::kSimplifiedChinese);
    eq->relabel();
    // Under Simplified Chinese the mode button and the family entry change text.
    EXPECT_EQ(eq->button(EqWindow::kModeButton)->text(), QString::fromUtf8("图示均衡"));
    EXPECT_EQ(eq->combo(EqWindow::kHighPassFamily)->itemText(2), QString::fromUtf8("宁克"));
    text::set_language_index(saved);
}

// WCAG contrast of two colours: 1 (same) .. 21 (black on white).
double contrast(QColor a, QColor b)
{
    // Relative luminance: each sRGB channel is linearised and the three are weighted. For black on
    // white this gives (1 + 0.05) / (0 + 0.05) = 21.
    auto luminance = [](QColor c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter luminance goes on top, so the order of the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(EqWindowTest, TwoStateButtonsKeepTheirCaptionsReadableInBothStates)
{
    // Each button is checked in both states; 4.5 is the WCAG minimum contrast for normal text.
    for (int id : {EqWindow::kResetButton, EqWindow::kPassButton, EqWindow::kModeButton}) {
        ImageButton* b = eq->button(id);
        for (int state : {1, 2}) {
            b->set_state(state);
            const QImage face = b->grab().toImage();
            // The face behind the caption: the commonest colour across its middle row.
            std::map<QRgb, int> seen;
            // Two pixels are skipped at each end so that borders do not count. The colour seen
            // most often along the middle row is taken as the face behind the caption.
            for (int x = 2; x < face.width() - 2; ++x)
                ++seen[face.pixel(x, face.height() / 2)];
            const QColor behind = QColor::fromRgb(
                std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
            // b->color() is the caption colour of the current state.
            EXPECT_GE(contrast(QColor::fromRgba(b->color()), behind), 4.5)
                << b->text().toStdString() << " state " << state << " face " << behind.name().toStdString();
        }
    }
}

}  // namespace
}  // namespace qrt::gui
