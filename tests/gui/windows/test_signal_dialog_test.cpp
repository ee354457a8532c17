// Test signals: Start and Stop Test, the timer-driven sweeps, and the window that edits them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "gui/windows/test_signal_dialog.h"
#include "link/device_state.h"
#include "platform/clock.h"
#include "text/text_row.h"

namespace qrt::gui {

namespace {

// A clock the test moves by hand; sleeping only advances it.
class ManualClock final : public qrt::platform::Clock {
public:
    // Returns now unchanged, so a test can put the tick anywhere, even 4096 ms before the 32-bit
    // wrap as the sweep test does.
    std::uint32_t tick_ms() override { return now; }
    // Advances the tick and also adds to slept, so a test can check how long start_test paused
    // without spending any real time.
    void sleep_ms(std::uint32_t ms) override
    {
        now += ms;
        slept += ms;
    }
    // Maps a requested wait straight to the same number of real milliseconds, with no scaling.
    std::chrono::microseconds real_duration(std::uint32_t ms) const override { return std::chrono::milliseconds(ms); }

    // Starts at 1000, which is why the start test expects channel 3's start_tick to read 1000u.
    std::uint32_t now = 1000;
    // Adds up every sleep since construction; the start test expects it to equal kStartPauseMs
    // exactly.
    std::uint32_t slept = 0;
};

class ToolWindowTestSignal : public ::testing::Test {
protected:
    // Pending marks left by initialise are cleared before TestSignals is built, so any later
    // pending() check only sees writes made by the code under test. English is forced after saving
    // the previous index, so caption and box comparisons are stable.
    void SetUp() override
    {
        state_ = std::make_unique<qrt::link::DeviceState>();
        state_->initialise();
        state_->table.clear_pending_marks();
        signals_ = std::make_unique<TestSignals>(state_->table, clock_);
        saved_language_ = qrt::text::language_index();
        qrt::text::set_language_index(qrt::text::kEnglish);
    }
    // Puts back the language index saved in SetUp, including after tests that switch it
    // themselves.
    void TearDown() override { qrt::text::set_language_index(saved_language_); }

    qrt::link::ParamTable& table() { return state_->table; }
    // A slot counts as written when its pending counter is above zero; clear_pending_marks resets
    // this between steps.
    bool pending(int slot) { return table()[slot].pending.load() > 0; }
    TestChannelSetting& channel(int i) { return signals_->settings()[i]; }
    // Channel i's signal value sits at an even slot from 34 and its run time at the odd slot after
    // it. For example, channel 3 uses slots 40 and 41, and channel 5 uses 44 and 45.
    static int signal_slot(int i) { return 34 + 2 * i; }
    static int run_slot(int i) { return 35 + 2 * i; }

    // signals_ is declared after clock_ and state_, so it is destroyed first, before the table and
    // the clock it was built on.
    ManualClock clock_;
    std::unique_ptr<qrt::link::DeviceState> state_;
    std::unique_ptr<TestSignals> signals_;
    int saved_language_ = 0;
};

// Looks a control up by id and casts it to T. A missing control, or one of another type, records a
// non-fatal failure that names the id, and the helper returns nullptr.
template <class T>
T* find(TestSignalDialog& window, int id)
{
    auto* widget = qobject_cast<T*>(window.control(id));
    EXPECT_NE(widget, nullptr) << id;
    return widget;
}

// Finds the spin's arrow by its object name ("up" or "down") and clicks it. The ASSERTs return
// only from this void helper, not from the calling test.
void click_spin(TestSignalDialog& window, int id, const char* button)
{
    QWidget* spin = window.control(id);
    ASSERT_NE(spin, nullptr);
    auto* arrow = spin->findChild<QToolButton*>(QString::fromLatin1(button));
    ASSERT_NE(arrow, nullptr);
    QTest::mouseClick(arrow, Qt::LeftButton);
}

// Select-all followed by Backspace clears the old text through key events, so the edit sees the
// same input a user would type. An empty text leaves the field empty.
void retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

}  // namespace

TEST_F(ToolWindowTestSignal, StartTestWritesEachEnabledChannelByType)
{
    // One row per channel. signal is the value expected in the channel's signal slot, and sweeping
    // is whether start_test left a sweep running.
    struct Case {
        int type;
        int enabled;
        int start;
        std::uint16_t signal;  // 0: slot untouched
        bool sweeping;
    };
    // Type 1 writes 30001, and types 2 and 0 both write 30000. Type 3 writes its start frequency:
    // 40 goes below 100 as 32768 + 400 tenths, while 1000 is written plainly. The disabled row
    // writes neither slot.
    const Case cases[] = {{1, 1, 500, 30001, false}, {2, 1, 500, 30000, false}, {0, 1, 500, 30000, false},
                          {3, 1, 40, 33168, true},   {3, 1, 1000, 1000, true},  {1, 0, 500, 0, false}};
    // Every channel gets end 20000 and run time 30 + i, so each run slot's value names its own
    // channel.
    for (int i = 0; i < 6; ++i)
        channel(i) = {cases[i].type, cases[i].enabled, cases[i].start, 20000, 0, 30 + i};
    signals_->start_test();
    // The start pause comes from the manual clock, so the whole test runs without waiting.
    EXPECT_EQ(clock_.slept, TestSignals::kStartPauseMs);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The signal slot is written only where a value is expected. The run slot is written for
        // every enabled channel and carries that channel's run time.
        EXPECT_EQ(pending(signal_slot(i)), cases[i].signal != 0);
        EXPECT_EQ(pending(run_slot(i)), cases[i].enabled > 0);
        if (cases[i].signal != 0) {
            EXPECT_EQ(table().value(signal_slot(i)), cases[i].signal);
            EXPECT_EQ(table().value(run_slot(i)), 30 + i);
        }
        EXPECT_EQ(signals_->sweeping(i), cases[i].sweeping);
    }
    // The sweep's start tick is the clock's initial 1000, the value before any pause start_test
    // takes.
    EXPECT_EQ(channel(3).start_tick, 1000u);
    // Stops the running sweeps so the real timer does not keep writing into the table after the
    // test body ends.
    signals_->stop_test();
}

TEST_F(ToolWindowTestSignal, SweepTimerWritesTheLogFrequencyAndEndsOnce)
{
    // The start tick plus up to 20001 ms wraps past zero, so the elapsed time must come from
    // unsigned subtraction to be right.
    clock_.now = 0xFFFFF000u;  // the sweep runs across the tick's wrap-around
    // A 40 Hz to 4000 Hz sweep over a run time of 20 s.
    channel(0) = {3, 1, 40, 4000, 0, 20};
    signals_->start_test();
    EXPECT_EQ(table().value(signal_slot(0)), 33168);  // 40 Hz first
    struct Step {
        std::uint32_t elapsed_ms;
        std::uint16_t signal;
    };
    // f = 40 * 100^(elapsed / 20 s), truncated; below 100 Hz in tenths over 32768.
    const Step steps[] = {{2000, 32768 + 633}, {5000, 126}, {10000, 400}, {15000, 1264}, {20000, 4000}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.elapsed_ms);
        // Marks are cleared on each step, so the pending check proves the timer wrote the slot
        // again for this step.
        table().clear_pending_marks();
        // The manual clock is jumped to the step's time; it does not move during the real wait
        // that follows.
        clock_.now = channel(0).start_tick + s.elapsed_ms;
        QTest::qWait(3 * TestSignals::kSweepPeriodMs);  // the real 50 ms timer does the work
        EXPECT_TRUE(pending(signal_slot(0)));
        EXPECT_EQ(table().value(signal_slot(0)), s.signal);
        // While a sweep runs, only the signal slot is rewritten; the run slot is left alone.
        EXPECT_FALSE(pending(run_slot(0)));
        EXPECT_TRUE(signals_->sweeping(0));
    }
    // The run slot is reset to a non-zero value so that the end of the sweep visibly writes 0 into
    // it.
    table()[run_slot(0)].value.store(20);
    table().clear_pending_marks();
    // One millisecond past the 20 s run time, the sweep must end.
    clock_.now = channel(0).start_tick + 20001;
    QTest::qWait(3 * TestSignals::kSweepPeriodMs);
    EXPECT_FALSE(signals_->sweeping(0));
    EXPECT_EQ(table().value(run_slot(0)), 0);
    EXPECT_TRUE(pending(run_slot(0)));
    table().clear_pending_marks();
    // A further wait with no new writes shows that the end is handled once and the timer stops
    // touching the channel.
    QTest::qWait(3 * TestSignals::kSweepPeriodMs);
    EXPECT_FALSE(pending(run_slot(0)));
    EXPECT_FALSE(pending(signal_slot(0)));
}

TEST_F(ToolWindowTestSignal, StopTestZeroesEveryRunTimeAndStopsSweeps)
{
    // i % 2 enables channels 1, 3 and 5. Every channel is a sweep, but start_test only starts the
    // enabled ones.
    for (int i = 0; i < 6; ++i)
        channel(i) = {3, i % 2, 100, 1000, 0, 40};
    signals_->start_test();
    // Every run slot gets 77, enabled or not, so stop_test's zeroing can be seen on all six.
    for (int i = 0; i < 6; ++i)
        table()[run_slot(i)].value.store(77);
    table().clear_pending_marks();
    signals_->stop_test();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(table().value(run_slot(i)), 0);
        // stop_test writes a zero, with a pending mark, into every run slot, including those of
        // disabled channels.
        EXPECT_TRUE(pending(run_slot(i)));
        EXPECT_FALSE(signals_->sweeping(i));
    }
    table().clear_pending_marks();
    // After the clock moves on and the timer has had time to fire, an unwritten signal slot shows
    // that no sweep survived the stop.
    clock_.now += 1000;
    QTest::qWait(3 * TestSignals::kSweepPeriodMs);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(pending(signal_slot(i)));
}

TEST_F(ToolWindowTestSignal, ShortestSweepTime)
{
    // The values fit 139 · log10(end/start) / log10(1030). For 1000 to 2000 Hz that is 139 · 0.301
    // / 3.013 ≈ 13.9. For 20 to 20600 Hz the ratio is 1030 itself, giving 139 exactly, and equal
    // ends give 0.
    EXPECT_NEAR(TestSignals::shortest_sweep_time(1000, 2000), 13.9, 0.05);
    EXPECT_EQ(TestSignals::shortest_sweep_time(20, 20600), 139.0);
    EXPECT_EQ(TestSignals::shortest_sweep_time(500, 500), 0.0);
}

TEST_F(ToolWindowTestSignal, WindowOpensFromTheSettings)
{
    // Channel 0 is an enabled sweep, and channel 1 is a disabled type 2 channel with every number
    // zero.
    channel(0) = {3, 1, 100, 5000, 0, 60};
    channel(1) = {2, 0, 0, 0, 0, 0};  // zeros show as the spins' minimum
    TestSignalDialog window(*signals_);
    window.show();
    // radio_id(channel, type) names the radio for one type on one channel.
    EXPECT_TRUE(find<QRadioButton>(window, TestSignalDialog::radio_id(0, 3))->isChecked());
    EXPECT_TRUE(find<QCheckBox>(window, TestSignalDialog::check_id(0))->isChecked());
    // The start edit follows the type, not the enabled flag: it is on for the sweep and off for
    // channel 1's type 2.
    EXPECT_TRUE(find<QLineEdit>(window, TestSignalDialog::start_edit_id(0))->isEnabled());
    EXPECT_EQ(find<QLineEdit>(window, TestSignalDialog::end_edit_id(0))->text(), "5000");
    EXPECT_TRUE(find<QRadioButton>(window, TestSignalDialog::radio_id(1, 2))->isChecked());
    EXPECT_FALSE(find<QCheckBox>(window, TestSignalDialog::check_id(1))->isChecked());
    EXPECT_FALSE(find<QLineEdit>(window, TestSignalDialog::start_edit_id(1))->isEnabled());
    EXPECT_FALSE(find<QLabel>(window, TestSignalDialog::end_label_id(1))->isEnabled());
    // A run time of 0 is shown as "20".
    EXPECT_EQ(find<QLineEdit>(window, TestSignalDialog::run_edit_id(1))->text(), "20");
    // Channel 2 has type 0, and its type 1 radio is the one shown checked.
    EXPECT_TRUE(find<QRadioButton>(window, TestSignalDialog::radio_id(2, 1))->isChecked());  // type 0
    // Six channel columns exist, but only the first four checkboxes are shown.
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(window.control(TestSignalDialog::check_id(j))->isVisible(), j < 4) << j;
    EXPECT_FALSE(window.control(1030)->isVisible());
    EXPECT_FALSE(window.control(1040)->isVisible());
    // The width is 8 + 6 · 102 + 6 minus kNarrowerBy; the columns are counted even though only
    // four are visible.
    EXPECT_EQ(window.width(), 8 + 6 * 102 + 6 - TestSignalDialog::kNarrowerBy);
}

TEST_F(ToolWindowTestSignal, EnterAppliesWithClampingAndMinimumSweepTime)
{
    struct Case {
        int type;
        const char* start;  // nullptr: not typed (disabled unless sweeping)
        const char* end;
        const char* run;
        int want_start, want_end, want_run;
    };
    // Case 4 clamps start 5 up to 20 and end 99999 down to 20600. Its run of 200 is above that
    // band's 139 s minimum, so it is kept. Case 5 raises end 200 to the start of 300, and the
    // empty run becomes 20.
    const Case cases[] = {
        {3, "100", "10", "30", 100, 100, 30},       // end raised to the minimum, then to the start
        {3, "20", "20600", "30", 20, 20600, 139},   // the whole band needs 139 s
        {3, "1000", "2000", "20", 1000, 2000, 20},  // 13.9 s is below the spin's minimum anyway
        {3, "5", "99999", "200", 20, 20600, 200},
        {3, "300", "200", "", 300, 300, 20},
        {1, nullptr, nullptr, "7", 1000, 2000, 20},  // noise: no minimum run time
    };
    for (const Case& c : cases) {
        // Each case is identified by its run text, which is unique across the cases.
        SCOPED_TRACE(c.run);
        // Each channel starts disabled, so the checkbox click below turns it on. Start 1000 and
        // end 2000 are what the untyped noise case keeps.
        channel(0) = {c.type, 0, 1000, 2000, 0, 30};
        TestSignalDialog window(*signals_);
        window.show();
        if (c.start) {
            retype(find<QLineEdit>(window, TestSignalDialog::start_edit_id(0)), c.start);
            retype(find<QLineEdit>(window, TestSignalDialog::end_edit_id(0)), c.end);
        }
        retype(find<QLineEdit>(window, TestSignalDialog::run_edit_id(0)), c.run);
        QTest::mouseClick(find<QCheckBox>(window, TestSignalDialog::check_id(0)), Qt::LeftButton);
        // Return in the run edit accepts the dialog. Every field is applied at that moment,
        // clamped and raised to the minimum sweep time.
        QTest::keyClick(find<QLineEdit>(window, TestSignalDialog::run_edit_id(0)), Qt::Key_Return);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_EQ(channel(0).enabled, 1);
        EXPECT_EQ(channel(0).type, c.type);
        EXPECT_EQ(channel(0).start, c.want_start);
        EXPECT_EQ(channel(0).end, c.want_end);
        EXPECT_EQ(channel(0).run_time, c.want_run);
        // After the apply, the edits show the clamped values rather than the typed ones.
        EXPECT_EQ(find<QLineEdit>(window, TestSignalDialog::end_edit_id(0))->text(), QString::number(c.want_end));
        EXPECT_EQ(find<QLineEdit>(window, TestSignalDialog::run_edit_id(0))->text(), QString::number(c.want_run));
    }
}

TEST_F(ToolWindowTestSignal, EscapeDiscardsAndCloseApplies)
{
    // The same edit is made twice. Escape must drop it and keep 30, while close() must apply the
    // 45.
    for (bool escape : {true, false}) {
        channel(0) = {1, 0, 100, 200, 0, 30};
        TestSignalDialog window(*signals_);
        window.show();
        retype(find<QLineEdit>(window, TestSignalDialog::run_edit_id(0)), "45");
        if (escape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            window.close();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(channel(0).run_time, escape ? 30 : 45) << escape;
    }
}

TEST_F(ToolWindowTestSignal, RadiosChooseTheTypeAndSweepAppliesAtOnce)
{
    // The channel starts as type 1 with run time 25. A 20 to 200 Hz band is set so that switching
    // to a sweep raises the run time.
    channel(0) = {1, 0, 20, 200, 0, 25};
    TestSignalDialog window(*signals_);
    window.show();
    // The typed 5 is not applied yet; it only sits in the edit.
    retype(find<QLineEdit>(window, TestSignalDialog::run_edit_id(0)), "5");
    // Clicking a radio applies the type at once. For type 2 that is all it applies, so the typed
    // run time stays unapplied.
    QTest::mouseClick(find<QRadioButton>(window, TestSignalDialog::radio_id(0, 2)), Qt::LeftButton);
    EXPECT_EQ(channel(0).type, 2);
    EXPECT_EQ(channel(0).run_time, 25);  // noise radios do not apply
    EXPECT_FALSE(find<QLineEdit>(window, TestSignalDialog::start_edit_id(0))->isEnabled());
    // Choosing the sweep applies at once, including the minimum run time for the band, which
    // replaces both the stored 25 and the typed 5.
    QTest::mouseClick(find<QRadioButton>(window, TestSignalDialog::radio_id(0, 3)), Qt::LeftButton);
    EXPECT_EQ(channel(0).type, 3);
    EXPECT_TRUE(find<QLineEdit>(window, TestSignalDialog::start_edit_id(0))->isEnabled());
    EXPECT_TRUE(find<QLabel>(window, TestSignalDialog::end_label_id(0))->isEnabled());
    // The radios of one channel are exclusive, so checking the sweep unchecks type 2.
    EXPECT_FALSE(find<QRadioButton>(window, TestSignalDialog::radio_id(0, 2))->isChecked());
    // 20 Hz to 200 Hz needs 139 / log10(1030) = 46.1 s, truncated.
    EXPECT_EQ(channel(0).run_time, 46);
    EXPECT_EQ(find<QLineEdit>(window, TestSignalDialog::run_edit_id(0))->text(), "46");
}

TEST_F(ToolWindowTestSignal, SpinsStepAndKeepStartBelowEnd)
{
    struct Case {
        int start, end, run;
        int spin_id;
        const char* button;
        int want_start, want_end, want_run;
    };
    // Start steps by 1 but stops one below the end (199 up stays 199) and at 20 going down. The
    // end stops one above the start and at 20600. Run time steps by 1 down to 20.
    const Case cases[] = {
        {100, 200, 150, TestSignalDialog::start_spin_id(0), "up", 101, 200, 150},
        {100, 200, 150, TestSignalDialog::start_spin_id(0), "down", 99, 200, 150},
        {199, 200, 150, TestSignalDialog::start_spin_id(0), "up", 199, 200, 150},
        {20, 200, 150, TestSignalDialog::start_spin_id(0), "down", 20, 200, 150},
        {100, 200, 150, TestSignalDialog::end_spin_id(0), "down", 100, 199, 150},
        {100, 101, 150, TestSignalDialog::end_spin_id(0), "down", 100, 101, 150},
        {100, 20600, 150, TestSignalDialog::end_spin_id(0), "up", 100, 20600, 150},
        {100, 200, 150, TestSignalDialog::run_spin_id(0), "up", 100, 200, 151},
        {100, 200, 20, TestSignalDialog::run_spin_id(0), "down", 100, 200, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spin_id << c.button << c.start << "-" << c.end);
        // A run time of 150 is above every case's minimum sweep time; the largest, 100 to 20600
        // Hz, needs about 106.8 s, so no case raises it.
        channel(0) = {3, 1, c.start, c.end, 0, c.run};
        TestSignalDialog window(*signals_);
        window.show();
        click_spin(window, c.spin_id, c.button);
        // A spin click posts its apply, and processing events delivers it before the checks read
        // the channel.
        QCoreApplication::processEvents();  // the posted apply message
        EXPECT_EQ(channel(0).start, c.want_start);
        EXPECT_EQ(channel(0).end, c.want_end);
        EXPECT_EQ(channel(0).run_time, c.want_run);
        // The start edit is checked in every case, so a refused step must also leave the shown
        // text unchanged.
        EXPECT_EQ(find<QLineEdit>(window, TestSignalDialog::start_edit_id(0))->text(), QString::number(c.want_start));
    }
}

TEST_F(ToolWindowTestSignal, CaptionsFollowTheLanguage)
{
    struct Case {
        int language;
        const char* channel;
        const char* white;
        const char* sweep;
        const char* run;
    };
    // Index 2 is English; 0 and 1 are the other two captions the shown text selects.
    const Case cases[] = {{0, "通道1", "白噪声", "扫频", "运行时间:"},
                          {1, "通道1", "白噪聲", "掃頻", "運行時間:"},
                          {2, "CH1", "White noise", "Fre Sweep", "Run Time:"}};
    for (const Case& c : cases) {
        // The language is set before building the window, since captions are read at construction.
        // TearDown restores the saved index.
        qrt::text::set_language_index(c.language);
        TestSignalDialog window(*signals_);
        EXPECT_EQ(find<QCheckBox>(window, TestSignalDialog::check_id(0))->text(), QString::fromUtf8(c.channel));
        EXPECT_EQ(find<QRadioButton>(window, TestSignalDialog::radio_id(0, 1))->text(), QString::fromUtf8(c.white));
        EXPECT_EQ(find<QRadioButton>(window, TestSignalDialog::radio_id(0, 3))->text(), QString::fromUtf8(c.sweep));
        EXPECT_EQ(find<QLabel>(window, TestSignalDialog::run_label_id(0))->text(), QString::fromUtf8(c.run));
    }
}

}  // namespace qrt::gui
