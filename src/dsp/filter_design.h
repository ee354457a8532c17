// Filter design for the response display: crossover and equaliser sections, their gain in dB,
// and the per-channel curves drawn on the response grid. Nothing here filters audio.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "dsp/response_grid.h"

namespace qrt::dsp {

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2); first order has b2 = a2 = 0.
struct BiquadSection {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

inline constexpr int kBandHighShelf = 5;
inline constexpr int kBandLowShelf = 6;
inline constexpr int kBandPeaking = 7;  // any type other than 5 and 6 is peaking

// Element 0 is the crossover high-pass, element 1 the low-pass, 2..16 the bands 1..15.
struct FilterElement {
    std::int32_t type = kBandPeaking;  // type code for elements 0 and 1, band type otherwise
    double gain = 0.0;       // dB; for elements 0 and 1 only the handle height on the graph
    double frequency = 0.0;  // Hz
    double q = 5.7;          // bands, and the variable-Q crossover codes
};

inline constexpr int kElementCount = 17;
inline constexpr int kBandCount = 15;
inline constexpr int kFirstBandElement = 2;
using ElementList = std::array<FilterElement, kElementCount>;

// Every element peaking with Q 5.7 at 0 Hz; gain 0, except -10 for the two crossovers.
ElementList new_element_list();

enum class SectionKind {
    HighPass2,           // second order, constant k
    LowPass2,            // second order, constant k
    HighPass1,           // first order, k unused
    LowPass1,            // first order, k unused
    HighPassVariableQ,   // second order, Q from element 0
    LowPassVariableQ,    // second order, Q from element 1
};

// Second-order constants; a section's Q is sqrt(K). High-pass and low-pass forms use the
// slightly different stored values exactly as the device does.
enum class Constant : std::uint8_t {
    KB2, KBE, KQ1, KB4a, KB4b, KB5a, KB5b, KB6a, KB6b, KB6c,
    KB7a, KB7b, KB7c, KB8a, KB8b, KB8c, KB8d,
};
struct SectionConstant {
    std::string_view name;
    double high_pass;
    double low_pass;
};
inline constexpr std::array<SectionConstant, 17> kSectionConstants{{
    {"KB2", 0.4999996657, 0.5000535259},
    {"KBE", 0.3333335914, 0.3334087352},
    {"KQ1", 0.9999984092, 0.9995179602},
    {"KB4a", 1.707110777, 1.707599409},
    {"KB4b", 0.2928935505, 0.2928288346},
    {"KB5a", 2.618033989, 2.618033989},
    {"KB5b", 0.3819660113, 0.3819660113},
    {"KB6a", 0.2679492939, 0.2679015872},
    {"KB6b", 0.4999996657, 0.5000535259},
    {"KB6c", 3.732050178, 3.730422562},
    {"KB7a", 5.04891734, 5.04891734},
    {"KB7b", 0.6431041321, 0.6431041321},
    {"KB7c", 0.3079785284, 0.3079785284},
    {"KB8a", 0.2598915843, 0.2599596758},
    {"KB8b", 0.3616155671, 0.3616604343},
    {"KB8c", 0.8099567701, 0.8101784345},
    {"KB8d", 6.568551974, 6.571455971},
}};
constexpr const SectionConstant& section_constant(Constant c) {
    return kSectionConstants[static_cast<std::size_t>(c)];
}

// One row of the sections-per-code table, stated for the high-pass code; its low-pass
// partner (code + 1) uses the low-pass forms and constants.
enum class Step : std::uint8_t { FirstOrder, SecondOrder, VariableQ };
struct SectionStep {
    Step step;
    Constant constant;  // SecondOrder only
};
struct CodeSections {
    int high_pass_code;
    int count;
    std::array<SectionStep, 4> steps;
};
inline constexpr int kMaxSections = 4;

// The row for a code, or nullptr for codes without sections (34, 35, 38, 39, 64..69,
// anything outside 8..63).
const CodeSections* sections_for_code(int code);

// Builds one section at a corner frequency in Hz. The variable-Q kinds read Q from
// element 0 (high-pass) or 1 (low-pass) and use it directly.
BiquadSection make_section(SectionKind kind, double frequency, double k, const ElementList& elements);

// Sections of a crossover element, all at its frequency; returns how many were written.
// 0 means flat: a code without sections, a frequency outside the open interval
// (19.7, 20000), or a variable-Q code whose Q is not positive.
int crossover_sections(int code, double frequency, const ElementList& elements,
                       std::array<BiquadSection, kMaxSections>& out);

// The single section of an equaliser band (peaking, or shelf for types 5 and 6).
BiquadSection band_section(double gain, double frequency, double q, int band_type);

// False when a coefficient is infinite or NaN (a Q of 0, an absurd gain); such an element
// draws flat rather than spreading NaN into the channel's sum.
bool section_is_finite(const BiquadSection& section);

// Gain in dB of one section at the angle whose cosine and sine are given: |H|^2 rounded
// to float, its square root rounded to float, log10 of that rounded to float, times 20.
// A zero of |H|^2 on the unit circle gives about -448 dB instead of -inf.
float section_db(const BiquadSection& section, double cos_w, double sin_w);

// Curve functions write drawing offsets (grid.offset of the dB value) for the first
// min(out.size(), grid.count()) points and 0 for any points past the grid's count.

// One crossover filter. `elements` is the channel's list, read by the variable-Q codes.
void crossover_curve(int code, double frequency, std::span<double> out, const ResponseGrid& grid,
                     const ElementList& elements);

// One equaliser band. A band with gain 0, or with a Q that is not positive, is flat.
void eq_band_curve(std::span<double> out, double gain, double frequency, double q, int band_type,
                   const ResponseGrid& grid);

// The sum of the 17 element curves of one channel, not clamped.
void channel_curve(const ElementList& elements, std::span<double> out, const ResponseGrid& grid);

}  // namespace qrt::dsp
