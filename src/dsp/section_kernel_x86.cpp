// SSE2, AVX and AVX-512 forms of the per-point section gain. Each mirrors the scalar steps
// of section_kernel.cpp operation for operation, so all forms give the same bits.
#include "dsp/strict_fp.h"

#include "dsp/section_kernel_x86.h"

#if defined(QRT_DSP_X86_SIMD)

#include <immintrin.h>

// Gives the SSE2, AVX and AVX-512 forms of the per-point section gain, each stepping over several
// points at once and handing the leftover points to add_section_db_scalar. Each form loads the
// grid's four trig arrays, evaluates |H|^2 in double lanes, narrows to float for the clamp and
// square root, splits exponent and mantissa with integer arithmetic, evaluates the log polynomial
// back in double, and narrows again before the float multiply by 20. Every operation mirrors the
// scalar step in kind and order, so reordering one here without the other breaks the bit-identical
// match. The AVX and AVX-512 forms are compiled for those instruction sets per function and may
// run only after cpu_has_avx or cpu_has_avx512 has answered true.
#define QRT_AVX_FN __attribute__((target("avx")))
// Lets single functions use AVX-512F instructions while the rest of the file is built for the
// baseline target.
#define QRT_AVX512_FN __attribute__((target("avx512f")))

namespace qrt::dsp::kernel::x86 {

// __builtin_cpu_init makes the answers valid even when asked from a static initialiser.
bool cpu_has_avx() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}
bool cpu_has_avx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
}

namespace {

// Step 2's clamp on four floats.
inline __m128 clamp_m2(__m128 m2f) {
    const __m128 positive = _mm_cmpgt_ps(m2f, _mm_setzero_ps());  // false for NaN
    // SSE2 has no blend, so the and/andnot/or pair keeps positive lanes and puts kTiniest into
    // zero and NaN lanes, as db_from_m2 does.
    m2f = _mm_or_ps(_mm_and_ps(positive, m2f), _mm_andnot_ps(positive, _mm_set1_ps(kTiniest)));
    // A double above the float range converts to +inf, which the min brings back to kFloatMax,
    // matching the scalar clamp.
    return _mm_min_ps(m2f, _mm_set1_ps(kFloatMax));
}

// Exponent (int32) and mantissa in [sqrt(1/2), sqrt(2)) of four floats.
inline void split_float(__m128 m, __m128i& e, __m128& x) {
    const __m128i bits = _mm_castps_si128(m);
    // Same bit trick as log10_rounded, on four lanes; the arithmetic shift keeps e negative for
    // values below sqrt(1/2).
    e = _mm_srai_epi32(_mm_sub_epi32(bits, _mm_set1_epi32(static_cast<int>(kSqrtHalfBits))), 23);
    x = _mm_castsi128_ps(_mm_sub_epi32(bits, _mm_slli_epi32(e, 23)));
}

// ---- SSE2: two doubles per register, four points per step so every float lane is real.

struct Coef2 {
    // Each coefficient is broadcast to both lanes, built once per call.
    __m128d b0, b1, b2, a1, a2;
};

inline __m128d m2_sse2(const Coef2& k, const Trig& g, int i) {
    const __m128d c = _mm_loadu_pd(g.c + i), s = _mm_loadu_pd(g.s + i);
    const __m128d c2 = _mm_loadu_pd(g.c2 + i), s2 = _mm_loadu_pd(g.s2 + i);
    // Same products and sums in the same order as section_m2; strict_fp keeps them from fusing.
    const __m128d nr = _mm_add_pd(_mm_add_pd(_mm_mul_pd(k.b0, c2), _mm_mul_pd(k.b1, c)), k.b2);
    const __m128d ni = _mm_add_pd(_mm_mul_pd(k.b0, s2), _mm_mul_pd(k.b1, s));
    const __m128d dr = _mm_add_pd(_mm_add_pd(c2, _mm_mul_pd(k.a1, c)), k.a2);
    const __m128d di = _mm_add_pd(s2, _mm_mul_pd(k.a1, s));
    return _mm_div_pd(_mm_add_pd(_mm_mul_pd(nr, nr), _mm_mul_pd(ni, ni)),
                      _mm_add_pd(_mm_mul_pd(dr, dr), _mm_mul_pd(di, di)));
}

// log10 in double of x * 2^e, before the rounding to float.
inline __m128d log10_sse2(__m128d e, __m128d x) {
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d u = _mm_div_pd(_mm_sub_pd(x, one), _mm_add_pd(x, one));
    const __m128d u2 = _mm_mul_pd(u, u);
    __m128d p = _mm_set1_pd(kLogCoef[kLogTerms - 1]);
    for (int k = kLogTerms - 2; k >= 0; --k) {
        p = _mm_add_pd(_mm_mul_pd(p, u2), _mm_set1_pd(kLogCoef[k]));
    }
    const __m128d t = _mm_mul_pd(u, p);
    const __m128d ln = _mm_add_pd(_mm_mul_pd(e, _mm_set1_pd(kLn2)), _mm_add_pd(t, t));
    return _mm_mul_pd(ln, _mm_set1_pd(kInvLn10));
}

}  // namespace

void add_section_db_sse2(const BiquadSection& q, const Trig& g, int count, double* acc) {
    const Coef2 k{_mm_set1_pd(q.b0), _mm_set1_pd(q.b1), _mm_set1_pd(q.b2), _mm_set1_pd(q.a1),
                  _mm_set1_pd(q.a2)};
    int i = 0;
    // Four points per step: two double pairs narrow into one four-float register, so clamp, sqrt
    // and split work on four real lanes.
    for (; i + 4 <= count; i += 4) {
        // _mm_cvtpd_ps fills only the low two floats; movelh joins points i and i+1 with i+2 and
        // i+3.
        const __m128 m2 = _mm_movelh_ps(_mm_cvtpd_ps(m2_sse2(k, g, i)), _mm_cvtpd_ps(m2_sse2(k, g, i + 2)));
        __m128i e;
        __m128 x;
        split_float(_mm_sqrt_ps(clamp_m2(m2)), e, x);
        // Lanes 0 and 1 of e and x, widened to double.
        const __m128d lo = log10_sse2(_mm_cvtepi32_pd(e), _mm_cvtps_pd(x));
        // The byte shift and movehl bring lanes 2 and 3 down for the second log.
        const __m128d hi = log10_sse2(_mm_cvtepi32_pd(_mm_srli_si128(e, 8)), _mm_cvtps_pd(_mm_movehl_ps(x, x)));
        // Each double log is rounded to float before the float multiply by 20, as step 5 requires.
        const __m128 db = _mm_mul_ps(_mm_set1_ps(20.0f), _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)));
        _mm_storeu_pd(acc + i, _mm_add_pd(_mm_loadu_pd(acc + i), _mm_cvtps_pd(db)));
        _mm_storeu_pd(acc + i + 2, _mm_add_pd(_mm_loadu_pd(acc + i + 2), _mm_cvtps_pd(_mm_movehl_ps(db, db))));
    }
    // Finishes the 0 to 3 points left: count = 10 runs points 0 to 7 here and 8 and 9 in scalar.
    add_section_db_scalar(q, g, i, count, acc);
}

// ---- AVX: four doubles per register.

namespace {

// Broadcast coefficients for the four-lane AVX form.
struct Coef4 {
    __m256d b0, b1, b2, a1, a2;
};

QRT_AVX_FN inline __m256d m2_avx(const Coef4& k, const Trig& g, int i) {
    const __m256d c = _mm256_loadu_pd(g.c + i), s = _mm256_loadu_pd(g.s + i);
    const __m256d c2 = _mm256_loadu_pd(g.c2 + i), s2 = _mm256_loadu_pd(g.s2 + i);
    const __m256d nr = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k.b0, c2), _mm256_mul_pd(k.b1, c)), k.b2);
    const __m256d ni = _mm256_add_pd(_mm256_mul_pd(k.b0, s2), _mm256_mul_pd(k.b1, s));
    const __m256d dr = _mm256_add_pd(_mm256_add_pd(c2, _mm256_mul_pd(k.a1, c)), k.a2);
    const __m256d di = _mm256_add_pd(s2, _mm256_mul_pd(k.a1, s));
    return _mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(nr, nr), _mm256_mul_pd(ni, ni)),
                         _mm256_add_pd(_mm256_mul_pd(dr, dr), _mm256_mul_pd(di, di)));
}

QRT_AVX_FN inline __m256d log10_avx(__m256d e, __m256d x) {
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d u = _mm256_div_pd(_mm256_sub_pd(x, one), _mm256_add_pd(x, one));
    const __m256d u2 = _mm256_mul_pd(u, u);
    __m256d p = _mm256_set1_pd(kLogCoef[kLogTerms - 1]);
    for (int k = kLogTerms - 2; k >= 0; --k) {
        p = _mm256_add_pd(_mm256_mul_pd(p, u2), _mm256_set1_pd(kLogCoef[k]));
    }
    const __m256d t = _mm256_mul_pd(u, p);
    const __m256d ln = _mm256_add_pd(_mm256_mul_pd(e, _mm256_set1_pd(kLn2)), _mm256_add_pd(t, t));
    return _mm256_mul_pd(ln, _mm256_set1_pd(kInvLn10));
}

}  // namespace

QRT_AVX_FN void add_section_db_avx(const BiquadSection& q, const Trig& g, int count, double* acc) {
    const Coef4 k{_mm256_set1_pd(q.b0), _mm256_set1_pd(q.b1), _mm256_set1_pd(q.b2), _mm256_set1_pd(q.a1),
                  _mm256_set1_pd(q.a2)};
    int i = 0;
    // Four doubles narrow to exactly one __m128 of floats, so the SSE helpers clamp_m2 and
    // split_float serve unchanged.
    for (; i + 4 <= count; i += 4) {
        __m128i e;
        __m128 x;
        split_float(_mm_sqrt_ps(clamp_m2(_mm256_cvtpd_ps(m2_avx(k, g, i)))), e, x);
        const __m128 l = _mm256_cvtpd_ps(log10_avx(_mm256_cvtepi32_pd(e), _mm256_cvtps_pd(x)));
        // 20 * L in float, then widened for the double add to acc.
        const __m256d db = _mm256_cvtps_pd(_mm_mul_ps(_mm_set1_ps(20.0f), l));
        _mm256_storeu_pd(acc + i, _mm256_add_pd(_mm256_loadu_pd(acc + i), db));
    }
    // With count below 4 the loop never runs and every point goes through the scalar form.
    add_section_db_scalar(q, g, i, count, acc);
}

// ---- AVX-512: eight doubles per register.

namespace {

// The zero-masked conversions: the plain ones start from an undefined register, which
// GCC 12 reports as maybe-uninitialised.
constexpr __mmask8 kAll8 = 0xFF;

// Broadcast coefficients for the eight-lane AVX-512 form.
struct Coef8 {
    __m512d b0, b1, b2, a1, a2;
};

QRT_AVX512_FN inline __m512d m2_avx512(const Coef8& k, const Trig& g, int i) {
    const __m512d c = _mm512_loadu_pd(g.c + i), s = _mm512_loadu_pd(g.s + i);
    const __m512d c2 = _mm512_loadu_pd(g.c2 + i), s2 = _mm512_loadu_pd(g.s2 + i);
    const __m512d nr = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(k.b0, c2), _mm512_mul_pd(k.b1, c)), k.b2);
    const __m512d ni = _mm512_add_pd(_mm512_mul_pd(k.b0, s2), _mm512_mul_pd(k.b1, s));
    const __m512d dr = _mm512_add_pd(_mm512_add_pd(c2, _mm512_mul_pd(k.a1, c)), k.a2);
    const __m512d di = _mm512_add_pd(s2, _mm512_mul_pd(k.a1, s));
    return _mm512_div_pd(_mm512_add_pd(_mm512_mul_pd(nr, nr), _mm512_mul_pd(ni, ni)),
                         _mm512_add_pd(_mm512_mul_pd(dr, dr), _mm512_mul_pd(di, di)));
}

QRT_AVX512_FN inline __m256 clamp_m2_8(__m256 m2f) {
    // _CMP_GT_OQ is false for NaN, so NaN lanes get kTiniest like the SSE2 clamp.
    const __m256 positive = _mm256_cmp_ps(m2f, _mm256_setzero_ps(), _CMP_GT_OQ);
    m2f = _mm256_or_ps(_mm256_and_ps(positive, m2f), _mm256_andnot_ps(positive, _mm256_set1_ps(kTiniest)));
    return _mm256_min_ps(m2f, _mm256_set1_ps(kFloatMax));
}

// Folds split_float into the log for eight lanes, taking the float square roots directly.
QRT_AVX512_FN inline __m512d log10_avx512(__m256 m) {
    const __m256i bits = _mm256_castps_si256(m);
    // Same reduction as split_float on a 256-bit integer register.
    const __m256i e = _mm256_srai_epi32(_mm256_sub_epi32(bits, _mm256_set1_epi32(static_cast<int>(kSqrtHalfBits))), 23);
    const __m512d x = _mm512_maskz_cvtps_pd(kAll8, _mm256_castsi256_ps(_mm256_sub_epi32(bits, _mm256_slli_epi32(e, 23))));
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d u = _mm512_div_pd(_mm512_sub_pd(x, one), _mm512_add_pd(x, one));
    const __m512d u2 = _mm512_mul_pd(u, u);
    __m512d p = _mm512_set1_pd(kLogCoef[kLogTerms - 1]);
    for (int k = kLogTerms - 2; k >= 0; --k) {
        p = _mm512_add_pd(_mm512_mul_pd(p, u2), _mm512_set1_pd(kLogCoef[k]));
    }
    const __m512d t = _mm512_mul_pd(u, p);
    // e joins the sum as a double, so e ln2 is rounded in double exactly as in log10_rounded.
    const __m512d ln = _mm512_add_pd(_mm512_mul_pd(_mm512_maskz_cvtepi32_pd(kAll8, e), _mm512_set1_pd(kLn2)), _mm512_add_pd(t, t));
    return _mm512_mul_pd(ln, _mm512_set1_pd(kInvLn10));
}

}  // namespace

QRT_AVX512_FN void add_section_db_avx512(const BiquadSection& q, const Trig& g, int count, double* acc) {
    const Coef8 k{_mm512_set1_pd(q.b0), _mm512_set1_pd(q.b1), _mm512_set1_pd(q.b2), _mm512_set1_pd(q.a1),
                  _mm512_set1_pd(q.a2)};
    int i = 0;
    // Eight points per step; count = 20 runs points 0 to 15 here and 16 to 19 in scalar.
    for (; i + 8 <= count; i += 8) {
        // Narrow, clamp and take the root in float: steps 2 and 3.
        const __m256 m = _mm256_sqrt_ps(clamp_m2_8(_mm512_maskz_cvtpd_ps(kAll8, m2_avx512(k, g, i))));
        const __m256 l = _mm512_maskz_cvtpd_ps(kAll8, log10_avx512(m));
        // The double log is rounded to float, multiplied by 20 in float, then widened and added to
        // acc.
        const __m512d db = _mm512_maskz_cvtps_pd(kAll8, _mm256_mul_ps(_mm256_set1_ps(20.0f), l));
        _mm512_storeu_pd(acc + i, _mm512_add_pd(_mm512_loadu_pd(acc + i), db));
    }
    add_section_db_scalar(q, g, i, count, acc);
}

}  // namespace qrt::dsp::kernel::x86

#endif  // QRT_DSP_X86_SIMD
