// Curves on the response grid: flat cases, the pixel scale, and how a channel sums its elements.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/filter_design.h"

namespace qrt::dsp {
namespace {

// With the default range the scale is 10 * 400 / 400 = 10 px per dB, which the last test relies
// on.
constexpr int kWidth = 1000;
constexpr int kHeight = 400;

bool all_zero(const std::vector<double>& v) {
    for (double x : v) {
        if (x != 0.0) return false;
    }
    return true;
}

std::vector<double> crossover(int code, double f, const ResponseGrid& grid) {
    // The 99 fill makes any point that crossover_curve leaves unwritten show up as non-zero.
    std::vector<double> out(static_cast<std::size_t>(grid.count()), 99.0);
    crossover_curve(code, f, out, grid, new_element_list());
    return out;
}

// count is width + 10. Points 0 to width run from 19 Hz to 20 kHz, and the ten extra points lie
// past 20 kHz. The trig tables are compared with EXPECT_EQ, so cos 2w and sin 2w must be built
// from the same products as written here, not from cos(2w) directly.
TEST(ResponseGrid, SpansNineteenHertzToTwentyKilohertzAcrossTheWidth) {
    const ResponseGrid grid(kWidth, kHeight);
    ASSERT_EQ(grid.count(), kWidth + 10);
    EXPECT_EQ(grid.frequencies()[0], 19.0);
    EXPECT_NEAR(grid.frequencies()[kWidth], 20000.0, 1e-8);
    EXPECT_GT(grid.frequencies()[static_cast<std::size_t>(grid.count() - 1)], 20000.0);
    const std::size_t i = 321;
    const double w = angular_frequency(grid.frequencies()[i]);
    EXPECT_EQ(grid.cos_w()[i], std::cos(w));
    EXPECT_EQ(grid.sin_w()[i], std::sin(w));
    EXPECT_EQ(grid.cos_2w()[i], std::cos(w) * std::cos(w) - std::sin(w) * std::sin(w));
    EXPECT_EQ(grid.sin_2w()[i], 2.0 * std::cos(w) * std::sin(w));
}

TEST(ResponseGrid, RebuildsOnlyWhenThePointsMove) {
    ResponseGrid grid(kWidth, kHeight);
    // set_geometry returns true only when the frequency points change. A new height, top or bottom
    // at the same width rescales without a rebuild.
    EXPECT_FALSE(grid.set_geometry(kWidth, 300, 100, -300));  // scale only
    EXPECT_EQ(grid.height(), 300);
    EXPECT_EQ(grid.top(), 100);
    EXPECT_TRUE(grid.set_geometry(500, 300));
    EXPECT_EQ(grid.count(), 510);
    EXPECT_TRUE(grid.set_geometry(0, 300));  // a collapsed plot still has one column
    EXPECT_EQ(grid.width(), 1);
    EXPECT_EQ(grid.count(), 11);
    // A fifth argument sets the point count directly, here 4 instead of width + 10.
    EXPECT_TRUE(grid.set_geometry(1, 300, 200, -200, 4));
    EXPECT_EQ(grid.count(), 4);
}

// Negative, huge and sectionless codes must overwrite the 99 fill with exact 0.0, not with a tiny
// value.
TEST(ResponseCurves, CodesWithoutSectionsAreExactlyFlat) {
    const ResponseGrid grid(kWidth, kHeight);
    for (int code : {-3, 0, 5, 7, 34, 35, 38, 39, 64, 65, 66, 67, 68, 69, 70, 64000}) {
        EXPECT_TRUE(all_zero(crossover(code, 1000.0, grid))) << code;
    }
}

// These are the same limits as crossover_sections: 19.7 and 20000 are rejected, while 19.8 and
// 19999 draw.
TEST(ResponseCurves, CrossoverFrequencyGuard) {
    const ResponseGrid grid(kWidth, kHeight);
    EXPECT_TRUE(all_zero(crossover(20, 19.7, grid)));
    EXPECT_TRUE(all_zero(crossover(21, 20000.0, grid)));
    EXPECT_FALSE(all_zero(crossover(20, 19.8, grid)));
    EXPECT_FALSE(all_zero(crossover(21, 19999.0, grid)));
}

// Zero gain gives exactly zero for every type, every Q including 0, and frequencies off the grid.
TEST(ResponseCurves, ZeroGainBandIsExactlyFlat) {
    const ResponseGrid grid(kWidth, kHeight);
    std::vector<double> out(static_cast<std::size_t>(grid.count()), 99.0);
    for (int type : {kBandPeaking, kBandHighShelf, kBandLowShelf}) {
        for (double f : {0.0, 19.0, 1000.0, 30000.0}) {
            for (double q : {0.0, 0.4, 5.7, 128.0}) {
                eq_band_curve(out, 0.0, f, q, type, grid);
                EXPECT_TRUE(all_zero(out)) << type << " " << f << " " << q;
            }
        }
    }
    eq_band_curve(out, 6.0, 1000.0, 0.0, kBandPeaking, grid);  // Q 0 would be a division by zero
    EXPECT_TRUE(all_zero(out));
}

// ASSERT_EQ requires bit equality with db * 10 * 377 / (top - bottom) evaluated left to right. For
// top 100 and bottom -300, that is 377 px over 400, about 0.94 px per tenth of a dB.
TEST(ResponseCurves, OffsetIsTheSectionSumScaledToPixels) {
    // Asymmetric range and an odd height, so a wrong operation order shows.
    for (auto [top, bottom] : {std::pair{200, -200}, std::pair{100, -300}}) {
        const ResponseGrid grid(733, 377, top, bottom);
        const ElementList elements = new_element_list();
        std::array<BiquadSection, kMaxSections> sections{};
        // The sections are built from the same element list that crossover_curve receives, so both
        // sums use identical coefficients.
        const int n = crossover_sections(27, 640.0, elements, sections);
        std::vector<double> out(static_cast<std::size_t>(grid.count()));
        crossover_curve(27, 640.0, out, grid, elements);
        for (std::size_t i = 0; i < out.size(); ++i) {
            double db = 0.0;
            for (int k = 0; k < n; ++k) db += section_db(sections[static_cast<std::size_t>(k)], grid.cos_w()[i], grid.sin_w()[i]);
            ASSERT_EQ(out[i], db * 10.0 * 377 / (top - bottom)) << i;
        }
    }
}

// A width of 100 gives 110 points. Entries 110 to 199 of the 200-long output must be set to 0.0,
// not left at 99.
TEST(ResponseCurves, PointsPastTheGridAreZeroAndADegenerateRangeIsFlat) {
    const ResponseGrid grid(100, kHeight);
    std::vector<double> out(200, 99.0);
    eq_band_curve(out, 6.0, 1000.0, 1.0, kBandPeaking, grid);
    EXPECT_NE(out[50], 0.0);
    for (std::size_t i = static_cast<std::size_t>(grid.count()); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0);
    // With top equal to bottom the scale's denominator is zero, and the whole curve must come out
    // zero.
    const ResponseGrid flat(100, kHeight, 0, 0);
    eq_band_curve(out, 6.0, 1000.0, 1.0, kBandPeaking, flat);
    EXPECT_TRUE(all_zero(out));
}

// Elements 0 and 1 carry crossover codes 26 and 23. Every band uses a different frequency, 30 *
// 1.6^b (b = 2 gives 76.8 Hz), and a Q of 0.5 + 0.3b. Band 0 is a low shelf, band 14 a high shelf
// and the rest peaking, and every third band has zero gain.
ElementList busy_channel() {
    ElementList list = new_element_list();
    list[0].type = 26;
    list[0].frequency = 45.0;
    list[1].type = 23;
    list[1].frequency = 8000.0;
    for (int b = 0; b < kBandCount; ++b) {
        FilterElement& e = list[static_cast<std::size_t>(kFirstBandElement + b)];
        e.type = b == 0 ? kBandLowShelf : b == 14 ? kBandHighShelf : kBandPeaking;
        e.frequency = 30.0 * std::pow(1.6, b);
        e.gain = (b % 3 == 0) ? 0.0 : (b % 2 ? 4.5 : -7.0);
        e.q = 0.5 + 0.3 * b;
    }
    return list;
}

// channel_curve must equal the two crossover curves plus every band curve on the same grid. The
// tolerance scales with the value, so a different summing order still passes.
TEST(ResponseCurves, ChannelIsTheSumOfItsElements) {
    const ResponseGrid grid(kWidth, kHeight, 150, -250);
    const ElementList list = busy_channel();
    std::vector<double> expected(static_cast<std::size_t>(grid.count()), 0.0), part(expected.size());
    crossover_curve(list[0].type, list[0].frequency, part, grid, list);
    for (std::size_t i = 0; i < part.size(); ++i) expected[i] += part[i];
    crossover_curve(list[1].type, list[1].frequency, part, grid, list);
    for (std::size_t i = 0; i < part.size(); ++i) expected[i] += part[i];
    for (int b = 0; b < kBandCount; ++b) {
        const FilterElement& e = list[static_cast<std::size_t>(kFirstBandElement + b)];
        eq_band_curve(part, e.gain, e.frequency, e.q, e.type, grid);
        for (std::size_t i = 0; i < part.size(); ++i) expected[i] += part[i];
    }
    std::vector<double> total(expected.size());
    channel_curve(list, total, grid);
    for (std::size_t i = 0; i < total.size(); ++i) {
        ASSERT_NEAR(total[i], expected[i], 1e-9 * (1.0 + std::abs(expected[i]))) << i;
    }
}

TEST(ResponseCurves, DefaultChannelIsFlatAndVariableQUsesTheChannelsElements) {
    const ResponseGrid grid(kWidth, kHeight);
    std::vector<double> out(static_cast<std::size_t>(grid.count()), 99.0);
    ElementList list = new_element_list();
    channel_curve(list, out, grid);
    EXPECT_TRUE(all_zero(out));

    // Code 33 reads Q from element 1 itself, so 4.0 gives a peak near 20 * log10(4) = 12.04 dB,
    // which is 120.4 px here.
    list[1].type = 33;
    list[1].frequency = 1000.0;
    list[1].q = 4.0;
    channel_curve(list, out, grid);
    const double peak = *std::max_element(out.begin(), out.end());
    EXPECT_NEAR(peak / 10.0, 20 * std::log10(4.0), 0.1);  // 10 px per dB on this grid
}

}  // namespace
}  // namespace qrt::dsp
