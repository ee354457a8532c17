// Slot encodings of frequencies, Q and gain.
#include "dsp/strict_fp.h"

#include "dsp/encodings.h"

#include <cmath>

namespace qrt::dsp {

namespace {

// Settings arrive as decimal values (5.7, 45.5, -3.5) whose binary doubles may sit just
// below the intended product (5.7 * 100 = 569.99999999999994); a nudge of 1e-6 away from
// zero, far below the encoding's resolution, lets truncation keep the intended digit.
double truncate_decimal(double x) {
    constexpr double kNudge = 1e-6;
    return x >= 0.0 ? std::floor(x + kNudge) : std::ceil(x - kNudge);
}

std::uint16_t to_slot(double v) {
    if (!(v > 0.0)) return 0;  // also NaN
    if (v >= 65535.0) return 65535;
    return static_cast<std::uint16_t>(v);
}

}  // namespace

std::uint16_t encode_band_frequency(double frequency) {
    if (frequency < 100.0) return to_slot(truncate_decimal(frequency * 10.0) + kLowFrequencyFlag);
    return to_slot(truncate_decimal(frequency));
}

std::uint16_t encode_crossover_frequency(double frequency) {
    // The display draws a crossover above 19.7 Hz as active, so only 19.7 Hz and below
    // (and NaN) go to the device as the 10 Hz "off" value.
    if (!(frequency > 19.7)) return kLowFrequencyFlag + 10 * 10;
    const double n = truncate_decimal(frequency);
    if (n >= 20600.0) return 23000;
    if (n < 100.0) return to_slot(n * 10.0 + kLowFrequencyFlag);
    return to_slot(n);
}

double decode_frequency(std::uint16_t value) {
    if (value < kLowFrequencyFlag) return value;
    return (value - kLowFrequencyFlag) / 10.0;
}

std::uint16_t encode_q(double q) { return to_slot(truncate_decimal(q * 100.0)); }

double decode_q(std::uint16_t value) { return value / 100.0; }

// Truncated after the offset, as the device expects: -3.57 dB gives 464.
std::uint16_t encode_gain(double gain_db) { return to_slot(truncate_decimal(gain_db * 10.0 + 500.0)); }

double decode_gain(std::uint16_t value) { return (static_cast<int>(value) - 500) / 10.0; }

}  // namespace qrt::dsp
