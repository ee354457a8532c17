// The section gain kernels: the float rounding steps, the log10, and agreement of the SIMD forms.
#include "dsp/section_kernel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace qrt::dsp::kernel {
namespace {

TEST(SectionKernel, Log10IsCorrectlyRoundedToFloat) {
    // Walk floats from 1e-23 to 1e19 (the range sqrt of a float |H|^2 can take) in uneven steps.
    long mismatches = 0, checked = 0;
    std::uint32_t bits = std::bit_cast<std::uint32_t>(1e-23f);
    const std::uint32_t last = std::bit_cast<std::uint32_t>(1e19f);
    for (std::uint32_t step = 1; bits < last; bits += step, step = step * 7 % 1021 + 97) {
        const float m = std::bit_cast<float>(bits);
        mismatches += log10_rounded(m) != static_cast<float>(std::log10(static_cast<double>(m)));
        ++checked;
    }
    // Around 1 the result is tiny and only relative accuracy keeps it right.
    for (float m = 0.999f; m < 1.001f; m = std::nextafter(m, 2.0f)) {
        mismatches += log10_rounded(m) != static_cast<float>(std::log10(static_cast<double>(m)));
        ++checked;
    }
    EXPECT_GT(checked, 1000000);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(log10_rounded(1.0f), 0.0f);
    EXPECT_EQ(log10_rounded(10.0f), 1.0f);
}

// The gain as written in words: H = N/D by complex division, then the float steps.
float reference_db(const BiquadSection& q, double c, double s) {
    const std::complex<double> z(c, s), z2(c * c - s * s, 2 * c * s);
    const std::complex<double> h = (q.b0 * z2 + q.b1 * z + q.b2) / (z2 + q.a1 * z + q.a2);
    const float m2 = static_cast<float>(h.real() * h.real() + h.imag() * h.imag());
    const float m = std::sqrt(m2);
    const float l = static_cast<float>(std::log10(static_cast<double>(m)));
    return 20.0f * l;
}

std::vector<BiquadSection> sample_sections() {
    const ElementList el = new_element_list();
    std::vector<BiquadSection> v;
    for (double f : {19.8, 140.0, 1000.0, 7300.0, 19999.0}) {
        v.push_back(make_section(SectionKind::HighPass2, f, 0.2598915843, el));
        v.push_back(make_section(SectionKind::LowPass2, f, 6.571455971, el));
        v.push_back(make_section(SectionKind::HighPass1, f, 0, el));
        v.push_back(make_section(SectionKind::LowPass1, f, 0, el));
        v.push_back(band_section(-13.7, f, 9.5, 7));
        v.push_back(band_section(8.2, f, 0.4, 5));
        v.push_back(band_section(-20.0, f, 3.0, 6));
    }
    return v;
}

TEST(SectionKernel, SectionDbFollowsTheWrittenSteps) {
    // |N|^2/|D|^2 and the complex quotient differ in the last bits of a double, which moves
    // the float result by at most an ulp now and then.
    for (const BiquadSection& q : sample_sections()) {
        for (double w = 0.002; w < 3.1; w *= 1.07) {
            const float got = section_db(q, std::cos(w), std::sin(w));
            const float want = reference_db(q, std::cos(w), std::sin(w));
            ASSERT_NEAR(got, want, 2e-6 * (1.0f + std::abs(want))) << w;
        }
    }
}

TEST(SectionKernel, EveryFormGivesTheSameBits) {
    // A grid whose count leaves a tail for every vector width, and sections with extreme
    // attenuation, a zero on the unit circle (first-order low-pass at Nyquist) and overflow.
    ResponseGrid grid(997, 400, 200, -200, 1011);
    std::vector<BiquadSection> sections = sample_sections();
    sections.push_back({1e30, 1e30, 1e30, 0.0, 0.0});
    sections.push_back({1e-30, 0.0, 0.0, 0.0, 0.0});
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coef(-2.0, 2.0);
    for (int i = 0; i < 20; ++i) sections.push_back({coef(rng), coef(rng), coef(rng), coef(rng), coef(rng)});

    const Trig trig = trig_of(grid);
    std::vector<double> nyquist_c(16, -1.0), zeros(16, 0.0), nyquist_c2(16, 1.0);
    const Trig at_nyquist{nyquist_c.data(), zeros.data(), nyquist_c2.data(), zeros.data()};
    const BiquadSection lp1 = make_section(SectionKind::LowPass1, 1000.0, 0, new_element_list());

    for (Isa isa : {Isa::Sse2, Isa::Avx, Isa::Avx512}) {
        if (!isa_available(isa)) continue;
        SCOPED_TRACE(static_cast<int>(isa));
        for (const BiquadSection& q : sections) {
            std::vector<double> want(static_cast<std::size_t>(grid.count()), 0.25), got = want;
            add_section_db_scalar(q, trig, 0, grid.count(), want.data());
            add_section_db(isa, q, trig, grid.count(), got.data());
            for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want[i])) << i;
        }
        std::vector<double> want(16, 0.0), got(16, 0.0);
        add_section_db_scalar(lp1, at_nyquist, 0, 16, want.data());
        add_section_db(isa, lp1, at_nyquist, 16, got.data());
        EXPECT_EQ(got, want);
        EXPECT_TRUE(std::isfinite(got[0]));
    }
}

}  // namespace
}  // namespace qrt::dsp::kernel
