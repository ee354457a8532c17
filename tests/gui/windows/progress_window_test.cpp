// The progress panel: bar width and text, hidden flag, the hidden message, its shape and dragging.
#include "gui/app/message_layer.h"
#include "gui/artwork/artwork.h"
#include "gui/recording_window.h"
#include "gui/windows/progress_window.h"
#include "text/text_row.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <vector>

namespace qrt::gui {
namespace {

using testing::process_until;

using Owner = testing::RecordingWindow;

struct BarCase {
    double value, total;
    int width;
};

TEST(ProgressBar, WidthFollowsValueOfTotal)
{
    const BarCase cases[] = {
        {50, 100, 271},    // 244 + 27, integer arithmetic
        {0, 100, 27},      // the bar's start stays visible
        {100, 100, 516},   // full
        {1, 3, 190},       // 163 + 27, truncated
        {-5, 100, 27},     // below zero never shrinks the start
        {10, 0, 27},       // no total: nothing to divide by
        {500, 100, 541 + 27},  // beyond the total: clamped to the image
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressWindow::bar_width_for(c.value, c.total), c.width) << c.value << "/" << c.total;
}

TEST(ProgressBar, HalfTotalComposesBarAndCentredRedText)
{
    Owner owner;
    ProgressWindow panel(&owner);
    panel.show_progress(QString::fromUtf8("读取设备参数:%5.0f %%"), 1934);
    panel.set_progress(967);
    EXPECT_EQ(panel.bar_width(), 271);
    EXPECT_EQ(panel.text(), QString::fromUtf8("读取设备参数:   50 %"));

    // The composed image shows bitmap 132 left of the bar's end and 131 right of it.
    const QImage filled = resource_image(kProgressBar);
    const QImage empty = resource_image(kProgressBackground);
    const QImage& img = panel.composed();
    ASSERT_EQ(img.size(), QSize(541, 161));
    EXPECT_EQ(img.pixel(260, 63), filled.pixel(260, 63));
    EXPECT_EQ(img.pixel(300, 63), empty.pixel(300, 63));
    EXPECT_NE(filled.pixel(260, 63), empty.pixel(260, 63));
    // Red text lies in the band from 90 px down, none in the bar's rows.
    auto red_pixels = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        return n;
    };
    EXPECT_GT(red_pixels(90, 161), 50);
    EXPECT_EQ(red_pixels(30, 90), 0);
}

TEST(ProgressPanel, HiddenFlagAndHiddenMessage)
{
    text::set_language_index(text::kSimplifiedChinese);
    Owner owner;
    ProgressWindow panel(&owner);
    EXPECT_EQ(panel.title(), QString::fromUtf8("欢迎使用!"));
    EXPECT_TRUE(panel.hidden_flag());
    panel.show_progress("Saving %3.0f%%", 10);
    EXPECT_FALSE(panel.hidden_flag());
    EXPECT_TRUE(panel.isVisible());
    panel.hide_progress();
    EXPECT_TRUE(panel.hidden_flag());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(owner.got.empty()) << "posted, not sent";
    ASSERT_TRUE(process_until([&] { return !owner.got.empty(); }));
    EXPECT_EQ(owner.got[0].msg, 1025u);
    EXPECT_EQ(owner.got[0].w, 8);
    EXPECT_EQ(owner.got[0].l, 0);
    // Setting a title for showing clears the flag again.
    panel.set_title("x %3.0f");
    EXPECT_FALSE(panel.hidden_flag());
    text::set_language_index(text::kEnglish);
}

TEST(ProgressPanel, CloseRequestBlanksAndHides)
{
    Owner owner;
    ProgressWindow panel(&owner);
    panel.show_progress("Loading %3.0f%%", 4);
    panel.set_sub_text("mode 3");
    panel.set_progress(3);
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(panel.hidden_flag());
    EXPECT_TRUE(panel.title().isEmpty());
    EXPECT_TRUE(panel.sub_text().isEmpty());
    EXPECT_EQ(panel.bar_width(), 27);
}

TEST(ProgressPanel, TitleFormatCannotReadMissingArguments)
{
    // Only the first floating-point conversion is filled; the rest show literally.
    EXPECT_EQ(ProgressWindow::format_title("%s %n %d %5.0f %f %%", 1, 2), "%s %n %d    50 %f %");
    EXPECT_EQ(ProgressWindow::format_title("%99999.0f", 1, 2), "%99999.0f");
    EXPECT_EQ(ProgressWindow::format_title("done", 1, 2), "done");
    EXPECT_EQ(ProgressWindow::format_title("%", 1, 2), "%");
}

TEST(ProgressPanel, ShapeOpacityAndDragByBody)
{
    Owner owner;
    owner.setGeometry(100, 100, 1200, 680);
    ProgressWindow panel(&owner);
    panel.show_progress("x %3.0f", 10);
    EXPECT_EQ(panel.size(), QSize(541, 161));
    EXPECT_NEAR(panel.windowOpacity(), 220.0 / 255.0, 0.01);
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    const QRegion mask = panel.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "rounded corner";
    EXPECT_TRUE(mask.contains(QPoint(270, 80)));
    EXPECT_TRUE(mask.contains(QPoint(0, 80)));
    // Centred over its owner.
    EXPECT_LE(std::abs(panel.frameGeometry().center().x() - owner.frameGeometry().center().x()), 2);

    const QPoint start = panel.pos();
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(200, 40));
    QTest::mouseMove(&panel, QPoint(230, 60));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(230, 60));
    EXPECT_EQ(panel.pos(), start + QPoint(30, 20));
}

}  // namespace
}  // namespace qrt::gui
