// Where each parameter of an output channel lives in the slot space: the one map of the
// channel slots that the windows, the routing, the presets, the CLI and the simulator use.
#pragma once

#include <array>
#include <cstdint>

namespace qrt::link {

inline constexpr int kOutputChannels = 6;
inline constexpr int kChannelParams = 136;  // parameters of one output, indexed as below
inline constexpr int kEqBands = 15;         // bands the windows edit (band records 0..14)

// Index of each parameter within a channel's 136.
namespace param {
inline constexpr int kBandsFirst = 0;        // 0..123: band records of 4 (type, frequency, gain, Q)
inline constexpr int kUsedBands = kEqBands;  // the windows use bands 0..14 (p = 0..59)
inline constexpr int kOutputLevel = 124;     // level with polarity
inline constexpr int kOutputMute = 125;      // never copied between channels
inline constexpr int kLowPassFrequency = 126;
inline constexpr int kLowPassType = 127;
inline constexpr int kLowPassSpare = 128;
inline constexpr int kHighPassFrequency = 129;
inline constexpr int kHighPassType = 130;
inline constexpr int kHighPassSpare = 131;
inline constexpr int kOutputDelay = 132;     // not copied by the link-copy prompt
inline constexpr int kLimiterLevel = 133;
inline constexpr int kLimiterRelease = 134;
inline constexpr int kLimiterAttack = 135;
}  // namespace param

// The four fields of a band record, in slot order.
namespace band_field {
inline constexpr int kType = 0;
inline constexpr int kFrequency = 1;
inline constexpr int kGain = 2;
inline constexpr int kQ = 3;
}  // namespace band_field

// Each output's filter block: 136 slots from 138, the crossovers first, then the bands.
inline constexpr int kFilterBlockFirst = 138;
inline constexpr int kFilterBlockStride = 136;

constexpr int high_pass_type_slot(int c) { return kFilterBlockFirst + kFilterBlockStride * c; }
constexpr int high_pass_frequency_slot(int c) { return high_pass_type_slot(c) + 1; }
constexpr int high_pass_spare_slot(int c) { return high_pass_type_slot(c) + 2; }
constexpr int low_pass_type_slot(int c) { return high_pass_type_slot(c) + 4; }
constexpr int low_pass_frequency_slot(int c) { return high_pass_type_slot(c) + 5; }
constexpr int low_pass_spare_slot(int c) { return high_pass_type_slot(c) + 6; }
// Field f of band b (0..30) of output c.
constexpr int band_slot(int c, int b, int f = band_field::kType) { return high_pass_type_slot(c) + 8 + 4 * b + f; }

// Per-output slots outside the filter block.
constexpr int output_mute_slot(int c) { return 2 + c; }
constexpr int output_level_slot(int c) { return 26 + c; }
constexpr int output_delay_slot(int c) { return 73 + c; }
constexpr int limiter_release_slot(int c) { return 98 + 7 * c; }
constexpr int limiter_attack_slot(int c) { return 99 + 7 * c; }
constexpr int limiter_level_slot(int c) { return 100 + 7 * c; }

// Slot of parameter p (see param) of output c.
constexpr int channel_param_slot(int c, int p)
{
    if (p < param::kOutputLevel) return band_slot(c, 0) + p;
    switch (p) {
    case param::kOutputLevel: return output_level_slot(c);
    case param::kOutputMute: return output_mute_slot(c);
    case param::kLowPassFrequency: return low_pass_frequency_slot(c);
    case param::kLowPassType: return low_pass_type_slot(c);
    case param::kLowPassSpare: return low_pass_spare_slot(c);
    case param::kHighPassFrequency: return high_pass_frequency_slot(c);
    case param::kHighPassType: return high_pass_type_slot(c);
    case param::kHighPassSpare: return high_pass_spare_slot(c);
    case param::kOutputDelay: return output_delay_slot(c);
    case param::kLimiterLevel: return limiter_level_slot(c);
    case param::kLimiterRelease: return limiter_release_slot(c);
    default: return limiter_attack_slot(c);
    }
}

using ChannelSlotTable = std::array<std::array<std::int32_t, kChannelParams>, kOutputChannels>;

constexpr ChannelSlotTable make_channel_slot_table()
{
    ChannelSlotTable t{};
    for (int c = 0; c < kOutputChannels; ++c)
        for (int p = 0; p < kChannelParams; ++p)
            t[c][p] = channel_param_slot(c, p);
    return t;
}

// The bands' default centre frequencies in hertz, as a reset writes them.
inline constexpr int kDefaultBandCentresHz[kEqBands] = {40,   63,   125,  250,  400,  630,  800,  1250,
                                                        2000, 3150, 5000, 6300, 8000, 12500, 16000};

// The constant table linked channels are copied through.
inline constexpr ChannelSlotTable kChannelSlots = make_channel_slot_table();

}  // namespace qrt::link
