// Builds the per-point tables of the response grid.
#include "dsp/strict_fp.h"

#include "dsp/response_grid.h"

#include <cmath>

namespace qrt::dsp {

// Stores the plot geometry and fills, per point, a log-spaced frequency with cos and sin of w and
// 2w; set_geometry always stores H, T and B but rebuilds the tables only when width or count
// changes or none exist yet.
ResponseGrid::ResponseGrid(int plot_width, int plot_height, int top, int bottom, int count) {
    set_geometry(plot_width, plot_height, top, bottom, count);
}

bool ResponseGrid::set_geometry(int plot_width, int plot_height, int top, int bottom, int count) {
    const int n = plot_width < 1 ? 1 : plot_width;
    const int wanted = count < 0 ? n + kExtraPoints : count;
    h_ = plot_height;
    t_ = top;
    b_ = bottom;
    // d_ stays 0 until the first rebuild, so a freshly made grid is always built.
    if (n == n_ && wanted == this->count() && d_ != 0.0) {
        return false;
    }
    n_ = n;
    rebuild(wanted);
    return true;
}

void ResponseGrid::rebuild(int count) {
    d_ = std::log10(kF1 / kF0);
    const auto size = static_cast<std::size_t>(count);
    freq_.resize(size);
    cos1_.resize(size);
    sin1_.resize(size);
    cos2_.resize(size);
    sin2_.resize(size);
    for (std::size_t i = 0; i < size; ++i) {
        // i = 0 gives 19 Hz and i = N gives 20000 Hz; the extra points beyond N run past kF1.
        const double f = kF0 * std::pow(10.0, static_cast<double>(i) * d_ / n_);
        const double w = angular_frequency(f);
        const double c = std::cos(w);
        const double s = std::sin(w);
        freq_[i] = f;
        cos1_[i] = c;
        sin1_[i] = s;
        cos2_[i] = c * c - s * s;
        sin2_[i] = 2.0 * c * s;
    }
}

}  // namespace qrt::dsp

