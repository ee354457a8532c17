// x86 SIMD forms of the per-point section gain (SSE2, AVX, AVX-512), chosen at run time.
#pragma once

#include "dsp/section_kernel.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QRT_DSP_X86_SIMD 1

namespace qrt::dsp::kernel::x86 {

bool cpu_has_avx();
bool cpu_has_avx512();

void add_section_db_sse2(const BiquadSection& q, const Trig& g, int count, double* acc);
void add_section_db_avx(const BiquadSection& q, const Trig& g, int count, double* acc);
void add_section_db_avx512(const BiquadSection& q, const Trig& g, int count, double* acc);

}  // namespace qrt::dsp::kernel::x86

#endif
