// The channel window driven with real mouse and key events: the encoded values that reach
// the main window (and the slots the routing writes them to), the links and the selection,
// the delay units, the delay diagram, the speaker positions, the keyboard order, the
// languages and what a screen reader sees.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "dsp/encodings.h"
#include "gui/app/main_window_routing.h"
#include "gui/app/message_layer.h"
#include "gui/app/window_messages.h"
#include "gui/controls/delay_diagram.h"
#include "gui/controls/fader.h"
#include "gui/controls/image_button.h"
#include "gui/controls/skinned_combo_box.h"
#include "gui/controls/skinned_label.h"
#include "gui/controls/value_edit.h"
#include "gui/recording_window.h"
#include "gui/windows/channel_window.h"
#include "link/channel_slots.h"
#include "link/item_codes.h"
#include "link/param_table.h"
#include "link/slot_space.h"
#include "platform/settings.h"
#include "text/language.h"

namespace qrt::gui {
namespace {

namespace ci = link::channel_item;
using testing::send_mouse;

// Stands in for the main window: stores each item's value as the routing does, mirrored
// through the window's own link buttons, and records the other messages.
class MainStandIn : public MessageWindow<QWidget> {
public:
    // Receives every value the routing writes, so the tests read encoded results back from here
    // through the fixture's slot helper.
    link::ParamTable table;
    // Set by the fixture after construction; on_message dereferences it for each kControlChanged,
    // so no control may report before it is assigned.
    ChannelWindow* chan = nullptr;
    std::map<int, int> items;  // item -> last value
    std::vector<std::pair<unsigned, qintptr>> other;  // (message, lParam) of 22324, 22424, 22724
    std::vector<qintptr> focus_directions;

    // For kControlChanged, wParam must name the channel window and lParam is the item code. The
    // value is read back from the window, stored in items and written through item_target and
    // apply_item with the window's current links, so a linked partner's slot changes as it would
    // in the main window.
    bool on_message(unsigned m, qintptr w, qintptr l) override
    {
        if (m == msg::kControlChanged) {
            EXPECT_EQ(w, kChannelWindow);
            const int value = chan->item_value(static_cast<int>(l));
            items[static_cast<int>(l)] = value;
            if (const auto t = item_target(kChannelWindow, static_cast<int>(l)))
                apply_item(table, chan->links(), *t, static_cast<std::uint16_t>(value), {});
            return true;
        }
        if (m == msg::kFocusLeaves)
            focus_directions.push_back(l);
        // kSelectChannel carries the selected output in wParam, so that is recorded instead of
        // lParam.
        other.emplace_back(m, m == msg::kSelectChannel ? w : l);
        return true;
    }
    std::vector<std::pair<unsigned, qintptr>> take_other()
    {
        // Notifications are posted, so pending events are delivered first; otherwise the last
        // message of a click could miss the returned list.
        QCoreApplication::processEvents();
        // Returns what was gathered and leaves the list empty, so each call sees only messages
        // since the previous one.
        return std::exchange(other, {});
    }
};

void click(QWidget* w)
{
    // Clicking the centre of the widget's own rect hits image buttons and edits alike without
    // knowing their layout.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QCoreApplication::processEvents();  // buttons post their notification
    QCoreApplication::processEvents();  // and selections post theirs
}

// Clicks into the edit, replaces its text and presses Enter, as a user types.
void type(ValueEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    // Setting the text directly skips per-key editing; only the Enter below commits it, which is
    // the path a user's typed value takes.
    edit->line_edit()->setText(text);
    QTest::keyClick(edit->line_edit(), Qt::Key_Return);
}

// Runs act on the open menu once it shows (inside its modal loop).
void when_menu_open(ChannelWindow* chan, std::function<void(QMenu*)> act, int tries = 200)
{
    // Scheduled before the click that opens the menu, because the menu's modal loop blocks that
    // click call until it closes. It polls every 10 ms, up to 200 times by default (about two
    // seconds). If the menu never shows, act is silently not run and the test's later checks fail
    // instead.
    QTimer::singleShot(10, [=] {
        if (QMenu* m = chan->open_menu(); m && m->isVisible())
            act(m);
        else if (tries > 0)
            when_menu_open(chan, act, tries - 1);
    });
}

// The action of menu (or of its submenus) that carries data; the path of menus down to it.
QAction* find_action(QMenu* menu, int data, std::vector<QAction*>& path)
{
    // Depth first: a submenu's action is pushed before descending and popped when nothing below
    // matches. On success, path holds the submenu entries from root to the target's menu.
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            path.push_back(a);
            if (QAction* found = find_action(a->menu(), data, path))
                return found;
            path.pop_back();
        } else if (a->data().toInt() == data) {
            return a;
        }
    }
    return nullptr;
}

// Chooses the item with data by clicking through the submenus to it.
void choose(QMenu* root, int data)
{
    std::vector<QAction*> path;
    QAction* target = find_action(root, data, path);
    // An ASSERT in a void helper only returns from this helper, so the test goes on with the menu
    // still open.
    ASSERT_NE(target, nullptr);
    QMenu* at = root;
    for (QAction* step : path) {
        // Each submenu must be opened by its own entry, and the next click waits until it is
        // visible; otherwise its action geometry would not be on screen.
        QTest::mouseClick(at, Qt::LeftButton, {}, at->actionGeometry(step).center());
        QMenu* sub = step->menu();
        ASSERT_TRUE(testing::process_until([&] { return sub->isVisible(); }));
        at = sub;
    }
    QTest::mouseClick(at, Qt::LeftButton, {}, at->actionGeometry(target).center());
}

class ChannelWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Restored in TearDown; English is set because the tests compare English display texts and
        // accessible names.
        saved_language = text::language_index();
        text::set_language_index(text::kEnglish);
        host.table.initialise();
        // Both windows use the design size so the diagram's area and pixel positions match what
        // the tests drag to.
        host.resize(ChannelWindow::kDesignWidth, ChannelWindow::kDesignHeight);
        chan = new ChannelWindow(&host);
        host.chan = chan;
        chan->setGeometry(0, 0, ChannelWindow::kDesignWidth, ChannelWindow::kDesignHeight);
        chan->attach(host.table, nullptr, &host);
        host.show();
        host.activateWindow();
        // Keyboard tests need an active window; key clicks to an inactive one would not move
        // focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        // attach and show can report values; clearing here leaves only what each test itself
        // triggers.
        host.items.clear();
        host.take_other();
    }
    void TearDown() override { text::set_language_index(saved_language); }

    int slot(int s) const { return host.table.value(s); }
    void enter_diagram()
    {
        // Clearing after the mode switch keeps its reports out of later at() checks.
        click(chan->function_button(ChannelWindow::kDiagramMode));
        ASSERT_TRUE(chan->diagram_mode());
        host.items.clear();
    }
    // Drags the listening point to a pixel of the diagram.
    void drag_point_to(QPointF to)
    {
        DelayDiagram* d = chan->diagram();
        // The press starts on the point's own pixel so the diagram grabs it; the midway move makes
        // the drag a movement rather than a jump.
        const QPoint from = d->listener_pixel().toPoint();
        send_mouse(d, QEvent::MouseButtonPress, from, Qt::LeftButton);
        send_mouse(d, QEvent::MouseMove, (from + to.toPoint()) / 2, Qt::LeftButton);
        send_mouse(d, QEvent::MouseMove, to.toPoint(), Qt::LeftButton);
        // The release carries no buttons because none is held once it ends.
        send_mouse(d, QEvent::MouseButtonRelease, to.toPoint(), Qt::NoButton);
    }
    std::array<int, 4> corner_samples() const
    {
        // Outputs 0 to 3 are the four the diagram sets; 4 and 5 stay with their own edits.
        return {chan->delay_edit(0)->position(), chan->delay_edit(1)->position(), chan->delay_edit(2)->position(),
                chan->delay_edit(3)->position()};
    }

    int saved_language = 0;
    MainStandIn host;
    ChannelWindow* chan = nullptr;
};

TEST_F(ChannelWindowTest, LevelAndPolarityAreOneSlotValue)
{
    struct Case {
        QString typed;
        bool inverted;
        int level;
        int slot_value;
    };
    // Negative or too high stays within 0..60; text that is not a number keeps the level.
    const Case cases[] = {{"OFF", false, 0, 5000}, {"OFF", true, 0, 0},      {"60", false, 60, 6000},
                          {"60", true, 60, 1000},  {"1", false, 1, 5410},    {"1", true, 1, 410},
                          {"abc", false, 1, 5410}, {"-12", false, 0, 5000}, {"75dB", true, 60, 1000}};
    ImageButton* polarity = chan->polarity_button(2);
    for (const Case& c : cases) {
        // Polarity state 2 is the inverted one here; the button is clicked only when the case
        // needs the other state, and each click re-reports the shared slot.
        if ((polarity->state() == 2) != c.inverted) {
            click(polarity);
            // The polarity item reports the same value that ends up in the level slot, because
            // both live there.
            EXPECT_EQ(host.items.at(ci::kOutputPolarity + 2), slot(link::output_level_slot(2)));
        }
        type(chan->level_edit(2), c.typed);
        EXPECT_EQ(chan->level_edit(2)->position(), c.level) << c.typed.toStdString();
        EXPECT_EQ(chan->level_fader(2)->value(), c.level) << "the fader follows the edit";
        EXPECT_EQ(slot(link::output_level_slot(2)), c.slot_value) << c.typed.toStdString() << (c.inverted ? " 180'" : " 0'");
        EXPECT_EQ(polarity->text(), c.inverted ? "180'" : "0'");
    }

    // The fader with the keyboard (from the default 60): the edit follows, the slot is written.
    Fader* fader = chan->level_fader(4);
    fader->setFocus();
    // Down lowers the fader by one, from 60 to 59, and the edit and the slot (5990) follow without
    // Enter.
    QTest::keyClick(fader, Qt::Key_Down);
    EXPECT_EQ(chan->level_edit(4)->display_text(), "59dB");
    EXPECT_EQ(slot(link::output_level_slot(4)), 5990);

    // The master: both controls, eight slots, "OFF" as 5000.
    type(chan->master_edit(), "30");
    EXPECT_EQ(chan->master_fader()->value(), 30);
    for (int s : link::slot::kMasterLevelSlots)
        EXPECT_EQ(slot(s), 5700) << s;
    type(chan->master_edit(), "OFF");
    EXPECT_EQ(slot(link::slot::kMasterLevelSlots[7]), 5000);
}

TEST_F(ChannelWindowTest, MutesAndEffectsAreSwitches)
{
    // Each click flips the mute slot between 1 and 0.
    click(chan->mute_button(3));
    EXPECT_EQ(slot(link::output_mute_slot(3)), 1);
    click(chan->mute_button(3));
    EXPECT_EQ(slot(link::output_mute_slot(3)), 0);
    click(chan->function_button(ChannelWindow::kMasterMute));
    EXPECT_EQ(slot(link::slot::kMasterMute), 1);
    click(chan->function_button(ChannelWindow::kSurround));
    click(chan->function_button(ChannelWindow::kBassBoost));
    EXPECT_EQ(slot(link::slot::kSurround), 1);
    EXPECT_EQ(slot(link::slot::kBassBoost), 1);
}

TEST_F(ChannelWindowTest, DelaysAreSentInMicrosecondsAndTypedInEveryUnit)
{
    struct Case {
        int unit_button;
        QString typed;
        int samples;
        QString shown;
    };
    // 20 ms equals 960 samples, which is also the largest delay, so 35 ms and 999 cm stop there.
    // Typed values round to whole samples: 0.021 ms gives 1, 10 cm gives 14, shown back as 10.09.
    const Case cases[] = {
        {ChannelWindow::kMilliseconds, "0.021", 1, "0.021"},   {ChannelWindow::kMilliseconds, "20", 960, "20.000"},
        {ChannelWindow::kMilliseconds, "35", 960, "20.000"},  {ChannelWindow::kMilliseconds, "-3", 0, "0.000"},
        {ChannelWindow::kMilliseconds, "x", 0, "0.000"},       {ChannelWindow::kCentimetres, "10", 14, "10.09"},
        {ChannelWindow::kCentimetres, "999", 960, "692.00"},  {ChannelWindow::kInches, "4", 14, "3.97"},
    };
    for (const Case& c : cases) {
        // Unit button state 2 marks the active unit; clicking an already active one is avoided.
        if (chan->function_button(c.unit_button)->state() != 2)
            click(chan->function_button(c.unit_button));
        type(chan->delay_edit(5), c.typed);
        EXPECT_EQ(chan->delay_edit(5)->position(), c.samples) << c.typed.toStdString();
        EXPECT_EQ(chan->delay_edit(5)->display_text(), c.shown);
        // The slot holds the encoded sample count, not the typed text, so the unit plays no part
        // in what is sent.
        EXPECT_EQ(slot(link::output_delay_slot(5)), dsp::encode_delay(c.samples));
    }
    // The last case left inches active, so this 0.021 is inches.
    type(chan->delay_edit(5), "0.021");
    EXPECT_EQ(chan->delay_edit(5)->position(), 0) << "0.021 inch is less than half a sample";

    // A unit changes what is shown, never what is stored.
    click(chan->function_button(ChannelWindow::kMilliseconds));
    type(chan->delay_edit(1), "20");
    // 960 samples are stored as 20000, the microseconds of 20 ms.
    EXPECT_EQ(slot(link::output_delay_slot(1)), 20000);
    click(chan->function_button(ChannelWindow::kCentimetres));
    // Switching to centimetres re-renders the same 960 samples as 692.00, moves the combo and
    // drops the millisecond button to state 1.
    EXPECT_EQ(chan->delay_edit(1)->display_text(), "692.00");
    EXPECT_EQ(chan->unit_combo()->selected(), ChannelWindow::kUnitCentimetres);
    EXPECT_EQ(chan->function_button(ChannelWindow::kMilliseconds)->state(), 1);
    EXPECT_EQ(chan->delay_edit(1)->position(), 960);
}

TEST_F(ChannelWindowTest, DiagramCornersCentreClampAndReset)
{
    // Typed in the default milliseconds unit: 5 ms is 240 samples, checked after the drag.
    type(chan->delay_edit(4), "5");  // outputs 4 and 5 are not in the diagram
    enter_diagram();
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(chan->delay_edit(k)->isEnabled()) << "the diagram sets output " << k;
    EXPECT_TRUE(chan->delay_edit(4)->isEnabled());
    EXPECT_FALSE(chan->mirror_button(0)->isVisible());
    EXPECT_TRUE(chan->function_button(ChannelWindow::kReset)->isVisible());

    const QRect area = chan->diagram()->area();
    // Top-left corner: output 0 waits the diagonal's 6.55 ms, output 3 nothing.
    drag_point_to(area.topLeft());
    // At the top-left corner the farthest speaker, output 0, is delayed 315 samples (6.563 ms) and
    // the nearest, output 3, not at all.
    const std::array<int, 4> top_left{315, 106, 79, 0};
    EXPECT_EQ(corner_samples(), top_left);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(slot(link::output_delay_slot(k)), dsp::encode_delay(top_left[static_cast<std::size_t>(k)])) << k;
    EXPECT_EQ(chan->delay_edit(0)->display_text(), "6.563");
    EXPECT_EQ(chan->delay_edit(4)->position(), 240) << "output 4 keeps its own delay";

    // Beyond the bottom-right corner the point stops at the corner: output 3 waits longest.
    drag_point_to(QPointF(area.right() + 80, area.bottom() + 80));
    EXPECT_EQ(corner_samples(), (std::array<int, 4>{0, 79, 106, 315}));
    EXPECT_DOUBLE_EQ(chan->diagram()->listener().x, dsp::kCabinWidth);

    // The centre: all four arrive together without waiting.
    drag_point_to(QPointF(area.left() + area.width() / 2.0, area.top() + area.height() / 2.0));
    // At the centre all distances match; at most one sample of rounding remains.
    for (int samples : corner_samples())
        EXPECT_LE(samples, 1);

    drag_point_to(area.topLeft());
    // Cleared so the checks below prove Reset itself reported each output.
    host.items.clear();
    click(chan->function_button(ChannelWindow::kReset));
    EXPECT_EQ(corner_samples(), (std::array<int, 4>{0, 0, 0, 0}));
    for (int k = 0; k < ChannelWindow::kOutputs; ++k)
        EXPECT_EQ(host.items.at(ci::kOutputDelay + k), 0) << "Reset clears all six";
    EXPECT_EQ(chan->diagram()->listener(), (dsp::CabinPoint{dsp::kCabinWidth / 2, dsp::kCabinLength / 2}));

    // Leaving diagram mode re-enables the edits, brings back the mirror buttons and hides the
    // diagram.
    click(chan->function_button(ChannelWindow::kDiagramMode));
    EXPECT_FALSE(chan->diagram_mode());
    EXPECT_TRUE(chan->delay_edit(0)->isEnabled());
    EXPECT_TRUE(chan->mirror_button(0)->isVisible());
    EXPECT_FALSE(chan->diagram()->isVisible());
}

TEST_F(ChannelWindowTest, DiagramKeysMoveThePointAndCurvesFollowTheDelays)
{
    enter_diagram();
    DelayDiagram* d = chan->diagram();
    d->setFocus();
    // Each arrow key moves the point one kKeyStep; Left and Up move it toward the front left.
    QTest::keyClick(d, Qt::Key_Left);
    QTest::keyClick(d, Qt::Key_Up);
    EXPECT_NEAR(d->listener().x, dsp::kCabinWidth / 2 - DelayDiagram::kKeyStep, 1e-12);
    EXPECT_NEAR(d->listener().y, dsp::kCabinLength / 2 - DelayDiagram::kKeyStep, 1e-12);
    EXPECT_GT(chan->delay_edit(0)->position(), 0) << "nearer the front left, output 0 waits";
    EXPECT_EQ(chan->delay_edit(3)->position(), 0);
    for (const auto& curve : d->curves())
        EXPECT_FALSE(curve.empty());

    // A screen reader's user moves it by the same steps through its actions.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(d);
    // The value shows the point in metres; after one step Left and Up it is 0.70, 0.80, and one
    // step right and back returns it to 0.75, 0.85, where every corner delay is zero again.
    EXPECT_EQ(a->text(QAccessible::Value), "0.70 m, 0.80 m");
    EXPECT_EQ(a->actionInterface()->localizedActionName(QStringLiteral("Move back")), "Move back");
    a->actionInterface()->doAction(QStringLiteral("Move right"));
    a->actionInterface()->doAction(QStringLiteral("Move back"));
    EXPECT_EQ(a->text(QAccessible::Value), "0.75 m, 0.85 m");
    EXPECT_EQ(corner_samples(), (std::array<int, 4>{0, 0, 0, 0})) << "back in the centre";
}

TEST_F(ChannelWindowTest, SelectionFollowsTheLinkGroups)
{
    auto selected = [&] { return chan->selected_outputs(); };
    // With no link, selecting output 3 selects it alone and marks its mirror button (state 2).
    click(chan->select_button(3));
    EXPECT_EQ(selected(), (std::array<bool, 6>{false, false, false, true, false, false}));
    EXPECT_EQ(chan->mirror_button(3)->state(), 2);
    auto got = host.take_other();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), (std::pair<unsigned, qintptr>{msg::kSelectChannel, 3}));

    // Switching the all link on asks the copy question and selects output 0 with its group.
    click(chan->function_button(ChannelWindow::kAllLink));
    got = host.take_other();
    // Switching the all link on posts two messages in this order: the copy prompt naming the
    // button, then the selection of output 0.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (std::pair<unsigned, qintptr>{msg::kLinkCopyPrompt, ChannelWindow::kAllLink}));
    EXPECT_EQ(got[1], (std::pair<unsigned, qintptr>{msg::kSelectChannel, 0}));
    // While the all link is on, selecting any of outputs 0 to 3 selects the whole group and
    // reports output 0.
    click(chan->select_button(3));
    EXPECT_EQ(selected(), (std::array<bool, 6>{true, true, true, true, false, false}));
    EXPECT_EQ(host.take_other().back(), (std::pair<unsigned, qintptr>{msg::kSelectChannel, 0}));
    click(chan->mirror_button(5));
    // Output 5 lies outside the group, so its mirror button selects it alone.
    EXPECT_EQ(selected(), (std::array<bool, 6>{false, false, false, false, false, true}));

    // Linked outputs follow each other's level but keep their own polarity.
    click(chan->polarity_button(1));
    type(chan->level_edit(0), "40");
    // Level 40 reaches outputs 0 and 3 as 5800 and inverted output 1 as 800, 5000 lower, so
    // polarity is per output; output 4 keeps the default 60 (6000).
    EXPECT_EQ(slot(link::output_level_slot(0)), 5800);
    EXPECT_EQ(slot(link::output_level_slot(1)), 800);
    EXPECT_EQ(slot(link::output_level_slot(3)), 5800);
    EXPECT_EQ(slot(link::output_level_slot(4)), 6000) << "not linked";

    // The link master off unlinks the pairs and keeps the all link.
    click(chan->function_button(ChannelWindow::kBassLink));
    host.take_other();
    // As with the all link, switching it on posts the copy prompt first; the second click switches
    // it off.
    click(chan->function_button(ChannelWindow::kLinkMaster));
    got = host.take_other();
    EXPECT_EQ(got.front(), (std::pair<unsigned, qintptr>{msg::kLinkCopyPrompt, ChannelWindow::kLinkMaster}));
    click(chan->function_button(ChannelWindow::kLinkMaster));
    // Only the all link is left, so the bass link turned on above is gone too.
    EXPECT_EQ(chan->links(), (ChannelLinks{.all = true}));
}

TEST_F(ChannelWindowTest, SpeakerPositionsExcludeEachOtherAndSurviveARestart)
{
    // Armed before the click because the position menu runs modally until chosen.
    when_menu_open(chan, [](QMenu* m) { choose(m, ChannelWindow::kPositionCommand + 6); });  // FL-Full
    click(chan->position_button(0));
    EXPECT_EQ(chan->speaker_positions().code(0), 6);
    EXPECT_EQ(chan->position_button(0)->text(), "FL-Full");

    // In another output's menu FL-Full and every front-left position it covers are greyed.
    std::map<int, bool> enabled;
    bool own_checked = false;
    when_menu_open(chan, [&](QMenu* m) {
        // Every code is looked up, including those in submenus; a code with no action counts as
        // disabled.
        for (int code = 0; code < SpeakerPositions::kCodeCount; ++code) {
            std::vector<QAction*> path;
            QAction* a = find_action(m, ChannelWindow::kPositionCommand + code, path);
            enabled[code] = a && a->isEnabled();
            if (code == 14) own_checked = a && a->isChecked();
        }
        choose(m, ChannelWindow::kPositionCommand + 14);  // RL-Woofer
    });
    click(chan->position_button(1));
    // Output 0 holds code 6, so codes 1 to 6 are greyed for output 1 while codes outside that set
    // stay available.
    for (int code = 1; code <= 6; ++code)
        EXPECT_FALSE(enabled[code]) << code;
    for (int code : {0, 7, 12, 13, 24})
        EXPECT_TRUE(enabled[code]) << code;
    EXPECT_FALSE(own_checked);
    EXPECT_EQ(chan->position_button(1)->text(), "RL-Woofer");
    // The position is reported to the host but has no slot, so nothing reaches the table.
    EXPECT_TRUE(host.items.count(ci::kSpeakerPosition + 1)) << "reported, never written";

    SpeakerPositions next_run;
    // A fresh instance reads the saved positions back, as on the next start.
    next_run.load();
    EXPECT_EQ(next_run.code(0), 6);
    EXPECT_EQ(next_run.code(1), 14);
    SpeakerPositions cleared;  // leave the settings file as the other tests expect it
    // Saving a default instance overwrites the file that the test above wrote.
    cleared.save();
}

TEST(SpeakerPositions, Exclusions)
{
    struct Case {
        int a, b;
        bool excluded;
    };
    const Case cases[] = {{1, 4, true},   {1, 5, false}, {2, 5, true},   {3, 4, false}, {4, 5, false},
                          {6, 3, true},   {6, 12, false}, {7, 10, true}, {13, 15, true}, {13, 14, false},
                          {24, 22, true}, {22, 23, false}, {21, 19, true}, {15, 18, false}, {0, 6, false},
                          {9, 9, true},   {0, 0, false}};
    for (const Case& c : cases) {
        // Exclusion is checked both ways round; one code excludes itself except code 0, which can
        // be shared.
        EXPECT_EQ(SpeakerPositions::excludes(c.a, c.b), c.excluded) << c.a << " " << c.b;
        EXPECT_EQ(SpeakerPositions::excludes(c.b, c.a), c.excluded) << c.b << " " << c.a;
    }
    SpeakerPositions p;
    EXPECT_TRUE(p.assign(0, 6));
    // Fails because output 0's code 6 excludes code 2.
    EXPECT_FALSE(p.assign(1, 2));
    // Code 0 is accepted next to code 6.
    EXPECT_TRUE(p.assign(1, 0));
    // Reassigning output 0 its own code succeeds; an output does not exclude itself.
    EXPECT_TRUE(p.assign(0, 6)) << "an output's own position stays available to it";
    EXPECT_FALSE(p.assign(2, 25));
}

TEST(SpeakerPositions, ReadFromThePerUserFolderAndCheckedOnTheWay)
{
    // Where the program's folder holds none (an installed program cannot write there).
    const std::string program_file = platform::program_folder() + "FileData/SpeakerPositions.ini";
    // The program's folder is emptied so load falls back to the per-user folder.
    std::remove(program_file.c_str());
    const std::string user_file = platform::fallback_folder() + "SpeakerPositions.ini";
    ASSERT_TRUE(platform::create_folder(platform::fallback_folder()));
    const std::pair<const char*, const char*> stored[] = {
        {"Output1", "99"}, {"Output2", "6"}, {"Output3", "4"}, {"Output4", "-2"}, {"Output5", "x"}, {"Output6", "24"}};
    for (const auto& [key, value] : stored)
        ASSERT_TRUE(platform::ini_write(user_file, platform::kApplicationName, key, value));
    SpeakerPositions p;
    p.load();
    // Entries are checked in output order, so Output3's 4 is dropped because Output2 already holds
    // 6; values out of range or not numbers become 0.
    const int expected[6] = {0, 6, 0, 0, 0, 24};  // out of range, kept, excluded by FL-Full, bad, bad, kept
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(p.code(k), expected[k]) << k;
    std::remove(user_file.c_str());
}

TEST_F(ChannelWindowTest, TabWalksMasterLevelsAndDelaysThenLeaves)
{
    // Clicking focuses the master edit's line edit, the start of the tab order.
    QTest::mouseClick(chan->master_edit(), Qt::LeftButton);
    std::vector<ValueEdit*> order{chan->master_edit()};
    for (int k = 0; k < 6; ++k) order.push_back(chan->level_edit(k));
    for (int k = 0; k < 6; ++k) order.push_back(chan->delay_edit(k));
    for (std::size_t i = 1; i < order.size(); ++i) {
        // Tab is sent to whatever holds focus, so each step checks the window's own order: master,
        // the six levels, then the six delays.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]->line_edit()) << i;
    }
    // Tab from the last delay leaves the window: direction 1 is posted and the window's focus
    // index resets to 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.focus_directions, std::vector<qintptr>{1});
    EXPECT_EQ(chan->focus_index(), 0);

    // Coming back from the EQ window backwards lands on the last delay; in the diagram the
    // four diagram delays are skipped.
    chan->take_focus(-1);
    EXPECT_EQ(QApplication::focusWidget(), chan->delay_edit(5)->line_edit());
    enter_diagram();
    chan->take_focus(-1);
    // From delay 5, Left goes to delay 4 and then to level 5, skipping the four delays the diagram
    // sets.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), chan->level_edit(5)->line_edit());
    chan->take_focus(1);
    // take_focus(1) enters at the start, so Left leaves backwards and posts -1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.focus_directions, (std::vector<qintptr>{1, -1}));
}

TEST_F(ChannelWindowTest, ControlsShowTheTable)
{
    // Values are written straight into the table, bypassing the controls, as a device report
    // would.
    host.table.write_value(link::output_level_slot(2), dsp::encode_output_level({42, true}));
    host.table.write_value(link::output_delay_slot(3), dsp::encode_delay(480));
    host.table.write_value(link::output_mute_slot(0), 1);
    for (int s : link::slot::kMasterLevelSlots)
        host.table.write_value(s, dsp::encode_master_level(12));
    host.table.write_value(link::slot::kBassBoost, 1);
    // As the main window does for each slot the device reports.
    for (int s : {link::output_level_slot(2), link::output_delay_slot(3), link::output_mute_slot(0),
                  link::slot::kMasterLevel, link::slot::kBassBoost}) {
        // Each slot must route to the channel window; refresh_control then reads the table into
        // that one control.
        const RefreshTarget t = refresh_target(s, 0);
        ASSERT_EQ(t.window, RefreshTarget::Window::Channel) << s;
        chan->refresh_control(t.control);
    }
    EXPECT_EQ(chan->level_edit(2)->display_text(), "42dB");
    EXPECT_EQ(chan->level_fader(2)->value(), 42);
    EXPECT_EQ(chan->polarity_button(2)->state(), 2);
    EXPECT_EQ(chan->polarity_button(2)->text(), "180'");
    // 480 samples display as 10.000 ms, half the 960-sample maximum of 20 ms.
    EXPECT_EQ(chan->delay_edit(3)->display_text(), "10.000");
    EXPECT_EQ(chan->mute_button(0)->state(), 2);
    EXPECT_EQ(chan->master_fader()->value(), 12);
    EXPECT_EQ(chan->function_button(ChannelWindow::kBassBoost)->state(), 2);
    EXPECT_TRUE(host.items.empty()) << "showing a value reports nothing";
}

TEST_F(ChannelWindowTest, RelabelsAndNamesEveryControlInTheLanguage)
{
    QAccessibleInterface* level = QAccessible::queryAccessibleInterface(chan->level_fader(0));
    EXPECT_EQ(level->text(QAccessible::Name), "Level FL-Full");
    EXPECT_EQ(level->role(), QAccessible::Slider);
    const std::pair<QWidget*, QString> named[] = {
        {chan->level_edit(0), "Level FL-Full"},       {chan->delay_edit(5), "Delay R-Subwoofer"},
        {chan->mute_button(1), "Mute FR-Full"},        {chan->polarity_button(2), "Polarity RL-Full"},
        {chan->position_button(3), "Speaker position RR-Full"}, {chan->master_edit(), "Master level"},
        {chan->master_fader(), "Master level"},        {chan->function_button(ChannelWindow::kMasterMute), "Master mute"},
        {chan->function_button(ChannelWindow::kSurround), "3D"}, {chan->function_button(ChannelWindow::kBassBoost), "DBB"},
        {chan->function_button(ChannelWindow::kFrontLink), "Front"}, {chan->function_button(ChannelWindow::kLinkMaster), "Link Output"},
        {chan->diagram(), "Listening position"},       {chan->select_button(4), "L-Subwoofer"},
    };
    for (const auto& [w, name] : named)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name), name);
    QAccessibleInterface* position = QAccessible::queryAccessibleInterface(chan->position_button(3));
    EXPECT_EQ(position->text(QAccessible::Value), "Null");

    // The mute's action does what a click does.
    QAccessibleInterface* mute = QAccessible::queryAccessibleInterface(chan->mute_button(1));
    // The toggle action goes through the same path as a click, so the mute slot is written and the
    // state reports checked.
    mute->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(slot(link::output_mute_slot(1)), 1);
    EXPECT_TRUE(mute->state().checked);

    // Changing the language index alone changes nothing on screen; relabel re-reads every text,
    // including the accessible names of interfaces already obtained, such as level.
    text::set_language_index(text::kSimplifiedChinese);
    chan->relabel();
    EXPECT_EQ(level->text(QAccessible::Name), QString::fromUtf8("电平 前置左全频"));
    EXPECT_EQ(chan->select_button(0)->text(), QString::fromUtf8("前置左全频"));
    EXPECT_EQ(chan->polarity_button(0)->text(), QString::fromUtf8("正相"));
    EXPECT_EQ(chan->label(0)->text(), QString::fromUtf8("总音量"));
    EXPECT_EQ(chan->unit_combo()->itemText(1), QString::fromUtf8("厘米"));
    text::set_language_index(text::kTraditionalChinese);
    chan->relabel();
    EXPECT_EQ(chan->function_button(ChannelWindow::kDiagramMode)->text(), QString::fromUtf8("參數     圖示"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(chan->diagram())->text(QAccessible::Name),
              QString::fromUtf8("聆聽位置"));
}

}  // namespace
}  // namespace qrt::gui
