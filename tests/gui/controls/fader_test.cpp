// The fader: value mapping, drag, keys, wheel, notification and the skinned picture.
#include "gui/controls/control_notify.h"
#include "gui/controls/fader.h"
#include "gui/controls/offscreen_image.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <array>
#include <vector>

namespace qrt::gui {
namespace {

struct Host : QWidget, ControlParent {
    std::vector<std::array<int, 3>> got;
    void on_control(int id, int w, int l) override { got.push_back({id, w, l}); }
};

// One distinct opaque colour per skin part, so a single grabbed pixel tells which part the fader
// drew there.
constexpr QRgb kFilled = 0xFFFF0000, kPlain = 0xFF0000FF, kNormal = 0xFF00FF00, kFocused = 0xFFFFFF00,
               kDisabled = 0xFFFF00FF;

// Builds a skin exactly the size the fader expects for that skin number, and paints each source
// rectangle the fader reports in its own colour.
QImage skin_image(int skin)
{
    QImage img(Fader::skin_image_size(skin), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(Fader::track_source(skin, true), QColor::fromRgba(kFilled));
    p.fillRect(Fader::track_source(skin, false), QColor::fromRgba(kPlain));
    p.fillRect(Fader::thumb_source(skin, Fader::ThumbLook::Normal), QColor::fromRgba(kNormal));
    p.fillRect(Fader::thumb_source(skin, Fader::ThumbLook::Focused), QColor::fromRgba(kFocused));
    p.fillRect(Fader::thumb_source(skin, Fader::ThumbLook::Disabled), QColor::fromRgba(kDisabled));
    return img;
}

// A band fader as the EQ window sets it up: skin 3 at its native size, -200..200, value 0.
class FaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(100, 200);
        // Id 11024 + 4 is 11028 and the notify code is 4, so notifications arrive as {11028, 4,
        // value}. The window must be active so that key clicks reach the fader.
        fader = new Fader(11024 + 4, &host);
        fader->setGeometry(10, 10, 15, 97);
        fader->configure_fader(3, nullptr, skin_image(3));
        fader->set_range(-200, 200);
        fader->set_notify_code(4);
        fader->set_value(0);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }

    // Sends a wheel event at the thumb's resting point. delta is in eighths of a degree, so 120 is
    // one notch.
    void wheel(int delta)
    {
        const QPointF at(7, 48);
        QWheelEvent e(at, fader->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(fader, &e);
    }

    // A move with the left button held, as during a drag.
    void move_to(QPoint at)
    {
        QMouseEvent e(QEvent::MouseMove, at, fader->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fader, &e);
    }

    QRgb pixel(int x, int y) { return fader->grab().toImage().pixel(x, y); }

    Host host;
    Fader* fader = nullptr;
};

// At 15x97 the thumb centre runs from 84 at the minimum to 12 at the maximum, a 72-pixel span.
// Value 0 in -200..200 is halfway: 84 - 36 = 48. At twice the size every position doubles, to 168
// and 24. position_to_value must invert each case exactly.
TEST_F(FaderTest, ValuesMapOntoTheTrackAtAnySize)
{
    struct Case {
        QSize size;
        int minimum, maximum, value;
        double position;
    };
    const Case cases[] = {
        {{15, 97}, -200, 200, -200, 84}, {{15, 97}, -200, 200, 200, 12}, {{15, 97}, -200, 200, 0, 48},
        {{30, 194}, -200, 200, -200, 168}, {{30, 194}, -200, 200, 200, 24},
        {{15, 97}, 0, 60, 30, 48},
        {{15, 97}, 10, 20, 10, 84},  // a range above zero still starts at the track's start
        {{15, 97}, 10, 20, 20, 12},
    };
    for (const auto& c : cases) {
        fader->resize(c.size);
        fader->set_range(c.minimum, c.maximum);
        EXPECT_DOUBLE_EQ(fader->value_to_position(c.value), c.position) << c.size.height() << " " << c.value;
        EXPECT_EQ(fader->position_to_value(c.position), c.value) << c.size.height() << " " << c.value;
    }
}

TEST_F(FaderTest, HorizontalSkinMapsAlongX)
{
    fader->configure_fader(5, nullptr, skin_image(5));
    fader->set_vertical(false);
    fader->resize(262, 22);  // twice the native width
    // Horizontally the minimum sits at the left, x 30, and the maximum at x 232, at twice the
    // native width.
    EXPECT_DOUBLE_EQ(fader->value_to_position(-200), 30);
    EXPECT_DOUBLE_EQ(fader->value_to_position(200), 232);
}

TEST_F(FaderTest, DraggingTheThumbToTheTopGivesTheMaximum)
{
    QTest::mousePress(fader, Qt::LeftButton, {}, QPoint(7, 48));
    ASSERT_TRUE(fader->dragging());
    // A press on the thumb at y 48 starts the drag. Moving 18 of the 72 pixels upward is a quarter
    // of 400, so the value is 100. Moves past the end clamp to 200.
    move_to(QPoint(7, 30));
    EXPECT_EQ(fader->value(), 100);
    move_to(QPoint(7, 12));
    move_to(QPoint(7, -40));  // beyond the end stays at the end
    QTest::mouseRelease(fader, Qt::LeftButton, {}, QPoint(7, -40));
    EXPECT_FALSE(fader->dragging());
    EXPECT_EQ(fader->value(), 200);
    ASSERT_GE(host.got.size(), 4u);
    EXPECT_EQ(host.got.front(), (std::array<int, 3>{11028, 4, 0}));  // the press
    EXPECT_EQ(host.got.back(), (std::array<int, 3>{11028, 4, 200}));
    // Up at the maximum leaves 200, and the last notification still carries 200.
    QTest::keyClick(fader, Qt::Key_Up);
    EXPECT_EQ(fader->value(), 200);
    EXPECT_EQ(host.got.back()[2], 200);
}

TEST_F(FaderTest, PressOutsideTheThumbOnlyTakesTheFocus)
{
    // y 90 lies below the thumb, so the press only takes focus. It starts no drag, the later move
    // changes nothing, and nothing is notified.
    QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(7, 90));
    EXPECT_EQ(fader->value(), 0);
    EXPECT_TRUE(host.got.empty());
    EXPECT_TRUE(fader->hasFocus());
    EXPECT_TRUE(fader->focused());
    move_to(QPoint(7, 12));
    EXPECT_EQ(fader->value(), 0);
}

TEST_F(FaderTest, KeyStepsAreFineBelowTheCoarseThreshold)
{
    struct Case {
        int value, threshold;
        double step;
        Qt::Key key;
        int expected;
    };
    // With threshold 10, value 20 steps by 10 both ways, but 10 down goes to 9, so coarse steps
    // apply only above the threshold. A step of 2.5 from 0 gives 2. At the minimum, Down stays at
    // -200 but still notifies once.
    const Case cases[] = {
        {0, 30000, 1.0, Qt::Key_Up, 1},     {0, 30000, 1.0, Qt::Key_Down, -1},
        {-200, 30000, 1.0, Qt::Key_Down, -200}, {20, 10, 1.0, Qt::Key_Up, 30},
        {20, 10, 1.0, Qt::Key_Down, 10},     {10, 10, 1.0, Qt::Key_Down, 9},
        {0, 30000, 2.5, Qt::Key_Up, 2},
    };
    fader->setFocus();
    for (const auto& c : cases) {
        fader->set_coarse_threshold(c.threshold);
        fader->set_step(c.step);
        fader->set_value(c.value);
        host.got.clear();
        QTest::keyClick(fader, c.key);
        EXPECT_EQ(fader->value(), c.expected) << c.value << " " << c.threshold;
        ASSERT_EQ(host.got.size(), 1u);
        EXPECT_EQ(host.got[0][2], c.expected);
    }
    QTest::keyClick(fader, Qt::Key_Left);  // other keys pass on untouched
    EXPECT_EQ(host.got.size(), 1u);
}

TEST_F(FaderTest, WheelStepsOnlyWhileEnabled)
{
    // One notch moves one unit. -240, two notches, takes 1 to -1. Two half notches of 60 add up to
    // one step. While disabled the wheel changes neither the value nor the notification count.
    wheel(120);
    EXPECT_EQ(fader->value(), 1);
    wheel(-240);
    EXPECT_EQ(fader->value(), -1);
    wheel(60);  // half a notch waits for the other half
    EXPECT_EQ(fader->value(), -1);
    wheel(60);
    EXPECT_EQ(fader->value(), 0);
    fader->setEnabled(false);
    wheel(120);
    EXPECT_EQ(fader->value(), 0);
    EXPECT_EQ(host.got.size(), 4u);
}

TEST_F(FaderTest, GainSetsTruncatedClampedValue)
{
    // The gain is multiplied by 10 and truncated toward zero, so 2.57 and -2.57 give 25 and -25.
    // -35 becomes -350 and is clamped to -200. Setting the gain programmatically sends no
    // notification.
    fader->set_fader_gain(2.57);
    EXPECT_EQ(fader->value(), 25);
    fader->set_fader_gain(-2.57);
    EXPECT_EQ(fader->value(), -25);
    fader->set_fader_gain(-35);
    EXPECT_EQ(fader->value(), -200);
    EXPECT_TRUE(host.got.empty());
}

TEST_F(FaderTest, TrackIsFilledFromTheMinimumToTheThumb)
{
    // Below the thumb the track draws its filled part, and above it the plain part. Clicking on
    // the thumb gives focus, which switches the thumb to its focused look until focus is cleared.
    fader->set_value(0);  // thumb at y 48, 25 px high
    EXPECT_EQ(pixel(1, 90), kFilled);
    EXPECT_EQ(pixel(1, 5), kPlain);
    EXPECT_EQ(pixel(7, 48), kNormal);
    QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(7, 48));
    EXPECT_EQ(pixel(7, 48), kFocused);
    fader->clearFocus();
    EXPECT_FALSE(fader->focused());
    EXPECT_EQ(pixel(7, 48), kNormal);
    // At 200 the thumb sits at y 12, so y 30 is now on the filled track.
    fader->set_value(200);
    EXPECT_EQ(pixel(1, 30), kFilled);
    fader->setEnabled(false);
    EXPECT_EQ(pixel(7, 12), kDisabled);
    // At the minimum the thumb sits on the bottom end: nothing above it is filled.
    fader->set_value(-200);
    EXPECT_EQ(pixel(1, 5), kPlain);
    EXPECT_EQ(pixel(1, 40), kPlain);
}

TEST_F(FaderTest, BackgroundShowsAroundTheSkin)
{
    // An OffscreenImage stands for what lies behind the control. Without a skin, its pixels show.
    // Without a background as well, the fader shows OffscreenImage::kEmptyFill.
    OffscreenImage bg(QRect(0, 0, 100, 200));
    bg.image().fill(0xFF123456);
    fader->configure_fader(3, &bg, QImage());  // no skin: only what lies behind the control
    EXPECT_EQ(pixel(7, 48), 0xFF123456u);
    fader->configure_fader(3, nullptr, QImage());
    EXPECT_EQ(pixel(7, 48), OffscreenImage::kEmptyFill);
}

}  // namespace
}  // namespace qrt::gui
