// The logarithmic frequency grid a response is evaluated on, with the per-point values every
// section evaluation shares (frequency, cos/sin of w and of 2w) computed once per geometry.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace qrt::dsp {

inline constexpr double kSampleRate = 48000.0;
// 2*pi as the device maths writes it; kept verbatim so the angles match to the last bit.
inline constexpr double kTwoPi = 6.28318530717958;

class ResponseGrid {
public:
    static constexpr double kF0 = 19.0;     // Hz at the plot's left edge
    static constexpr double kF1 = 20000.0;  // Hz at the plot's right edge
    static constexpr int kDefaultTop = 200;      // tenths of a dB
    static constexpr int kDefaultBottom = -200;  // tenths of a dB
    static constexpr int kExtraPoints = 10;      // count = N + 10 unless told otherwise

    ResponseGrid() = default;  // empty grid: count() is 0
    ResponseGrid(int plot_width, int plot_height, int top = kDefaultTop,
                 int bottom = kDefaultBottom, int count = -1);

    // Changes the geometry; the per-point tables are rebuilt only when N or the count
    // changes (H, T and B only scale the result). A width below 1 is taken as 1 and a
    // negative count as N + 10. Returns true when the tables were rebuilt.
    bool set_geometry(int plot_width, int plot_height, int top = kDefaultTop,
                      int bottom = kDefaultBottom, int count = -1);

    int width() const { return n_; }    // N, plot width in pixels
    int height() const { return h_; }   // H, plot height in pixels
    int top() const { return t_; }      // T, tenths of a dB
    int bottom() const { return b_; }   // B, tenths of a dB
    int count() const { return static_cast<int>(freq_.size()); }
    double decades() const { return d_; }  // D = log10(F1/F0)

    // Drawing offset in pixels of a dB value: dB * 10 * H / (T - B), evaluated in that
    // order. A degenerate range (T == B) draws everything on the zero line.
    double offset(double db) const {
        return t_ == b_ ? 0.0 : db * 10.0 * static_cast<double>(h_) / static_cast<double>(t_ - b_);
    }

    std::span<const double> frequencies() const { return freq_; }
    std::span<const double> cos_w() const { return cos1_; }
    std::span<const double> sin_w() const { return sin1_; }
    std::span<const double> cos_2w() const { return cos2_; }  // c*c - s*s
    std::span<const double> sin_2w() const { return sin2_; }  // 2*c*s

private:
    void rebuild(int count);

    int n_ = 1;
    int h_ = 0;
    int t_ = kDefaultTop;
    int b_ = kDefaultBottom;
    double d_ = 0.0;
    std::vector<double> freq_, cos1_, sin1_, cos2_, sin2_;
};

// Angular frequency of f Hz at the device sample rate.
inline double angular_frequency(double frequency) { return kTwoPi * frequency / kSampleRate; }

}  // namespace qrt::dsp
