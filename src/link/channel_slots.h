// Where each of the 136 parameters of an output channel lives in the slot space.
#pragma once

#include <array>
#include <cstdint>

namespace qrt::link {

inline constexpr int kOutputChannels = 6;
inline constexpr int kChannelParams = 136;

namespace param {
inline constexpr int kBandsFirst = 0;        // 0..123: band records of 4 (type, frequency, gain, Q)
inline constexpr int kUsedBands = 15;        // the windows use bands 0..14 (p = 0..59)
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

using ChannelSlotTable = std::array<std::array<std::int32_t, kChannelParams>, kOutputChannels>;

constexpr std::int32_t channel_param_slot(int c, int p)
{
    if (p < 124) return 146 + 136 * c + p;
    switch (p) {
    case param::kOutputLevel: return 26 + c;
    case param::kOutputMute: return 2 + c;
    case param::kLowPassFrequency: return 143 + 136 * c;
    case param::kLowPassType: return 142 + 136 * c;
    case param::kLowPassSpare: return 144 + 136 * c;
    case param::kHighPassFrequency: return 139 + 136 * c;
    case param::kHighPassType: return 138 + 136 * c;
    case param::kHighPassSpare: return 140 + 136 * c;
    case param::kOutputDelay: return 73 + c;
    case param::kLimiterLevel: return 100 + 7 * c;
    case param::kLimiterRelease: return 98 + 7 * c;
    default: return 99 + 7 * c;  // limiter attack
    }
}

constexpr ChannelSlotTable make_channel_slot_table()
{
    ChannelSlotTable t{};
    for (int c = 0; c < kOutputChannels; ++c)
        for (int p = 0; p < kChannelParams; ++p)
            t[c][p] = channel_param_slot(c, p);
    return t;
}

// The constant table the main window copies linked channels through.
inline constexpr ChannelSlotTable kChannelSlots = make_channel_slot_table();

// Slot of field f (0 type, 1 frequency, 2 gain, 3 Q) of band b of channel c.
constexpr std::int32_t band_slot(int c, int b, int f) { return 146 + 136 * c + 4 * b + f; }

}  // namespace qrt::link
