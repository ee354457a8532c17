// Included first by the files whose floating-point results must be reproducible to the
// bit: it forbids fusing a multiply and an add, which would change roundings between
// the scalar and SIMD forms (and between builds with and without FMA).
#pragma once

#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#elif defined(_MSC_VER)
#pragma fp_contract(off)
#endif
