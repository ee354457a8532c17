// The value edit driven with real clicks, typing, arrow keys and the wheel.
#include "gui/controls/control_notify.h"
#include "gui/controls/value_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <array>
#include <vector>

namespace qrt::gui {
namespace {

// Records each on_control call so tests can check what was sent, and that nothing was sent.
struct Host : QWidget, ControlParent {
    std::vector<std::array<int, 3>> got;
    void on_control(int id, int w, int l) override { got.push_back({id, w, l}); }
};

class EditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(200, 100);
        edit = new ValueEdit(6024, &host);
        edit->setGeometry(20, 20, 60, 20);
        // Index 3 becomes the wparam of every notice this box sends.
        edit->set_index(3);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }

    void wheel(int delta)
    {
        // The point lies inside the 60 by 20 box; a delta of 120 is one notch.
        const QPointF at(10, 10);
        QWheelEvent e(at, edit->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit, &e);
    }

    void type_and_enter(const QString& text)
    {
        // A click opens the inline line edit with focus. Selecting all makes the typed text
        // replace what is shown.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(edit->line_edit()->hasFocus());
        edit->line_edit()->selectAll();
        QTest::keyClicks(edit->line_edit(), text);
        QTest::keyClick(edit->line_edit(), Qt::Key_Return);
    }

    Host host;
    ValueEdit* edit = nullptr;
};

TEST_F(EditTest, TypedBalanceAndDelayValuesAreStoredAndSent)
{
    struct Case {
        int mode, min, max;
        const char* typed;
        int position;
        const char* shown;
    };
    // Balance runs 0 to 20, with R4 at 14 and L3 at 7. In the delay mode 0.5 is position 24, shown
    // again with three decimals. In the Q mode 5.7 is position 46, shown as 5.70.
    const Case cases[] = {
        {kModeBalance, 0, 20, "R4", 14, "R4"},
        {kModeBalance, 0, 20, "L3", 7, "L3"},
        {kModeDelayMs, 0, 960, "0.5", 24, "0.500"},
        {kModeOffAtMin, 0, 60, "OFF", 0, "OFF"},
        {kModeQ, 0, 101, "5.7", 46, "5.70"},
    };
    for (const auto& c : cases) {
        edit->set_mode(c.mode);
        edit->set_range(c.min, c.max);
        // Starting at the maximum makes each typed value a real change.
        edit->set_position(c.max);
        host.got.clear();
        type_and_enter(QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->position(), c.position) << c.typed;
        EXPECT_EQ(edit->display_text().toStdString(), c.shown) << c.typed;
        ASSERT_FALSE(host.got.empty()) << c.typed;
        // A notice is {id, index, position}.
        EXPECT_EQ(host.got.back(), (std::array<int, 3>{6024, 3, c.position})) << c.typed;
        edit->line_edit()->clearFocus();
    }
}

TEST_F(EditTest, TextThatIsNotAValueIsRefusedAndNothingIsSent)
{
    edit->set_mode(kModeFrequency);
    edit->set_range(0, 362);
    // Refused inputs: letters, a number with an embedded letter, two numbers, exponent notation, a
    // doubled sign and an empty box.
    for (const char* typed : {"abc", "1k2", "12 34", "1e5", "--3", ""}) {
        edit->set_position(200);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 10));  // focus in tells the window
        edit->line_edit()->selectAll();
        QTest::keyClick(edit->line_edit(), Qt::Key_Delete);
        QTest::keyClicks(edit->line_edit(), QString::fromUtf8(typed));
        host.got.clear();
        QTest::keyClick(edit->line_edit(), Qt::Key_Return);
        EXPECT_EQ(edit->position(), 200) << typed;
        EXPECT_TRUE(host.got.empty()) << typed;
        EXPECT_TRUE(edit->refused()) << typed;
        edit->line_edit()->clearFocus();
        EXPECT_TRUE(host.got.empty()) << typed << ": leaving the box sends nothing either";
    }
    // A number followed by a space and a unit is accepted: 1 kHz becomes 1000.
    type_and_enter(QStringLiteral("1 kHz"));
    EXPECT_FALSE(edit->refused());
    EXPECT_EQ(edit->display_text(), QStringLiteral("1000"));
    ASSERT_FALSE(host.got.empty());
}

TEST_F(EditTest, EscapeCancelsTheTypingAndStaysInTheBox)
{
    struct Window : Host {
        int escapes = 0;
        // Counts the Escape presses that reach the window, to show the box keeps them.
        void keyPressEvent(QKeyEvent* e) override { escapes += e->key() == Qt::Key_Escape; }
    } window;
    window.resize(200, 100);
    auto* box = new ValueEdit(6025, &window);
    box->setGeometry(20, 20, 60, 20);
    box->set_range(0, 100);
    box->set_position(40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, 10));
    box->line_edit()->selectAll();
    QTest::keyClicks(box->line_edit(), QStringLiteral("77"));
    window.got.clear();
    // Escape must hide the line edit, keep position 40 and send nothing.
    QTest::keyClick(box->line_edit(), Qt::Key_Escape);
    EXPECT_EQ(window.escapes, 0) << "Escape reached the window behind the box";
    EXPECT_FALSE(box->line_edit()->isVisible());
    EXPECT_EQ(box->position(), 40);
    EXPECT_TRUE(window.got.empty());
}

TEST_F(EditTest, ArrowKeysStepAndClampWhileTyping)
{
    edit->set_range(0, 60);
    edit->set_position(59);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 10));
    host.got.clear();
    // The first Up reaches 60. The second is held at 60 but still notifies, giving two notices.
    QTest::keyClick(edit->line_edit(), Qt::Key_Up);
    QTest::keyClick(edit->line_edit(), Qt::Key_Up);
    EXPECT_EQ(edit->position(), 60);
    ASSERT_EQ(host.got.size(), 2u);
    EXPECT_EQ(host.got[1][2], 60);
    QTest::keyClick(edit->line_edit(), Qt::Key_Down);
    EXPECT_EQ(edit->position(), 59);
    // The default mode shows the position with a dB suffix.
    EXPECT_EQ(edit->line_edit()->text(), QStringLiteral("59dB"));
}

TEST_F(EditTest, WheelAtMaximumStaysAndStillNotifies)
{
    edit->set_range(0, 60);
    edit->set_position(60);
    QSignalSpy spy(edit, &ValueEdit::notify);
    // At the maximum, a forward notch leaves 60 in place but still sends one notice and one notify
    // signal.
    wheel(120);
    EXPECT_EQ(edit->position(), 60);
    ASSERT_EQ(host.got.size(), 1u);
    EXPECT_EQ(host.got[0], (std::array<int, 3>{6024, 3, 60}));
    EXPECT_EQ(spy.count(), 1);
    // Two notches down step twice, from 60 to 58.
    wheel(-240);
    EXPECT_EQ(edit->position(), 58);
}

TEST_F(EditTest, WheelStepsFromTheShownPositionInLossyModes)
{
    // "Center" and "OFF" carry no number; the step starts from the position they show.
    edit->set_mode(kModeBalance);
    edit->set_range(0, 20);
    // Position 10 shows as Center in balance mode, yet the step starts from 10 and gives 11.
    // Likewise 15 in the OFF mode gives 16.
    edit->set_position(10);
    wheel(120);
    EXPECT_EQ(edit->position(), 11);
    edit->set_mode(kModeOffBelow20);
    edit->set_range(0, 100);
    edit->set_position(15);
    wheel(120);
    EXPECT_EQ(edit->position(), 16);
}

TEST_F(EditTest, LeavingTheEditCommitsOnlyAChange)
{
    edit->set_range(0, 100);
    edit->set_position(40);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(edit->line_edit()->isVisible());
    host.got.clear();
    // Leaving without a change hides the edit and sends nothing.
    edit->line_edit()->clearFocus();
    EXPECT_TRUE(host.got.empty());
    EXPECT_FALSE(edit->line_edit()->isVisible());

    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 10));
    edit->line_edit()->selectAll();
    // 250 exceeds the 0 to 100 range, so leaving clamps it to 100 and sends that value once.
    QTest::keyClicks(edit->line_edit(), QStringLiteral("250"));
    host.got.clear();
    edit->line_edit()->clearFocus();
    EXPECT_EQ(edit->position(), 100);
    ASSERT_EQ(host.got.size(), 1u);
    EXPECT_EQ(host.got[0][2], 100);
}

TEST_F(EditTest, DisabledBoxIgnoresInput)
{
    edit->set_range(0, 100);
    edit->set_position(40);
    edit->setEnabled(false);
    // Click, wheel and key all do nothing while the box is disabled, and the line edit stays
    // closed.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 10));
    wheel(120);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->position(), 40);
    EXPECT_FALSE(edit->line_edit()->isVisible());
    EXPECT_TRUE(host.got.empty());
}

TEST_F(EditTest, SetValueParsesANumberWithoutNotifying)
{
    edit->set_mode(kModeQ);
    edit->set_range(0, 101);
    // 5.7 maps to position 46 and shows as 5.70, as when typed, but no notice is sent.
    edit->set_value(5.7);
    EXPECT_EQ(edit->position(), 46);
    EXPECT_EQ(edit->display_text(), QStringLiteral("5.70"));
    EXPECT_TRUE(host.got.empty());
}

}  // namespace
}  // namespace qrt::gui
