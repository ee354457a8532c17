// Per-point section gain in dB over a precomputed grid, in scalar and SIMD forms that give
// bit-identical results, so the response graph can afford 6 channels x 17 elements per paint.
#pragma once

#include <cstdint>
#include <limits>

#include "dsp/filter_design.h"

namespace qrt::dsp::kernel {

// Every form performs the steps below in this order; none may be fused or reordered.
//  1. |H|^2 = |N|^2 / |D|^2 in double, N = b0 z^2 + b1 z + b2, D = z^2 + a1 z + a2.
//  2. Rounded to float; 0 or NaN becomes the smallest float and overflow the largest, so a
//     zero on the unit circle gives a very low finite value rather than -inf.
//  3. sqrt in float.
//  4. log10 evaluated in double and rounded to float (see kLogCoef).
//  5. 20 * L in float, added to the accumulator as double.

// ln x = 2u * p(u^2) with u = (x-1)/(x+1) and p(v) ~ atanh(sqrt v)/sqrt v. With x reduced to
// [sqrt(1/2), sqrt(2)), |u| < 0.1716, and this degree-7 minimax fit of p (error below 1e-17)
// keeps the whole evaluation at double precision, so rounding the result to float gives the
// correctly rounded log10 of a float. (The C library's log10f is not always correctly
// rounded, and it cannot be vectorised.)
inline constexpr int kLogTerms = 8;
inline constexpr double kLogCoef[kLogTerms] = {
    1.0,
    0.33333333333333826,
    0.1999999999965117,
    0.1428571438032084,
    0.11111098528363024,
    0.09091815840114664,
    0.07656264074182095,
    0.07404855180327638,
};
inline constexpr double kLn2 = 0.69314718055994530942;
inline constexpr double kInvLn10 = 0.43429448190325182765;
inline constexpr std::uint32_t kSqrtHalfBits = 0x3f3504f3u;  // float sqrt(1/2)
inline constexpr float kTiniest = std::numeric_limits<float>::denorm_min();
inline constexpr float kFloatMax = std::numeric_limits<float>::max();

double section_m2(const BiquadSection& q, double c, double s, double c2, double s2);
// log10 of a positive, finite float, rounded to float.
float log10_rounded(float m);
// Steps 2 to 5 up to the float dB value.
float db_from_m2(double m2);

// The per-point views of a grid: cos w, sin w, cos 2w, sin 2w.
struct Trig {
    const double* c;
    const double* s;
    const double* c2;
    const double* s2;
};
Trig trig_of(const ResponseGrid& grid);

enum class Isa { Scalar, Sse2, Avx, Avx512 };
Isa best_isa();  // the widest form this processor runs
bool isa_available(Isa isa);

// acc[i] += section dB at point i, for i < count. An unavailable form falls back to best_isa().
void add_section_db(Isa isa, const BiquadSection& q, const Trig& g, int count, double* acc);
inline void add_section_db(const BiquadSection& q, const Trig& g, int count, double* acc) {
    add_section_db(best_isa(), q, g, count, acc);
}

// The scalar form over points [from, count); the SIMD forms finish their tails with it.
void add_section_db_scalar(const BiquadSection& q, const Trig& g, int from, int count, double* acc);

}  // namespace qrt::dsp::kernel
