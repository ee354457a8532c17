// The off-screen background: loading, growing, copying and what a control copies from under it.
#include "gui/controls/offscreen_image.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

namespace qrt::gui {
namespace {

// Each pixel encodes its own position, so a copy from the wrong place shows.
QImage positional(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // Channels take only the low eight bits of x and y, so positions stay distinct only below 256.
    // Every image built here is smaller than that.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x, y, 7));
    return img;
}

TEST(OffscreenImageTest, LoadResizeAndDestroy)
{
    OffscreenImage dc;
    EXPECT_FALSE(dc.loaded());
    dc.load_bitmap(positional(40, 30));
    EXPECT_TRUE(dc.loaded());
    EXPECT_EQ(dc.rect(), QRect(0, 0, 40, 30));
    dc.resize(0, 0, 0, 10);  // empty: ignored
    EXPECT_EQ(dc.rect(), QRect(0, 0, 40, 30));
    // resize takes left, top, right and bottom. So (5, 5, 25, 15) gives a 20 by 10 image rebased
    // to the origin. Pixel (3, 3) then reads kEmptyFill, not the old qRgb(3, 3, 7) and not the
    // shifted qRgb(8, 8, 7).
    dc.resize(5, 5, 25, 15);
    EXPECT_EQ(dc.rect(), QRect(0, 0, 20, 10));
    EXPECT_EQ(dc.image().pixel(3, 3), OffscreenImage::kEmptyFill);
    dc.destroy();
    EXPECT_FALSE(dc.loaded());
    // Even after destroy, copy_area still returns pixels, and they hold kEmptyFill.
    EXPECT_EQ(dc.copy_area(QRect(0, 0, 2, 2)).pixel(1, 1), OffscreenImage::kEmptyFill);
}

TEST(OffscreenImageTest, DrawGrowsAndPlacesTheSource)
{
    OffscreenImage dc(QRect(0, 0, 10, 10));
    // The last two arguments are the right and bottom edges, so the 10 by 10 background grows to
    // 25 by 26. Source (0, 0) lands at (5, 6), and (24, 25) holds source pixel (19, 19).
    dc.draw(positional(30, 30), 5, 6, 25, 26);
    EXPECT_EQ(dc.rect(), QRect(0, 0, 25, 26));
    EXPECT_EQ(dc.image().pixel(5, 6), qRgb(0, 0, 7));
    EXPECT_EQ(dc.image().pixel(24, 25), qRgb(19, 19, 7));
    EXPECT_EQ(dc.image().pixel(4, 6), OffscreenImage::kEmptyFill);
}

TEST(OffscreenImageTest, StretchScalesIntoTheDestination)
{
    QImage src(2, 1, QImage::Format_ARGB32);
    src.setPixel(0, 0, qRgb(255, 0, 0));
    src.setPixel(1, 0, qRgb(0, 0, 255));
    OffscreenImage dc;
    // Each of the two source pixels covers 20 of the 40 destination columns. Columns 2 and 37 lie
    // well inside each half, away from the seam.
    dc.stretch(src, QRect(0, 0, 40, 10), QRect(0, 0, 2, 1));
    EXPECT_EQ(dc.rect(), QRect(0, 0, 40, 10));
    EXPECT_EQ(dc.image().pixel(2, 5), qRgb(255, 0, 0));
    EXPECT_EQ(dc.image().pixel(37, 5), qRgb(0, 0, 255));
}

TEST(OffscreenImageTest, ControlCopiesWhatLiesUnderItInItsWindow)
{
    OffscreenImage dc(positional(100, 80));
    QWidget window;
    window.resize(100, 80);
    QWidget panel(&window);
    panel.setGeometry(10, 20, 60, 50);
    QWidget control(&panel);
    control.setGeometry(5, 5, 20, 10);

    // The control sits at (5, 5) in a panel at (10, 20), so its window position is (15, 25). Its
    // first pixel reads qRgb(15, 25, 7) and its last, (19, 9), reads qRgb(34, 34, 7).
    const QImage under = OffscreenImage::copy_under(&dc, &control);
    ASSERT_EQ(under.size(), QSize(20, 10));
    EXPECT_EQ(under.pixel(0, 0), qRgb(15, 25, 7));
    EXPECT_EQ(under.pixel(19, 9), qRgb(34, 34, 7));

    // Against a panel's own background the panel is the origin.
    OffscreenImage panel_dc(positional(60, 50));
    EXPECT_EQ(OffscreenImage::copy_under(&panel_dc, &control, &panel).pixel(0, 0), qRgb(5, 5, 7));

    control.setGeometry(90, 40, 20, 10);  // partly beyond the background
    const QImage edge = OffscreenImage::copy_under(&panel_dc, &control, &panel);
    // The control's origin (90, 40) lies past the 60-pixel-wide panel background, so the copy
    // shows kEmptyFill there.
    EXPECT_EQ(edge.pixel(0, 0), OffscreenImage::kEmptyFill);
    // With no background at all the copy still yields pixels, all of them kEmptyFill.
    EXPECT_EQ(OffscreenImage::copy_under(nullptr, &control).pixel(3, 3), OffscreenImage::kEmptyFill);
}

}  // namespace
}  // namespace qrt::gui
