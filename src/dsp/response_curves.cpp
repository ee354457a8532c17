// Crossover, band and channel curves on a response grid, as drawing offsets.
#include "dsp/strict_fp.h"

#include <algorithm>
#include <vector>

#include "dsp/filter_design.h"
#include "dsp/section_kernel.h"

namespace qrt::dsp {

namespace {

// Sections of one element; count 0 means the element draws flat.
struct ElementSections {
    std::array<BiquadSection, kMaxSections> sections{};
    int count = 0;
};

ElementSections band_sections(double gain, double frequency, double q, int band_type) {
    ElementSections e;
    if (gain == 0.0 || !(q > 0.0)) return e;  // gain 0 is exactly 0 dB everywhere
    e.sections[0] = band_section(gain, frequency, q, band_type);
    e.count = section_is_finite(e.sections[0]) ? 1 : 0;
    return e;
}

ElementSections element_sections(const ElementList& elements, int j) {
    const FilterElement& el = elements[static_cast<std::size_t>(j)];
    if (j < kFirstBandElement) {
        ElementSections e;
        e.count = crossover_sections(el.type, el.frequency, elements, e.sections);
        return e;
    }
    return band_sections(el.gain, el.frequency, el.q, el.type);
}

// Zeroes the whole output and returns how many points the grid can fill.
int prepare(std::span<double> out, const ResponseGrid& grid) {
    std::fill(out.begin(), out.end(), 0.0);
    if (grid.top() == grid.bottom()) return 0;  // degenerate scale: everything on the zero line
    return static_cast<int>(std::min<std::size_t>(out.size(), static_cast<std::size_t>(grid.count())));
}

void add_sections(const ElementSections& e, const kernel::Trig& trig, int n, double* db) {
    for (int k = 0; k < e.count; ++k) {
        kernel::add_section_db(e.sections[static_cast<std::size_t>(k)], trig, n, db);
    }
}

// out[i] = db[i] * 10 * H / (T - B), in that order.
void to_offsets(const double* db, int n, const ResponseGrid& grid, double* out) {
    const double h = grid.height();
    const double range = grid.top() - grid.bottom();
    for (int i = 0; i < n; ++i) {
        out[i] = db[i] * 10.0 * h / range;
    }
}

void element_curve(const ElementSections& e, std::span<double> out, const ResponseGrid& grid) {
    const int n = prepare(out, grid);
    if (n == 0 || e.count == 0) return;
    add_sections(e, kernel::trig_of(grid), n, out.data());  // out holds dB until scaled
    to_offsets(out.data(), n, grid, out.data());
}

}  // namespace

void crossover_curve(int code, double frequency, std::span<double> out, const ResponseGrid& grid,
                     const ElementList& elements) {
    ElementSections e;
    e.count = crossover_sections(code, frequency, elements, e.sections);
    element_curve(e, out, grid);
}

void eq_band_curve(std::span<double> out, double gain, double frequency, double q, int band_type,
                   const ResponseGrid& grid) {
    element_curve(band_sections(gain, frequency, q, band_type), out, grid);
}

// Every section's dB is summed into one double total and scaled once at the end. Summing
// the elements' scaled curves instead gives the same values up to the last bit of a double
// (offsets are linear in dB) at 17 times the number of divisions.
void channel_curve(const ElementList& elements, std::span<double> out, const ResponseGrid& grid) {
    const int n = prepare(out, grid);
    if (n == 0) return;
    const kernel::Trig trig = kernel::trig_of(grid);
    bool any = false;
    for (int j = 0; j < kElementCount; ++j) {
        const ElementSections e = element_sections(elements, j);
        add_sections(e, trig, n, out.data());
        any = any || e.count > 0;
    }
    if (any) to_offsets(out.data(), n, grid, out.data());
}

}  // namespace qrt::dsp
