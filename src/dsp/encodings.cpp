// Slot encodings of frequencies, Q, gain, output levels and delays.
#include "dsp/strict_fp.h"

#include "dsp/encodings.h"

#include <algorithm>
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

namespace {

int level_code(int level)
{
    level = std::clamp(level, 0, kMaxLevel);
    return level == 0 ? 0 : level * 10 + 400;
}

int code_level(int code) { return code <= 400 ? 0 : std::min((code - 400) / 10, kMaxLevel); }

}  // namespace

std::uint16_t encode_output_level(OutputLevel level)
{
    return static_cast<std::uint16_t>(level_code(level.level) + (level.inverted ? 0 : kLevelPolarityOffset));
}

OutputLevel decode_output_level(std::uint16_t value)
{
    const bool inverted = value < kLevelPolarityOffset;
    return {code_level(inverted ? value : value - kLevelPolarityOffset), inverted};
}

std::uint16_t encode_master_level(int level)
{
    return static_cast<std::uint16_t>(level_code(level) + kLevelPolarityOffset);
}

int decode_master_level(std::uint16_t value)
{
    return code_level(value >= kLevelPolarityOffset ? value - kLevelPolarityOffset : value);
}

// Integer steps: tenths of a microsecond truncated, then + 5 tenths and truncated again.
std::uint16_t encode_delay(int samples)
{
    const int tenths = std::clamp(samples, 0, kMaxDelaySamples) * 10000 / kDelaySampleRate;
    return static_cast<std::uint16_t>((tenths + 5) / 10);
}

int decode_delay(std::uint16_t microseconds)
{
    const int samples = (microseconds * kDelaySampleRate + 500) / 1000;
    return std::clamp(samples, 0, kMaxDelaySamples);
}

}  // namespace qrt::dsp
