// The 16-bit slot encodings of crossover and equaliser settings, both directions.
#pragma once

#include <cstdint>

namespace qrt::dsp {

// Results are truncated toward zero and saturated to the slot range 0..65535; NaN gives 0.

// f < 100: f*10 + 32768 (one decimal kept); otherwise whole hertz.
std::uint16_t encode_band_frequency(double frequency);

// Whole hertz; 20600 Hz or more is sent as 23000, 19.7 Hz or less as 10 Hz (32868),
// below 100 Hz as n*10 + 32768.
std::uint16_t encode_crossover_frequency(double frequency);

// v < 32768: v Hz; otherwise (v - 32768) / 10 Hz.
double decode_frequency(std::uint16_t value);

// Q * 100.
std::uint16_t encode_q(double q);
double decode_q(std::uint16_t value);

// trunc(G * 10) + 500.
std::uint16_t encode_gain(double gain_db);
double decode_gain(std::uint16_t value);

inline constexpr std::uint16_t kLowFrequencyFlag = 32768;  // values >= this hold tenths of Hz

}  // namespace qrt::dsp
