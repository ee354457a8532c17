// The skinned controls as a screen reader and UI automation see them: names, roles, values,
// and actions that do what the mouse and keys do (the window hears of every change).
#include "gui/controls/accessible_controls.h"
#include "gui/controls/control_notify.h"
#include "gui/controls/fader.h"
#include "gui/controls/image_button.h"
#include "gui/controls/skinned_label.h"
#include "gui/controls/value_edit.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <array>
#include <vector>

namespace qrt::gui {
namespace {

// Records each control notification as {id, w, l}. The tests read the id from element 0 and the
// value from element 2.
struct Host : QWidget, ControlParent {
    std::vector<std::array<int, 3>> got;
    void on_control(int id, int w, int l) override { got.push_back({id, w, l}); }
};

// Uses EXPECT rather than ASSERT so a missing interface is reported. The pointer is returned
// either way.
QAccessibleInterface* face(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    EXPECT_NE(a, nullptr);
    return a;
}

class AccessibleControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host is shown and exposed before each test, so controls created in the test are real
        // visible widgets when queried.
        host.resize(300, 200);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    Host host;
};

TEST_F(AccessibleControlsTest, ButtonsAreNamedByTheirWindowOrTextAndPressLikeAClick)
{
    auto* push = new ImageButton(10036, &host);
    push->setGeometry(0, 0, 90, 26);
    push->set_text(QStringLiteral("Reset"));
    push->show();
    auto* mute = new ImageButton(5024, &host);
    mute->setGeometry(100, 0, 28, 24);
    // State 1 makes the button a toggle in its off state. The interface then reports it as
    // checkable and unchecked, and offers only the toggle action.
    mute->set_state(1);
    mute->setAccessibleName(QStringLiteral("Mute FL-Full"));
    mute->show();

    QAccessibleInterface* a = face(push);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), "Reset");
    EXPECT_FALSE(a->state().checkable);
    // The press action notifies through the event queue, so processEvents must run before host.got
    // holds the entry.
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    ASSERT_EQ(host.got.size(), 1u);
    EXPECT_EQ(host.got[0][0], 10036);

    QAccessibleInterface* m = face(mute);
    EXPECT_EQ(m->text(QAccessible::Name), "Mute FL-Full");
    EXPECT_TRUE(m->state().checkable);
    EXPECT_FALSE(m->state().checked);
    EXPECT_EQ(m->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    m->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCoreApplication::processEvents();
    // Toggling moves state 1 to 2, which is reported as checked, and notifies with the button's
    // id.
    EXPECT_EQ(mute->state(), 2);
    EXPECT_TRUE(m->state().checked);
    EXPECT_EQ(host.got.back()[0], 5024);

    mute->setEnabled(false);  // a disabled button ignores its action as it ignores the mouse
    host.got.clear();
    m->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(mute->state(), 2);
    EXPECT_TRUE(host.got.empty());
}

TEST_F(AccessibleControlsTest, FaderValueIsInItsUnitsAndSettingItNotifiesLikeADrag)
{
    auto* f = new Fader(11024, &host);
    f->setGeometry(0, 0, 15, 97);
    f->set_range(-200, 200);
    // With scale 10, value 25 reads as "2.5" and the range -200..200 as -20..20. Setting -7.5
    // stores -75, and the notification carries the raw -75.
    f->set_scale(10);  // tenths of a dB
    f->set_value(25);
    f->setAccessibleName(QStringLiteral("Gain 3"));
    f->show();

    QAccessibleInterface* a = face(f);
    EXPECT_EQ(a->role(), QAccessible::Slider);
    EXPECT_EQ(a->text(QAccessible::Name), "Gain 3");
    EXPECT_EQ(a->text(QAccessible::Value), "2.5");
    QAccessibleValueInterface* v = a->valueInterface();
    ASSERT_NE(v, nullptr);
    EXPECT_DOUBLE_EQ(v->minimumValue().toDouble(), -20.0);
    EXPECT_DOUBLE_EQ(v->maximumValue().toDouble(), 20.0);
    v->setCurrentValue(-7.5);
    EXPECT_EQ(f->value(), -75);
    ASSERT_FALSE(host.got.empty());
    EXPECT_EQ(host.got.back()[2], -75);
    // 99.0 becomes 990 raw and is clamped to 200. The decrease action then steps one raw unit, to
    // 199.
    v->setCurrentValue(99.0);  // beyond the range: clamped as a drag is
    EXPECT_EQ(f->value(), 200);
    a->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(f->value(), 199);
}

TEST_F(AccessibleControlsTest, EditValueIsItsShownNumberAndItsTextIsTyped)
{
    auto* e = new ValueEdit(6024, &host);
    e->setGeometry(0, 0, 60, 20);
    // Position 12 formatted with "%0.0fdB" reads "12dB". The numeric value stays 12 and the
    // maximum is the range end, 60.
    e->set_mode(kModeOffAtMin);
    e->set_format(QStringLiteral("%0.0fdB"));
    e->set_range(0, 60);
    e->set_position(12);
    e->setAccessibleName(QStringLiteral("Level FL-Full"));
    e->show();

    QAccessibleInterface* a = face(e);
    EXPECT_EQ(a->role(), QAccessible::SpinBox);
    EXPECT_EQ(a->text(QAccessible::Name), "Level FL-Full");
    EXPECT_EQ(a->text(QAccessible::Value), "12dB");
    EXPECT_DOUBLE_EQ(a->valueInterface()->currentValue().toDouble(), 12.0);
    EXPECT_DOUBLE_EQ(a->valueInterface()->maximumValue().toDouble(), 60.0);

    // In off-at-min mode the text "OFF" maps to position 0, the minimum. The notification carries
    // id 6024 and value 0.
    a->setText(QAccessible::Value, QStringLiteral("OFF"));
    EXPECT_EQ(e->position(), 0);
    EXPECT_EQ(host.got.back(), (std::array<int, 3>{6024, 0, 0}));
    a->valueInterface()->setCurrentValue(75.0);  // limited like typed text
    EXPECT_EQ(e->position(), 60);
    a->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(e->position(), 59);

    e->setEnabled(false);
    // Disabling reports the edit as read-only, and text set through the interface is then ignored.
    EXPECT_TRUE(a->state().readOnly);
    a->setText(QAccessible::Value, QStringLiteral("3"));
    EXPECT_EQ(e->position(), 59) << "a disabled edit takes no text";
}

TEST_F(AccessibleControlsTest, LabelsReadTheirText)
{
    auto* l = new SkinnedLabel(10124, &host);
    l->setGeometry(0, 0, 80, 20);
    l->set_text(QStringLiteral("Delay unit"));
    l->show();
    QAccessibleInterface* a = face(l);
    // A label reports the static-text role and uses its set text as its name.
    EXPECT_EQ(a->role(), QAccessible::StaticText);
    EXPECT_EQ(a->text(QAccessible::Name), "Delay unit");
}

}  // namespace
}  // namespace qrt::gui
