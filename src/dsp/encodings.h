// The 16-bit slot encodings of crossover, equaliser, output level and delay settings, both
// directions.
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

// Output and master levels are whole steps 0..60, 0 meaning off. A level's code is
// level * 10 + 400, and 0 when off.
inline constexpr int kMaxLevel = 60;
// An output's level slot holds the code plus this offset while its polarity is 0 degrees;
// the master level slots always carry it.
inline constexpr int kLevelPolarityOffset = 5000;

struct OutputLevel {
    int level = 0;          // 0..60
    bool inverted = false;  // 180 degrees
    bool operator==(const OutputLevel&) const = default;
};
// The level is limited to 0..60 first.
std::uint16_t encode_output_level(OutputLevel level);
// Codes between the steps read as the step below; beyond 60 as 60.
OutputLevel decode_output_level(std::uint16_t value);
std::uint16_t encode_master_level(int level);
int decode_master_level(std::uint16_t value);

// Output delays: 0..960 samples at 48 kHz (0..20 ms), sent in whole microseconds of the
// delay rounded to a tenth of a microsecond first: 1 sample is 21, 960 samples 20000.
inline constexpr int kMaxDelaySamples = 960;
inline constexpr int kDelaySampleRate = 48;  // samples per millisecond
std::uint16_t encode_delay(int samples);     // samples limited to 0..960 first
int decode_delay(std::uint16_t microseconds);  // the nearest sample, limited to 0..960

}  // namespace qrt::dsp
