// The skinned combo box and label: face frames, shown item, selection notification, label text.
#include "gui/controls/control_notify.h"
#include "gui/controls/offscreen_image.h"
#include "gui/controls/skinned_combo_box.h"
#include "gui/controls/skinned_label.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <vector>

namespace qrt::gui {
namespace {

// Records each on_control call so tests can see when, and with what, the box notified its owner.
struct Host : QWidget, ControlParent {
    std::vector<std::array<int, 3>> got;
    void on_control(int id, int w, int l) override { got.push_back({id, w, l}); }
};

// Colours of the two skin frames; one pixel of the face tells which frame is drawn.
constexpr QRgb kNormal = 0xFF303030, kFocused = 0xFF00A0A0;

// Style 2 (100 x 22): normal frame, then focused frame.
QImage face_strip()
{
    // The normal frame fills x 0 to 99 and the focused frame fills x 100 to 199.
    QImage img(200, 22, QImage::Format_ARGB32);
    QPainter p(&img);
    p.fillRect(0, 0, 100, 22, QColor::fromRgba(kNormal));
    p.fillRect(100, 0, 100, 22, QColor::fromRgba(kFocused));
    return img;
}

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(300, 100);
        combo = new SkinnedComboBox(16124, &host);
        combo->setGeometry(10, 10, 200, 44);  // twice the style's design size
        combo->set_skin(face_strip(), nullptr, 2);
        // This index is what the box reports in both notice parameters, as the picking test shows.
        combo->set_index(7);
        combo->set_text_color(0xFFFFFF);
        combo->addItems({QStringLiteral("A"), QStringLiteral("WWWW"), QStringLiteral("MMMMMMMM")});
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }

    QImage face() { return combo->grab().toImage(); }

    Host host;
    SkinnedComboBox* combo = nullptr;
};

TEST_F(ComboTest, FaceScalesWithTheClientAndShowsTheFocusFrame)
{
    EXPECT_FLOAT_EQ(combo->scale(), 2.0f);
    EXPECT_EQ(combo->text_rect(), QRectF(12, 2, 148, 38));
    combo->clearFocus();  // the window hands its only focusable child the focus
    EXPECT_EQ(combo->focused(), 0);
    // Pixel (190, 40) lies in the bottom-right corner of the scaled face, where the frame's colour
    // shows.
    EXPECT_EQ(face().pixel(190, 40), kNormal);
    combo->setFocus();
    EXPECT_EQ(combo->focused(), 1);
    EXPECT_EQ(face().pixel(190, 40), kFocused);
    combo->clearFocus();
    EXPECT_EQ(face().pixel(190, 40), kNormal);
}

TEST_F(ComboTest, BoxWiderThanItsSkinKeepsTheWholeFaceInside)
{
    combo->setGeometry(10, 10, 300, 22);  // three times as wide, as high as the skin
    combo->clearFocus();
    // At 300 by 22, the skin's own height, the scale stays 1 even though the box is three times as
    // wide.
    EXPECT_FLOAT_EQ(combo->scale(), 1.0f);
    const QRectF text = combo->text_rect();
    EXPECT_LE(text.bottom(), 22.0);
    EXPECT_GT(text.width(), 200.0) << "the text still has the whole width";
    EXPECT_EQ(face().pixel(290, 20), kNormal) << "the face reaches the right and the bottom";
}

TEST_F(ComboTest, SelectionOutsideTheItemsDrawsItemZero)
{
    combo->set_selected(0);
    const QImage first = face();
    combo->set_selected(2);
    // Items 0 and 2 draw differently, so an equal face below means item 0 was drawn.
    EXPECT_NE(face(), first);
    for (int outside : {3, 99, -1}) {
        combo->set_selected(outside);
        // The out-of-range value is stored and returned as is; only the drawing falls back to item
        // 0.
        EXPECT_EQ(combo->selected(), outside);
        EXPECT_EQ(face(), first) << outside;
    }
}

TEST_F(ComboTest, PickingAnItemPostsTheIdWithTheIndex)
{
    combo->setFocus();
    QSignalSpy spy(combo, &SkinnedComboBox::notify);
    // Down moves from item 0 to item 1 at once. The notice reaches the host only later, alongside
    // the notify signal the spy waits for.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->selected(), 1);
    EXPECT_TRUE(host.got.empty());
    ASSERT_TRUE(spy.wait(1000));
    ASSERT_EQ(host.got.size(), 1u);
    // Both parameters are 7, the set_index value, not the selected item.
    EXPECT_EQ(host.got[0], (std::array<int, 3>{16124, 7, 7}));
    combo->set_selected(2);  // the owner's own changes are not reported
    QCoreApplication::processEvents();
    EXPECT_EQ(host.got.size(), 1u);
}

TEST_F(ComboTest, MissingFaceImageStillShowsTheText)
{
    OffscreenImage bg(QRect(0, 0, 300, 100));
    bg.image().fill(0xFF101010);
    // With no face image, the background under the box shows through.
    combo->set_skin(QImage(), &bg, 2);
    combo->set_selected(2);
    const QImage img = face();
    EXPECT_EQ(img.pixel(190, 40), 0xFF101010u);
    bool text_drawn = false;
    // Row 22 is the middle of the 44-pixel box. Any pixel along it that differs from the
    // background is text.
    for (int x = 12; x < 160 && !text_drawn; ++x)
        text_drawn = img.pixel(x, 22) != 0xFF101010u;
    EXPECT_TRUE(text_drawn);
}

TEST(LabelTest, TextOverTheBackgroundAndWideTextStaysCentred)
{
    QWidget host;
    host.resize(200, 60);
    OffscreenImage bg(QRect(0, 0, 200, 60));
    bg.image().fill(0xFF222222);
    SkinnedLabel label(4024, &host);
    label.setGeometry(50, 10, 40, 20);
    label.set_background(&bg);
    // An unknown family name must still produce drawn text.
    label.set_style(16, kLayoutCentre | kLayoutVCentre | kLayoutSingleLine, 0xFFFFFFFF, QStringLiteral("NoSuchFamily"));
    host.show();
    const QImage empty = label.grab().toImage();
    // Before any text is set, the label's centre shows only the background.
    EXPECT_EQ(empty.pixel(20, 10), 0xFF222222u);
    // A full-block glyph covers the centre pixel with the text colour.
    label.set_text(QStringLiteral("\u2588"));
    EXPECT_EQ(label.text(), QStringLiteral("\u2588"));
    EXPECT_EQ(label.grab().toImage().pixel(20, 10), 0xFFFFFFFFu);
    label.set_text(QStringLiteral("A much longer caption than fits"));
    const QRectF r = label.text_rect();
    EXPECT_LT(r.left(), 0);
    EXPECT_NEAR(r.center().x(), 19.5, 0.5);  // spills evenly on both sides
    label.set_visible_text(false);
    // With its text hidden, the label shows the background again.
    EXPECT_EQ(label.grab().toImage().pixel(20, 10), 0xFF222222u);
}

}  // namespace
}  // namespace qrt::gui
