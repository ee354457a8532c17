// The image button: frames of its strip, toggle states, hover, click notification and captions.
#include "gui/controls/control_notify.h"
#include "gui/controls/image_button.h"
#include "gui/controls/offscreen_image.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <vector>

namespace qrt::gui {
namespace {

// Records each control notification as {id, w, l}.
struct Host : QWidget, ControlParent {
    std::vector<std::array<int, 3>> got;
    void on_control(int id, int w, int l) override { got.push_back({id, w, l}); }
};

// Frames 0, 1 and 3 are solid in these colours. Frame 2 is white only in its central square.
constexpr std::array<QRgb, 4> kFrameColour{0xFFFF0000, 0xFF00FF00, 0xFFFFFFFF, 0xFF0000FF};

// Four 28-pixel frames; the hover frame (2) is transparent but for a square in its middle.
QImage strip()
{
    // 112 = 4 x 28, so the default frame count is 4. The white square covers x 10..17 and y 10..17
    // of frame 2. middle() at 14,14 falls inside it, and corner() at 3,3 falls outside.
    QImage img(112, 28, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    for (int f : {0, 1, 3})
        p.fillRect(f * 28, 0, 28, 28, QColor::fromRgba(kFrameColour[f]));
    p.fillRect(2 * 28 + 10, 10, 8, 8, QColor::fromRgba(kFrameColour[2]));
    return img;
}

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(120, 80);
        // Id 3029 with index 5: a click is expected to notify {3029, 5, 5}.
        button = new ImageButton(3024 + 5, &host);
        button->setGeometry(20, 20, 28, 28);
        button->set_index(5);
        button->set_images(strip(), nullptr);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    QRgb corner() { return button->grab().toImage().pixel(3, 3); }
    QRgb middle() { return button->grab().toImage().pixel(14, 14); }
    void hover()
    {
        const QPointF at(14, 14);
        QMouseEvent e(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    }
    void click(QPoint at = QPoint(14, 14)) { QTest::mouseClick(button, Qt::LeftButton, {}, at); }

    Host host;
    ImageButton* button = nullptr;
};

TEST_F(ButtonTest, StripOfFourFramesAndTheFrameEachStateShows)
{
    EXPECT_EQ(button->frame_count(), 4);
    EXPECT_EQ(corner(), kFrameColour[0]);
    // State 2 shows frame 1. Hovering overlays frame 2, which changes only the central square.
    button->set_state(2);
    EXPECT_EQ(button->frame(), 1);
    EXPECT_EQ(corner(), kFrameColour[1]);
    hover();
    ASSERT_TRUE(button->hovering());
    EXPECT_EQ(middle(), kFrameColour[2]);  // hover frame laid over frame 1
    EXPECT_EQ(corner(), kFrameColour[1]);
}

TEST_F(ButtonTest, ClickTogglesOnlyToggleButtonsAndAlwaysNotifies)
{
    struct Case {
        int state, after, frame;
    };
    // State 0 is not a toggle and stays 0 on frame 0. State 1 becomes 2 and shows frame 1. State 2
    // becomes 1 and shows frame 0. Every click notifies once, but only after events are processed.
    const Case cases[] = {{0, 0, 0}, {1, 2, 1}, {2, 1, 0}};
    for (const auto& c : cases) {
        button->set_state(c.state);
        host.got.clear();
        click();
        EXPECT_EQ(button->state(), c.after) << c.state;
        EXPECT_EQ(button->frame(), c.frame) << c.state;
        EXPECT_TRUE(host.got.empty()) << "the notification is posted, not sent";
        QCoreApplication::processEvents();
        ASSERT_EQ(host.got.size(), 1u) << c.state;
        EXPECT_EQ(host.got[0], (std::array<int, 3>{3029, 5, 5}));
        EXPECT_EQ(corner(), kFrameColour[c.frame]) << c.state;
    }
}

TEST_F(ButtonTest, ReleaseOutsideAfterAPressInsideStillClicks)
{
    button->set_state(1);
    QSignalSpy spy(button, &ImageButton::notify);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(14, 14));
    // A press inside followed by a release outside still toggles and notifies. The hover is
    // dropped because the pointer ended outside.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(90, 60));
    EXPECT_EQ(button->state(), 2);
    EXPECT_FALSE(button->hovering());
    ASSERT_TRUE(spy.wait(1000));
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3029);
}

TEST_F(ButtonTest, DisabledButtonIgnoresTheMouseAndShowsNoHover)
{
    hover();
    ASSERT_TRUE(button->hovering());
    button->set_state(1);
    button->setEnabled(false);
    // Disabling clears the hover at once. Later hovers and clicks change neither the state nor the
    // notifications.
    EXPECT_FALSE(button->hovering());
    hover();
    click();
    QCoreApplication::processEvents();
    EXPECT_EQ(button->state(), 1);
    EXPECT_TRUE(host.got.empty());
    // Frame 0, faded into what lies behind: it must not look like a button that can be pressed.
    OffscreenImage behind(QRect(0, 0, 120, 80));
    behind.image().fill(0xFF000000);
    button->set_images(strip(), &behind);
    const QRgb faded = middle();
    // Over black, the faded red frame must land strictly between black and full red: a visible
    // blend, not either extreme.
    EXPECT_GT(qRed(faded), 40);
    EXPECT_LT(qRed(faded), 160);
    button->setEnabled(true);
    EXPECT_EQ(middle(), kFrameColour[0]);
}

TEST_F(ButtonTest, SkinSetBeforeTheButtonIsPlacedHitsAndCentresOverItsPlace)
{
    ImageButton early(7, &host);
    early.set_images(strip(), nullptr);  // still Qt's default size here
    early.set_frame_count(4);
    early.setGeometry(0, 0, 28, 28);
    early.show();
    QCoreApplication::processEvents();
    // The skin was set while the widget still had its default size. The hit area is still computed
    // for the 28x28 geometry set afterwards, inset one pixel on each side.
    EXPECT_EQ(early.hit_area(), QRect(1, 1, 26, 26));
    EXPECT_EQ(early.scaled_hit_rect(), QRect(0, 0, 28, 28));
}

TEST_F(ButtonTest, FrameCountFollowsTheClientWidth)
{
    // The frame count is the strip width divided by the client width: 112 / 56 = 2, and 112 / 200
    // rounds down below 1, giving 1. A zero width leaves the count at 4.
    ImageButton zero(1, &host);
    zero.resize(0, 28);
    zero.set_images(strip(), nullptr);
    EXPECT_EQ(zero.frame_count(), 4);
    ImageButton wide(2, &host);
    wide.resize(56, 28);
    wide.set_images(strip(), nullptr);
    EXPECT_EQ(wide.frame_count(), 2);
    ImageButton wider(3, &host);
    wider.resize(200, 28);
    wider.set_images(strip(), nullptr);
    EXPECT_EQ(wider.frame_count(), 1);  // a strip narrower than the button is one frame
}

TEST_F(ButtonTest, ScaledButtonDrawsAndHitsOverItsWholeArea)
{
    // Scaled to 56x56, the one-pixel inset still holds, and the stretched frame 0 covers pixel
    // 50,50.
    button->resize(56, 56);
    EXPECT_EQ(button->hit_area(), QRect(1, 1, 54, 54));
    EXPECT_EQ(button->grab().toImage().pixel(50, 50), kFrameColour[0]);
}

TEST_F(ButtonTest, CaptionColourFollowsTheState)
{
    ImageButton plain(9, &host);
    plain.setGeometry(0, 0, 60, 30);
    // Red is the caption colour in the normal state and blue in state 2. The font family does not
    // exist, so a fallback font draws the blocks.
    plain.set_caption_style(kLayoutCentre | kLayoutVCentre | kLayoutSingleLine, 28, QStringLiteral("NoSuchFamily"),
                            0xFFFF0000, 0xFF0000FF);
    plain.set_text(QStringLiteral("\u2588\u2588"));  // full blocks: solid caption pixels
    plain.show();
    auto has_colour = [&](QRgb colour) {
        const QImage img = plain.grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(has_colour(0xFFFF0000));
    plain.set_state(2);
    EXPECT_TRUE(has_colour(0xFF0000FF));
    EXPECT_FALSE(has_colour(0xFFFF0000));
}

TEST_F(ButtonTest, TransparentFramePartsShowTheParentBackground)
{
    OffscreenImage bg(QRect(0, 0, 120, 80));
    bg.image().fill(0xFF202830);
    // A fully transparent strip over a filled background must show the background colour exactly
    // at the corner.
    QImage clear(112, 28, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    button->set_images(clear, &bg);
    EXPECT_EQ(corner(), 0xFF202830u);
}

}  // namespace
}  // namespace qrt::gui
