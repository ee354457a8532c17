// The artwork: every documented number draws an image of its documented size, with real content.
#include "gui/artwork/artwork.h"

#include <gtest/gtest.h>

#include <set>

namespace qrt::gui {
namespace {

// One resource number with the width and height it must have.
struct Documented {
    int number, width, height;
};

// Each number here must appear in resource_numbers() exactly once. The first test erases entries
// one by one to check this.
constexpr Documented kDocumented[] = {
    {128, 256, 256}, {131, 541, 161}, {132, 541, 161}, {133, 75, 97},  {135, 1200, 680},
    {142, 218, 24},  {143, 188, 20},  {144, 112, 20},  {145, 112, 20}, {146, 332, 25},
    {147, 112, 24},  {148, 360, 26},  {149, 56, 14},   {150, 140, 15},  {151, 338, 19}, {152, 200, 22},
    {153, 218, 24},  {154, 146, 19},  {174, 925, 202}, {181, 118, 65}, {182, 136, 20}, {190, 90, 98},
    {191, 200, 114}, {192, 320, 114}, {193, 75, 97},   {194, 190, 122}, {195, 131, 110},
    {196, 395, 137}, {197, 110, 181}, {198, 144, 48},
};

// Samples every second pixel in both directions, so a 1200x680 image costs 600x340 lookups. A
// result above 3 is taken as real content rather than a blank fill.
int distinct_colours(const QImage& img)
{
    std::set<QRgb> colours;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            colours.insert(img.pixel(x, y));
    return int(colours.size());
}

TEST(Artwork, EveryDocumentedNumberHasItsSizeAndContent)
{
    // Whatever survives the erasures is listed but undocumented. gtest builds the failure message
    // only when the check fails, so *listed.begin() is read only on a non-empty set.
    std::set<int> listed(resource_numbers().begin(), resource_numbers().end());
    for (const auto& d : kDocumented) {
        const QImage img = resource_image(d.number);
        ASSERT_FALSE(img.isNull()) << d.number;
        EXPECT_EQ(img.size(), QSize(d.width, d.height)) << d.number;
        EXPECT_EQ(resource_size(d.number), img.size()) << d.number;
        EXPECT_GT(distinct_colours(img), 3) << d.number << " is blank";
        EXPECT_EQ(listed.erase(d.number), 1u) << d.number << " is not listed";
    }
    EXPECT_TRUE(listed.empty()) << "listed but undocumented: " << *listed.begin();
    // 999 is no resource: the image is null and the size is invalid.
    EXPECT_TRUE(resource_image(999).isNull());
    EXPECT_FALSE(resource_size(999).isValid());
}

TEST(Artwork, ImagesAreCachedAndSharedCopiesAgree)
{
    // An equal cacheKey means the same cached QImage comes back on both calls, not a fresh render.
    EXPECT_EQ(resource_image(135).cacheKey(), resource_image(135).cacheKey());
    // These pairs have identical sizes in the table and must render identical pixels.
    EXPECT_EQ(resource_image(142), resource_image(153));
    EXPECT_EQ(resource_image(133), resource_image(193));
}

TEST(Artwork, ButtonStripFramesDifferAndHoverIsTranslucent)
{
    for (int number : {143, 144, 145, 146, 147, 148}) {
        const QImage strip = resource_image(number);
        // Each strip is four equal frames side by side. Frame 2, the hover frame, must be mostly
        // transparent at its centre so it can be laid over another frame.
        const int w = strip.width() / 4;
        QImage frames[4];
        for (int f = 0; f < 4; ++f)
            frames[f] = strip.copy(f * w, 0, w, strip.height());
        EXPECT_NE(frames[0], frames[1]) << number;
        EXPECT_NE(frames[0], frames[3]) << number;
        const QColor centre = frames[2].pixelColor(w / 2, strip.height() / 2);
        EXPECT_LT(centre.alpha(), 128) << number << ": the hover frame must let the frame below show";
    }
}

TEST(Artwork, MainBackgroundLeavesTheEmbeddedWindowAreasPlain)
{
    const QImage bg = resource_image(135);
    // Inside the EQ window's area the rows are one colour across (a vertical gradient only).
    for (int y : {120, 300, 560})
        EXPECT_EQ(bg.pixel(300, y), bg.pixel(1150, y)) << y;
    // Title strip and the area below it differ.
    EXPECT_NE(bg.pixel(600, 10), bg.pixel(600, 300));
}

// At least five icon sizes are required, and a 32x32 pixmap must come out non-null.
TEST(Artwork, ApplicationIconHasSeveralSizes)
{
    const QIcon icon = application_icon();
    EXPECT_GE(icon.availableSizes().size(), 5);
    EXPECT_FALSE(icon.pixmap(32, 32).isNull());
}

}  // namespace
}  // namespace qrt::gui
