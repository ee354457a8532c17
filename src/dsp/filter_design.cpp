// Section design: crossover sections per type code and equaliser band sections.
#include "dsp/strict_fp.h"

#include "dsp/filter_design.h"

#include <cmath>

#include "dsp/filter_types.h"
#include "dsp/section_kernel.h"

namespace qrt::dsp {

namespace {

// A first-order step carries KB2 only to fill the field, because make_section ignores k for
// first-order kinds. A variable-Q step likewise takes its Q from the element list, not from the
// constant.
constexpr SectionStep first() { return {Step::FirstOrder, Constant::KB2}; }
constexpr SectionStep second(Constant k) { return {Step::SecondOrder, k}; }
constexpr SectionStep variable_q() { return {Step::VariableQ, Constant::KB2}; }

using C = Constant;
// There is one row for each high-pass code of kHighPassCodes except the OFF row (64, 66, 68), plus
// the variable-Q codes 32 and 36. Only the first count steps are used; the remaining entries stay
// default-initialised.
constexpr std::array<CodeSections, 26> kCodeSections{{
    {40, 1, {first()}},
    {42, 1, {first()}},
    {44, 1, {first()}},
    {8, 1, {second(C::KB2)}},
    {10, 1, {second(C::KBE)}},
    {12, 2, {first(), first()}},
    {14, 2, {first(), second(C::KQ1)}},
    {16, 2, {first(), second(C::KBE)}},
    {18, 2, {first(), second(C::KB2)}},
    {20, 2, {second(C::KB4a), second(C::KB4b)}},
    {22, 2, {second(C::KBE), second(C::KBE)}},
    {24, 2, {second(C::KB2), second(C::KB2)}},
    {46, 3, {first(), second(C::KB5a), second(C::KB5b)}},
    {48, 3, {first(), second(C::KBE), second(C::KBE)}},
    {50, 3, {first(), second(C::KB2), second(C::KQ1)}},
    {52, 3, {second(C::KB6a), second(C::KB6b), second(C::KB6c)}},
    {54, 3, {second(C::KBE), second(C::KBE), second(C::KBE)}},
    {56, 4, {first(), first(), second(C::KQ1), second(C::KQ1)}},
    {58, 4, {first(), second(C::KB7a), second(C::KB7b), second(C::KB7c)}},
    {60, 4, {first(), second(C::KBE), second(C::KBE), second(C::KBE)}},
    {62, 4, {first(), second(C::KQ1), second(C::KB4a), second(C::KB4b)}},
    {26, 4, {second(C::KB8a), second(C::KB8b), second(C::KB8c), second(C::KB8d)}},
    {28, 4, {second(C::KBE), second(C::KBE), second(C::KBE), second(C::KBE)}},
    {30, 4, {second(C::KB4a), second(C::KB4b), second(C::KB4a), second(C::KB4b)}},
    {32, 1, {variable_q()}},
    {36, 2, {variable_q(), variable_q()}},
}};

// Second-order high-pass or low-pass with the given alpha.
BiquadSection second_order(bool low_pass, double c, double alpha) {
    // Both forms share the denominator and b2 equals b0, so only b0 and b1 depend on the
    // direction.
    const double a0 = 1.0 + alpha;
    const double a1 = -2.0 * c;
    const double a2 = 1.0 - alpha;
    const double b0 = low_pass ? (1.0 - c) / 2.0 : (1.0 + c) / 2.0;
    const double b1 = low_pass ? 1.0 - c : -(1.0 + c);
    return {b0 / a0, b1 / a0, b0 / a0, a1 / a0, a2 / a0};
}

// Divides every coefficient by a0, so the stored section has an implied a0 of 1.
BiquadSection normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

}  // namespace

bool section_is_finite(const BiquadSection& q) {
    return std::isfinite(q.b0) && std::isfinite(q.b1) && std::isfinite(q.b2) && std::isfinite(q.a1) &&
           std::isfinite(q.a2);
}

// The crossover elements get gain -10, which only sets the height of their handles on the graph.
ElementList new_element_list() {
    ElementList list{};
    list[0].gain = -10.0;
    list[1].gain = -10.0;
    return list;
}

// Clearing bit 0 maps a low-pass code onto its high-pass row, e.g. 25 finds the row for 24. The
// search is linear over the 26 rows.
const CodeSections* sections_for_code(int code) {
    const int high_pass = code & ~1;
    for (const CodeSections& row : kCodeSections) {
        if (row.high_pass_code == high_pass) return &row;
    }
    return nullptr;
}

BiquadSection make_section(SectionKind kind, double frequency, double k, const ElementList& elements) {
    const double w0 = angular_frequency(frequency);
    const double s = std::sin(w0);
    const double c = std::cos(w0);
    switch (kind) {
    // alpha = sin(w0) / (2 sqrt(k)), so the section's Q is sqrt(k): KB2's 0.5 gives Q ≈ 0.707.
    case SectionKind::HighPass2: return second_order(false, c, (s / 2.0) / std::sqrt(k));
    case SectionKind::LowPass2: return second_order(true, c, (s / 2.0) / std::sqrt(k));
    // Q is used directly and not checked here; crossover_sections has already turned away a Q that
    // is not positive.
    case SectionKind::HighPassVariableQ: return second_order(false, c, s / (2.0 * elements[0].q));
    case SectionKind::LowPassVariableQ: return second_order(true, c, s / (2.0 * elements[1].q));
    case SectionKind::HighPass1:
    case SectionKind::LowPass1: {
        // First-order kinds put the pole at kk = cos(w0) / (1 + sin(w0)), so a1 = -kk and b2 = a2
        // = 0. The low-pass numerator is symmetric and the high-pass one antisymmetric.
        const double kk = c / (1.0 + s);
        const double b0 = kind == SectionKind::LowPass1 ? (1.0 - kk) / 2.0 : (1.0 + kk) / 2.0;
        const double b1 = kind == SectionKind::LowPass1 ? (1.0 - kk) / 2.0 : -(1.0 + kk) / 2.0;
        return {b0, b1, 0.0, -kk, 0.0};
    }
    }
    // This is reached only for a value outside the enumerators, and returns the pass-through
    // default section.
    return {};
}

int crossover_sections(int code, double frequency, const ElementList& elements,
                       std::array<BiquadSection, kMaxSections>& out) {
    const CodeSections* row = sections_for_code(code);
    // NaN, 19.7 Hz or below, and 20000 Hz or above all fail this test, so the element draws flat.
    if (row == nullptr || !(frequency > 19.7 && frequency < 20000.0)) return 0;
    const bool low_pass = is_low_pass_code(code);
    // Only the first step needs checking, because the variable-Q rows hold nothing but VariableQ
    // steps. High-pass codes read element 0's Q, low-pass codes element 1's.
    if (row->steps[0].step == Step::VariableQ && !(elements[low_pass ? 1 : 0].q > 0.0)) return 0;
    for (int i = 0; i < row->count; ++i) {
        const SectionStep& step = row->steps[static_cast<std::size_t>(i)];
        const SectionConstant& k = section_constant(step.constant);
        SectionKind kind;
        switch (step.step) {
        case Step::FirstOrder: kind = low_pass ? SectionKind::LowPass1 : SectionKind::HighPass1; break;
        case Step::SecondOrder: kind = low_pass ? SectionKind::LowPass2 : SectionKind::HighPass2; break;
        default: kind = low_pass ? SectionKind::LowPassVariableQ : SectionKind::HighPassVariableQ; break;
        }
        out[static_cast<std::size_t>(i)] =
            make_section(kind, frequency, low_pass ? k.low_pass : k.high_pass, elements);
        // A non-finite section returns 0 at once, so callers treat the whole element as flat even
        // though earlier entries of out were written.
        if (!section_is_finite(out[static_cast<std::size_t>(i)])) return 0;
    }
    return row->count;
}

BiquadSection band_section(double gain, double frequency, double q, int band_type) {
    // a = 10^(gain/40) is the square root of the linear gain: +6 dB gives a ≈ 1.413, and the peak
    // amplitude is a² ≈ 2.
    const double a = std::pow(10.0, gain / 40.0);
    const double w0 = angular_frequency(frequency);
    const double s = std::sin(w0);
    const double c = std::cos(w0);
    if (band_type != kBandHighShelf && band_type != kBandLowShelf) {
        // For peaking, alpha comes from Q. Numerator and denominator share -2c and differ only by
        // a versus 1/a, so the band returns to 0 dB away from its centre.
        const double alpha = s / (2.0 * q);
        return normalised(1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c,
                          1.0 - alpha / a);
    }
    // Shelves cap Q at 2 before forming beta, so a band Q of 5.7 shelves as Q 2.
    const double qs = q > 2.0 ? 2.0 : q;
    const double beta = std::sqrt(a) * s / qs;
    if (band_type == kBandHighShelf) {
        return normalised(a * ((a + 1.0) + (a - 1.0) * c + beta), -2.0 * a * ((a - 1.0) + (a + 1.0) * c),
                          a * ((a + 1.0) + (a - 1.0) * c - beta), (a + 1.0) - (a - 1.0) * c + beta,
                          2.0 * ((a - 1.0) - (a + 1.0) * c), (a + 1.0) - (a - 1.0) * c - beta);
    }
    return normalised(a * ((a + 1.0) - (a - 1.0) * c + beta), 2.0 * a * ((a - 1.0) - (a + 1.0) * c),
                      a * ((a + 1.0) - (a - 1.0) * c - beta), (a + 1.0) + (a - 1.0) * c + beta,
                      -2.0 * ((a - 1.0) + (a + 1.0) * c), (a + 1.0) + (a - 1.0) * c - beta);
}

float section_db(const BiquadSection& section, double cos_w, double sin_w) {
    // The double angle is taken from the given cosine and sine (cos 2w = c² - s², sin 2w = 2cs),
    // so no further trig calls are made per point.
    const double c2 = cos_w * cos_w - sin_w * sin_w;
    const double s2 = 2.0 * cos_w * sin_w;
    return kernel::db_from_m2(kernel::section_m2(section, cos_w, sin_w, c2, s2));
}

}  // namespace qrt::dsp
