// The mixer window driven with real mouse and key events and through its accessibility
// interfaces: the cells of each source, the cell encoding, one window at a time.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLineEdit>
#include <QTest>

#include <memory>

#include "gui/controls/fader.h"
#include "gui/controls/image_button.h"
#include "gui/controls/skinned_label.h"
#include "gui/controls/value_edit.h"
#include "gui/recording_window.h"
#include "gui/windows/mixer_window.h"
#include "link/device_state.h"
#include "link/link_engine.h"
#include "text/language.h"

namespace qrt::gui {
namespace {

namespace mixer = link::mixer;
using testing::send_mouse;

class MixerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language setting is process-wide, so it is saved here and put back in TearDown;
        // every test expects the English labels and texts.
        saved_language_ = text::language_index();
        text::set_language_index(text::kEnglish);
        state_.initialise();
        // Cleared after initialise, so any pending mark a test sees later can only come from the
        // window under test, not from setting up the table.
        state_.table.clear_pending_marks();
    }
    void TearDown() override { text::set_language_index(saved_language_); }

    // A shown mixer for input source value source.
    std::unique_ptr<MixerWindow> open(int source)
    {
        // The window shows the cells already in the table (see OpeningShowsEachCellFromItsSlot);
        // processing events after show lets the queued show and layout events run before the test
        // acts.
        auto w = std::make_unique<MixerWindow>(state_.table, source);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    std::uint16_t value(int slot) const { return state_.table.value(slot); }
    // A slot counts as waiting to go to the amplifier while its atomic pending counter is above
    // zero; set_cell below stores only the value and leaves that counter alone.
    bool pending(int slot) const { return state_.table[slot].pending.load() > 0; }
    void set_cell(int slot, std::uint16_t v) { state_.table[slot].value.store(v); }

    static void click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QCoreApplication::processEvents();  // buttons post their notification
    }
    static void type(ValueEdit* edit, const QString& text)
    {
        // Clicking the edit first starts editing; the text is set on its line edit in one go and
        // Return commits it, so the window gets a whole value such as 150 at once.
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->line_edit()->setText(text);
        QTest::keyClick(edit->line_edit(), Qt::Key_Return);
    }
    // Drags a horizontal fader's thumb to the left end and past it.
    static void drag_to_minimum(Fader* f)
    {
        const QPoint from = f->thumb_rect().center().toPoint();
        // The target x of -30 lies left of the widget, so the drag ends beyond the fader's
        // minimum; the four moves cover a quarter, half, three quarters and all of the distance.
        const QPoint to(-30, from.y());
        send_mouse(f, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            send_mouse(f, QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
        send_mouse(f, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    link::DeviceState state_;
    int saved_language_ = 0;
};

// Width is 6 outputs of 118 plus 108, so 816 for every source; height is 65 per visible input plus
// 101, so Hi Level, showing inputs 0 to 3, is 4 * 65 + 101 = 361 high.
TEST_F(MixerWindowTest, EachSourceShowsItsInputsOverItsBlock)
{
    // first and count bound the visible inputs as first <= i < count, so count is an end index,
    // not a number of inputs: BT shows inputs 6 and 7 only.
    struct Case {
        int source;
        int first, count;
        int cell_0_first;  // slot of output 0's first visible input
        const char* first_label;
        int height;
    } cases[] = {
        {mixer::kSourceBt, 6, 8, 1360, "BT-L", 2 * 65 + 101},
        {mixer::kSourceUsb, 6, 8, 1360, "USB-L", 2 * 65 + 101},
        {mixer::kSourceOptical, 6, 8, 1424, "OPT-L", 2 * 65 + 101},
        {mixer::kSourceAux, 0, 2, 1482, "AUX-L", 2 * 65 + 101},
        {mixer::kSourceHighLevel, 0, 4, 1226, "Hi Level1", 4 * 65 + 101},
        {6, 6, 8, 1232, "Hi Level7", 2 * 65 + 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const auto w = open(c.source);
        EXPECT_EQ(w->design_size(), QSize(6 * 118 + 108, c.height));
        // BT and USB both start at 1360, and source 6 starts at 1232, which is 6 past Hi Level's
        // 1226, matching its first visible input 6.
        EXPECT_EQ(w->cell_slot(0, c.first), c.cell_0_first);
        EXPECT_EQ(w->input_label(c.first)->text(), QString::fromUtf8(c.first_label));
        for (int i = 0; i < 8; ++i) {
            // A hidden input has no edit and no fader at all, checked on the last output's edits
            // and the first output's faders.
            const bool shown = i >= c.first && i < c.count;
            EXPECT_EQ(w->level_edit(5, i) != nullptr, shown) << "input " << i;
            EXPECT_EQ(w->fader(0, i) != nullptr, shown) << "input " << i;
        }
        // The output labels are the same for every source; output 5 is the last of the six.
        EXPECT_EQ(w->output_label(5)->text(), QStringLiteral("R-Subwoofer"));
    }
}

TEST_F(MixerWindowTest, OpeningShowsEachCellFromItsSlot)
{
    const int on40 = mixer::cell_slot(mixer::kAuxBlock, 2, 1);
    const int off37 = mixer::cell_slot(mixer::kAuxBlock, 3, 0);
    // Written values in the other tests put the level in the high byte and the on flag in bit 0,
    // so 40 on is 40 * 256 + 1 = 10241.
    set_cell(on40, mixer::cell_value(40, true));
    set_cell(off37, mixer::cell_value(37, false));
    const auto w = open(mixer::kSourceAux);
    // Switch state 2 means on and 1 off, matching the level-edit and fader checks that follow.
    EXPECT_EQ(w->switch_button(2, 1)->state(), 2);
    EXPECT_EQ(w->level_edit(2, 1)->position(), 40);
    EXPECT_EQ(w->fader(2, 1)->value(), 40);
    EXPECT_EQ(w->switch_button(3, 0)->state(), 1);
    EXPECT_EQ(w->level_edit(3, 0)->position(), 0) << "an off cell shows 0";
    EXPECT_EQ(w->fader(3, 0)->value(), 0);
    EXPECT_FALSE(pending(on40)) << "opening writes nothing";
}

TEST_F(MixerWindowTest, SwitchingOnFromNothingGivesFullLevelAndOffOnRestoresTheLevel)
{
    const int slot = 1360;  // output 0, BT-L
    set_cell(slot, 0);
    const auto w = open(mixer::kSourceBt);
    ImageButton* sw = w->switch_button(0, 6);
    click(sw);
    // From an empty cell, switching on gives full level 100: 100 * 256 + 1 = 25601, marked pending
    // for the amplifier.
    EXPECT_EQ(value(slot), 25601);
    EXPECT_TRUE(pending(slot));
    EXPECT_EQ(w->level_edit(0, 6)->position(), 100);
    EXPECT_EQ(w->fader(0, 6)->value(), 100);

    type(w->level_edit(0, 6), QStringLiteral("40"));
    // Typing 40 while on writes 40 * 256 + 1 = 10241 and moves the fader with it.
    EXPECT_EQ(value(slot), 10241);
    EXPECT_EQ(w->fader(0, 6)->value(), 40);
    // Off clears only bit 0 and leaves 40 << 8 = 10240, so the next on restores 40 instead of
    // jumping to 100.
    click(sw);
    EXPECT_EQ(value(slot), 40 << 8) << "off remembers the level";
    EXPECT_EQ(w->level_edit(0, 6)->position(), 0);
    click(sw);
    // On again sets bit 0 back: 10241, with the fader at the remembered 40.
    EXPECT_EQ(value(slot), 10241);
    EXPECT_EQ(w->fader(0, 6)->value(), 40);
}

TEST_F(MixerWindowTest, EditAndFaderKeepTheCellTogether)
{
    const auto w = open(mixer::kSourceAux);
    const int slot = mixer::cell_slot(mixer::kAuxBlock, 4, 1);
    // Typed levels are clamped to 0..100: 150 writes 25601 as level 100, and -5 writes a bare 0
    // with the switch off.
    struct Case { const char* typed; int level; std::uint16_t written; } cases[] = {
        {"40", 40, 10241}, {"150", 100, 25601}, {"-5", 0, 0}, {"73", 73, 73 * 256 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(w->level_edit(4, 1), QString::fromUtf8(c.typed));
        EXPECT_EQ(value(slot), c.written);
        EXPECT_EQ(w->fader(4, 1)->value(), c.level);
        EXPECT_EQ(w->switch_button(4, 1)->state(), c.level > 0 ? 2 : 1);
    }
    // Unlike the switch, which keeps the level when turned off, a fader pushed past its minimum
    // writes 0.
    drag_to_minimum(w->fader(4, 1));
    EXPECT_EQ(value(slot), 0) << "a fader at 0 switches the cell off and forgets the level";
    EXPECT_EQ(w->switch_button(4, 1)->state(), 1);
    EXPECT_EQ(w->level_edit(4, 1)->position(), 0);

    Fader* f = w->fader(4, 1);
    f->setFocus();
    // End jumps to the maximum, 100 (25601); Left then steps one down to 99, which the edit shows
    // too: 99 * 256 + 1 = 25345.
    QTest::keyClick(f, Qt::Key_End);
    EXPECT_EQ(value(slot), 25601);
    QTest::keyClick(f, Qt::Key_Left);
    EXPECT_EQ(value(slot), 99 * 256 + 1);
    EXPECT_EQ(w->level_edit(4, 1)->position(), 99);
}

TEST_F(MixerWindowTest, FollowsTheDeviceWhileOpen)
{
    const auto w = open(mixer::kSourceOptical);
    const int slot = mixer::cell_slot(mixer::kOpticalBlock, 5, 7);
    // The value arrives as if read from the amplifier; the window is then told through
    // on_link_event, as the link would, and redraws that cell.
    state_.table.store_device_value(slot, mixer::cell_value(12, true));
    w->on_link_event(link::linkmsg::kSlotChanged, slot);
    EXPECT_EQ(w->level_edit(5, 7)->position(), 12);
    EXPECT_EQ(w->switch_button(5, 7)->state(), 2);
    // A slot of another block, or of a hidden input, changes nothing and breaks nothing.
    w->on_link_event(link::linkmsg::kSlotChanged, mixer::cell_slot(mixer::kOpticalBlock, 5, 1));
    // kAuxBlock is also used as a slot number, the AUX window's output 0, input 0 cell, so this
    // names a slot outside the open optical block.
    w->on_link_event(link::linkmsg::kSlotChanged, mixer::kAuxBlock);
    set_cell(slot, 0);
    // set_cell changed the table without any event; kTableRefreshed makes the window read its
    // cells again, turning output 5, input 7 off.
    w->on_link_event(link::linkmsg::kTableRefreshed, 0);
    EXPECT_EQ(w->switch_button(5, 7)->state(), 1);
}

TEST_F(MixerWindowTest, OnlyOneMixerIsOpenAtATime)
{
    auto first = open(mixer::kSourceAux);
    EXPECT_TRUE(MixerWindow::is_open());
    auto second = open(mixer::kSourceAux);
    // The second window hides itself instead of staying open; polled since the hide need not
    // happen at once.
    ASSERT_TRUE(testing::process_until([&] { return !second->isVisible(); }));
    EXPECT_TRUE(first->isVisible());
    second.reset();
    EXPECT_TRUE(MixerWindow::is_open()) << "the refused one does not clear the flag";
    // Only destroying the window that did open clears the flag.
    first.reset();
    EXPECT_FALSE(MixerWindow::is_open());
}

TEST_F(MixerWindowTest, CellsAreNamedAndUsableThroughAccessibility)
{
    // Output 2, input 1 of the AUX source; each of its three controls carries one accessible name
    // joining the output and input labels.
    const int slot = mixer::cell_slot(mixer::kAuxBlock, 2, 1);
    set_cell(slot, 0);
    const auto w = open(mixer::kSourceAux);
    QAccessibleInterface* sw = QAccessible::queryAccessibleInterface(w->switch_button(2, 1));
    QAccessibleInterface* fader = QAccessible::queryAccessibleInterface(w->fader(2, 1));
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(w->level_edit(2, 1));
    ASSERT_TRUE(sw && fader && edit);
    for (QAccessibleInterface* a : {sw, fader, edit})
        EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("RL-Full / AUX-R"));
    EXPECT_EQ(sw->role(), QAccessible::Button);
    EXPECT_TRUE(sw->state().checkable);
    EXPECT_FALSE(sw->state().checked);
    EXPECT_EQ(fader->role(), QAccessible::Slider);
    EXPECT_EQ(edit->role(), QAccessible::SpinBox);
    EXPECT_TRUE(edit->state().editable);

    // The toggle action on an empty cell works like a click: full level, 25601, and the checked
    // state follows.
    sw->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(value(slot), 25601);
    EXPECT_TRUE(sw->state().checked);

    // Setting the slider's value writes the cell as typing would, 40 on as 10241, and the edit's
    // value text follows.
    fader->valueInterface()->setCurrentValue(40);
    EXPECT_EQ(value(slot), 10241);
    EXPECT_EQ(edit->text(QAccessible::Value), QStringLiteral("40"));
    // The slider's range tops out at 100, the same full level the switch gives.
    EXPECT_EQ(fader->valueInterface()->maximumValue().toInt(), 100);

    edit->setText(QAccessible::Value, QStringLiteral("7"));
    // Writing 7 as the edit's value text gives 7 * 256 + 1 = 1793 and moves the slider to 7.
    EXPECT_EQ(value(slot), 7 * 256 + 1);
    EXPECT_EQ(fader->valueInterface()->currentValue().toInt(), 7);
}

TEST_F(MixerWindowTest, KeyboardReachesSwitchesAndFaders)
{
    // kAuxBlock is the slot of the AUX window's output 0, input 0 cell, the one switch_button(0,
    // 0) drives, as the 25601 checked below shows.
    set_cell(mixer::kAuxBlock, 0);
    const auto w = open(mixer::kSourceAux);
    w->activateWindow();
    // Key events only reach a focused widget of the active window, so the test waits until the
    // window is activated.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->switch_button(0, 0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->switch_button(0, 0), Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(value(mixer::kAuxBlock), 25601);
    // Tab goes from a switch to its fader and then to the next output's switch; no level edit
    // comes between them in the tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->fader(0, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->switch_button(1, 0)) << "then the next output's cell";
}

TEST_F(MixerWindowTest, RelabelFollowsTheLanguage)
{
    const auto w = open(mixer::kSourceHighLevel);
    text::set_language_index(text::kSimplifiedChinese);
    // relabel takes the new language into the title, input and output labels and the faders'
    // accessible names.
    w->relabel();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("混音混频"));
    EXPECT_EQ(w->input_label(3)->text(), QStringLiteral("高电平4"));
    EXPECT_EQ(w->output_label(0)->text(), QStringLiteral("前置左全频"));
    EXPECT_EQ(w->fader(4, 2)->accessibleName(), QStringLiteral("左超低频 / 高电平3"));
}

}  // namespace
}  // namespace qrt::gui
