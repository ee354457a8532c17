// Scalar form of the per-point section gain, and the choice of the SIMD form to run.
#include "dsp/strict_fp.h"

#include "dsp/section_kernel.h"

#include <bit>
#include <cmath>

#include "dsp/section_kernel_x86.h"

namespace qrt::dsp::kernel {

// Computes one biquad section's gain in dB at each grid point and routes the work to a SIMD form.
// section_m2 gives |H|^2 in double from the grid's cos and sin of w and 2w; db_from_m2 clamps it,
// takes the float root and the polynomial log10_rounded; add_section_db_scalar adds each result to
// the accumulator. add_section_db picks a form from the processor detected once by best_isa,
// falling back to it when the requested form cannot run.
double section_m2(const BiquadSection& q, double c, double s, double c2, double s2) {
    const double nr = q.b0 * c2 + q.b1 * c + q.b2;
    const double ni = q.b0 * s2 + q.b1 * s;
    const double dr = c2 + q.a1 * c + q.a2;
    const double di = s2 + q.a1 * s;
    return (nr * nr + ni * ni) / (dr * dr + di * di);
}

float log10_rounded(float m) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(m);
    // Subtracting sqrt(1/2)'s bits before the shift puts the mantissa in [sqrt(1/2), sqrt(2)): m =
    // 1.0 gives e = 0 and x = 1, while m = 0.5 gives a negative difference, so e = -1 and x = 1.0.
    const std::int32_t e = static_cast<std::int32_t>(bits - kSqrtHalfBits) >> 23;
    const float x = std::bit_cast<float>(bits - (static_cast<std::uint32_t>(e) << 23));
    const double xd = x;
    const double u = (xd - 1.0) / (xd + 1.0);
    const double u2 = u * u;
    double p = kLogCoef[kLogTerms - 1];
    for (int k = kLogTerms - 2; k >= 0; --k) {
        p = p * u2 + kLogCoef[k];
    }
    const double t = u * p;
    // ln m = e ln2 + 2u p(u^2); t + t doubles exactly.
    const double ln = static_cast<double>(e) * kLn2 + (t + t);
    return static_cast<float>(ln * kInvLn10);
}

float db_from_m2(double m2) {
    // Clamped in double first: converting an out-of-range double to float is undefined.
    if (!(m2 > 0.0)) m2 = 0.0;
    if (m2 > static_cast<double>(kFloatMax)) m2 = kFloatMax;
    float m2f = static_cast<float>(m2);
    // A positive double below float's smallest value rounds to 0 here, so it is raised to
    // kTiniest.
    if (!(m2f > 0.0f)) m2f = kTiniest;
    const float m = std::sqrt(m2f);
    return 20.0f * log10_rounded(m);
}

Trig trig_of(const ResponseGrid& grid) {
    return {grid.cos_w().data(), grid.sin_w().data(), grid.cos_2w().data(), grid.sin_2w().data()};
}

void add_section_db_scalar(const BiquadSection& q, const Trig& g, int from, int count, double* acc) {
    for (int i = from; i < count; ++i) {
        acc[i] += static_cast<double>(db_from_m2(section_m2(q, g.c[i], g.s[i], g.c2[i], g.s2[i])));
    }
}

namespace {

Isa detect_isa() {
#if defined(QRT_DSP_X86_SIMD)
    if (x86::cpu_has_avx512()) return Isa::Avx512;
    if (x86::cpu_has_avx()) return Isa::Avx;
    return Isa::Sse2;
#else
    return Isa::Scalar;
#endif
}

}  // namespace

Isa best_isa() {
    static const Isa isa = detect_isa();
    return isa;
}

// Relies on the enum's order, Scalar < Sse2 < Avx < Avx512.
bool isa_available(Isa isa) { return static_cast<int>(isa) <= static_cast<int>(best_isa()); }

void add_section_db(Isa isa, const BiquadSection& q, const Trig& g, int count, double* acc) {
    if (!isa_available(isa)) isa = best_isa();
    switch (isa) {
#if defined(QRT_DSP_X86_SIMD)
    case Isa::Avx512: x86::add_section_db_avx512(q, g, count, acc); return;
    case Isa::Avx: x86::add_section_db_avx(q, g, count, acc); return;
    case Isa::Sse2: x86::add_section_db_sse2(q, g, count, acc); return;
#endif
    default: add_section_db_scalar(q, g, 0, count, acc); return;
    }
}

}  // namespace qrt::dsp::kernel
