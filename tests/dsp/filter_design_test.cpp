// Section design: the constants each code uses, and magnitudes against known responses.
#include "dsp/filter_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qrt::dsp {
namespace {

// Gain in dB of a crossover at f Hz, from its sections.
double crossover_db(int code, double corner, double f, const ElementList& elements = new_element_list()) {
    std::array<BiquadSection, kMaxSections> sections{};
    const int n = crossover_sections(code, corner, elements, sections);
    const double w = angular_frequency(f);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += section_db(sections[static_cast<std::size_t>(i)], std::cos(w), std::sin(w));
    return sum;
}

double band_db(double gain, double f0, double q, int type, double f) {
    const double w = angular_frequency(f);
    return section_db(band_section(gain, f0, q, type), std::cos(w), std::sin(w));
}

void expect_same(const BiquadSection& a, const BiquadSection& b) {
    EXPECT_EQ(a.b0, b.b0);
    EXPECT_EQ(a.b1, b.b1);
    EXPECT_EQ(a.b2, b.b2);
    EXPECT_EQ(a.a1, b.a1);
    EXPECT_EQ(a.a2, b.a2);
}

TEST(FilterDesign, NewElementListDefaults) {
    const ElementList list = new_element_list();
    for (int j = 0; j < kElementCount; ++j) {
        const FilterElement& e = list[static_cast<std::size_t>(j)];
        EXPECT_EQ(e.type, 7);
        EXPECT_EQ(e.gain, j < 2 ? -10.0 : 0.0);
        EXPECT_EQ(e.frequency, 0.0);
        EXPECT_EQ(e.q, 5.7);
    }
}

struct Expected {
    int code;
    std::vector<double> k;  // 0 marks a first-order section
};

// Rows of the sections table, with the stored constant each direction must use.
TEST(FilterDesign, CodesBuildTheListedSectionsWithTheirOwnConstants) {
    const std::vector<Expected> rows = {
        {8, {0.4999996657}},
        {9, {0.5000535259}},
        {12, {0, 0}},
        {14, {0, 0.9999984092}},
        {15, {0, 0.9995179602}},
        {20, {1.707110777, 0.2928935505}},
        {21, {1.707599409, 0.2928288346}},
        {26, {0.2598915843, 0.3616155671, 0.8099567701, 6.568551974}},
        {27, {0.2599596758, 0.3616604343, 0.8101784345, 6.571455971}},
        {31, {1.707599409, 0.2928288346, 1.707599409, 0.2928288346}},
        {41, {0}},
        {46, {0, 2.618033989, 0.3819660113}},
        {47, {0, 2.618033989, 0.3819660113}},
        {53, {0.2679015872, 0.5000535259, 3.730422562}},
        {56, {0, 0, 0.9999984092, 0.9999984092}},
        {58, {0, 5.04891734, 0.6431041321, 0.3079785284}},
        {63, {0, 0.9995179602, 1.707599409, 0.2928288346}},
    };
    const ElementList elements = new_element_list();
    for (const Expected& row : rows) {
        SCOPED_TRACE(row.code);
        std::array<BiquadSection, kMaxSections> got{};
        ASSERT_EQ(crossover_sections(row.code, 1234.0, elements, got), static_cast<int>(row.k.size()));
        const bool lp = row.code % 2 == 1;
        for (std::size_t i = 0; i < row.k.size(); ++i) {
            const SectionKind kind = row.k[i] == 0 ? (lp ? SectionKind::LowPass1 : SectionKind::HighPass1)
                                                   : (lp ? SectionKind::LowPass2 : SectionKind::HighPass2);
            expect_same(got[i], make_section(kind, 1234.0, row.k[i], elements));
        }
    }
}

TEST(FilterDesign, CodesWithoutSectionsAndTheFrequencyGuard) {
    const ElementList elements = new_element_list();
    std::array<BiquadSection, kMaxSections> s{};
    for (int code : {-1, 0, 7, 34, 35, 38, 39, 64, 65, 66, 67, 68, 69, 70, 200}) {
        EXPECT_EQ(sections_for_code(code), nullptr) << code;
        EXPECT_EQ(crossover_sections(code, 1000.0, elements, s), 0) << code;
    }
    for (double f : {0.0, 19.7, 20000.0, 22000.0, -5.0, std::nan("")}) {
        EXPECT_EQ(crossover_sections(20, f, elements, s), 0) << f;
    }
    EXPECT_EQ(crossover_sections(20, 19.8, elements, s), 2);
    EXPECT_EQ(crossover_sections(21, 19999.0, elements, s), 2);
}

TEST(FilterDesign, CornerGains) {
    // Two first-order sections of -3.01 dB each, and one second-order Butterworth.
    EXPECT_NEAR(crossover_db(12, 1000.0, 1000.0), -6.0206, 0.001);
    EXPECT_NEAR(crossover_db(13, 1000.0, 1000.0), -6.0206, 0.001);
    EXPECT_NEAR(crossover_db(8, 1000.0, 1000.0), -3.0103, 0.001);
    EXPECT_NEAR(crossover_db(9, 1000.0, 1000.0), -3.0103, 0.001);
    // Linkwitz-Riley 24 is -6 dB at its corner, Butterworth 48 -3 dB (its stored constants
    // put it 5 mdB off).
    EXPECT_NEAR(crossover_db(24, 500.0, 500.0), -6.0206, 0.001);
    EXPECT_NEAR(crossover_db(27, 500.0, 500.0), -3.0103, 0.01);
}

TEST(FilterDesign, PassBandIsFlat) {
    EXPECT_NEAR(crossover_db(21, 5000.0, 20.0), 0.0, 1e-4);     // low-pass far below its corner
    EXPECT_NEAR(crossover_db(20, 50.0, 15000.0), 0.0, 1e-4);    // high-pass far above
    EXPECT_NEAR(crossover_db(41, 5000.0, 20.0), 0.0, 1e-4);
}

// Bilinear design pre-warped at the corner: |H|^2 = 1 / (1 + (tan(w/2) / tan(w0/2))^(2n)).
double analytic_butterworth_lp_db(int order, double corner, double f) {
    const double ratio = std::tan(angular_frequency(f) / 2) / std::tan(angular_frequency(corner) / 2);
    return -10.0 * std::log10(1.0 + std::pow(ratio, 2 * order));
}

TEST(FilterDesign, Butterworth24LowPassMatchesTheAnalyticMagnitude) {
    for (double f : {200.0, 700.0, 1000.0, 1500.0, 3000.0, 6000.0}) {
        EXPECT_NEAR(crossover_db(21, 1000.0, f), analytic_butterworth_lp_db(4, 1000.0, f), 0.01) << f;
    }
}

TEST(FilterDesign, FortyEightDbPerOctaveWellPastTheCorner) {
    // Butterworth, Bessel and Linkwitz-Riley 48 all fall 48 dB per octave far from the corner.
    for (int code : {27, 29, 31}) {
        const double step = crossover_db(code, 100.0, 1000.0) - crossover_db(code, 100.0, 2000.0);
        EXPECT_NEAR(step, 48.0, 0.6) << code;
    }
    for (int code : {26, 28, 30}) {
        const double step = crossover_db(code, 4000.0, 200.0) - crossover_db(code, 4000.0, 100.0);
        EXPECT_NEAR(step, 48.0, 0.6) << code;
    }
}

TEST(FilterDesign, VariableQCodesReadTheirOwnElement) {
    ElementList elements = new_element_list();
    elements[0].q = std::sqrt(0.5);
    elements[1].q = 3.0;
    // With the Butterworth Q, code 32 is code 8 up to the stored constant's rounding.
    for (double f : {300.0, 1000.0, 3000.0}) {
        EXPECT_NEAR(crossover_db(32, 1000.0, f, elements), crossover_db(8, 1000.0, f), 1e-4) << f;
        EXPECT_NEAR(crossover_db(36, 1000.0, f, elements), 2 * crossover_db(32, 1000.0, f, elements), 1e-5);
    }
    // The low-pass reads element 1 and uses Q directly: peak of about 20*log10(Q) at the corner.
    EXPECT_NEAR(crossover_db(33, 1000.0, 1000.0, elements), 20 * std::log10(3.0), 0.01);
    const double before = crossover_db(32, 1000.0, 1000.0, elements);
    elements[1].q = 0.5;
    EXPECT_EQ(crossover_db(32, 1000.0, 1000.0, elements), before);
    elements[0].q = 0.0;  // a zero Q would divide by zero: the filter draws flat instead
    std::array<BiquadSection, kMaxSections> s{};
    EXPECT_EQ(crossover_sections(32, 1000.0, elements, s), 0);
}

TEST(FilterDesign, BandShapes) {
    EXPECT_NEAR(band_db(6.0, 1000.0, 2.0, kBandPeaking, 1000.0), 6.0, 1e-4);
    EXPECT_NEAR(band_db(-9.5, 250.0, 0.7, 3, 250.0), -9.5, 1e-4);  // any other type is peaking
    EXPECT_NEAR(band_db(6.0, 1000.0, 2.0, kBandPeaking, 20.0), 0.0, 0.01);
    EXPECT_NEAR(band_db(6.0, 1000.0, 0.7, kBandHighShelf, 18000.0), 6.0, 0.05);
    EXPECT_NEAR(band_db(6.0, 1000.0, 0.7, kBandHighShelf, 20.0), 0.0, 0.01);
    EXPECT_NEAR(band_db(6.0, 1000.0, 0.7, kBandLowShelf, 20.0), 6.0, 0.01);
    EXPECT_NEAR(band_db(6.0, 1000.0, 0.7, kBandLowShelf, 18000.0), 0.0, 0.05);
}

TEST(FilterDesign, ShelfQIsCappedAtTwoButPeakingQIsNot) {
    for (int type : {kBandHighShelf, kBandLowShelf}) {
        expect_same(band_section(4.0, 800.0, 5.7, type), band_section(4.0, 800.0, 2.0, type));
    }
    EXPECT_NE(band_section(4.0, 800.0, 5.7, kBandPeaking).b0, band_section(4.0, 800.0, 2.0, kBandPeaking).b0);
}

TEST(FilterDesign, BoostAndCutAreMirrorImages) {
    for (int type : {kBandPeaking, kBandHighShelf, kBandLowShelf}) {
        for (double g : {3.0, 12.5}) {
            for (double f : {40.0, 700.0, 1000.0, 1500.0, 9000.0}) {
                EXPECT_NEAR(band_db(g, 1000.0, 1.4, type, f), -band_db(-g, 1000.0, 1.4, type, f), 1e-5)
                    << type << " " << g << " " << f;
            }
        }
    }
}

TEST(FilterDesign, SectionDbRoundsThroughFloat) {
    // b0 = 2 with everything else 0 is a gain of exactly 2: 20*log10(2) rounded through float.
    const BiquadSection twice{2.0, 0.0, 0.0, 0.0, 0.0};
    const float expected = 20.0f * static_cast<float>(std::log10(2.0));
    EXPECT_EQ(section_db(twice, std::cos(0.3), std::sin(0.3)), expected);
    // A zero on the unit circle: finite and far below anything drawn, never -inf or NaN.
    const BiquadSection lp = make_section(SectionKind::LowPass1, 1000.0, 0.0, new_element_list());
    const float at_nyquist = section_db(lp, -1.0, 0.0);
    EXPECT_TRUE(std::isfinite(at_nyquist));
    EXPECT_LT(at_nyquist, -400.0f);
}

}  // namespace
}  // namespace qrt::dsp
