// Item codes: the numbers an editing window reports with a changed control (message 22524)
// and that the main window routes to slots. Defined once here, used by name everywhere.
#pragma once

namespace qrt::link {

// Items of the EQ window; the band items add the band (0..14) to their first code.
namespace eq_item {
inline constexpr int kBandFrequency = 0;  // + band
inline constexpr int kBandQ = 31;         // + band
inline constexpr int kBandGain = 62;      // + band
inline constexpr int kHighPassFrequency = 93;
inline constexpr int kHighPassType = 94;
inline constexpr int kLowPassFrequency = 96;
inline constexpr int kLowPassType = 97;
inline constexpr int kLimiterLevel = 99;
inline constexpr int kLimiterRelease = 100;
inline constexpr int kLimiterAttack = 101;
}  // namespace eq_item

// Items of the channel window; the per-output items add the output (0..5) to their first code.
namespace channel_item {
inline constexpr int kMasterLevel = 0;
inline constexpr int kOutputLevel = 1;       // + output: its level edit or fader
inline constexpr int kOutputDelay = 7;       // + output
inline constexpr int kOutputPolarity = 13;   // + output: written with the level, one slot
inline constexpr int kMasterMute = 19;
inline constexpr int kOutputMute = 20;       // + output
inline constexpr int kSpeakerPosition = 26;  // + output: a caption only, never written
inline constexpr int kSurround = 38;         // 3D
inline constexpr int kBassBoost = 39;        // DBB
}  // namespace channel_item

}  // namespace qrt::link
