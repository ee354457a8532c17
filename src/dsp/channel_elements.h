// Builds a channel's filter element list from the device parameter slots.
#pragma once

#include <cstdint>

#include "dsp/filter_design.h"

namespace qrt::dsp {

inline constexpr int kSlotCount = 1934;
inline constexpr int kChannelCount = 6;
inline constexpr int kChannelSlotStride = 136;

// Slot numbers of channel c's crossover and band records.
constexpr int high_pass_type_slot(int c) { return 138 + kChannelSlotStride * c; }
constexpr int high_pass_frequency_slot(int c) { return 139 + kChannelSlotStride * c; }
constexpr int low_pass_type_slot(int c) { return 142 + kChannelSlotStride * c; }
constexpr int low_pass_frequency_slot(int c) { return 143 + kChannelSlotStride * c; }
// Band b (0..14): type, frequency, gain, Q at this slot and the three after it.
constexpr int band_slot(int c, int b) { return 146 + kChannelSlotStride * c + 4 * b; }

// `slots` holds all 1934 slot values. Element 0 is the high-pass and 1 the low-pass (type
// code, decoded frequency, gain -10), elements 2..16 the bands 1..15 (type, frequency, gain
// and Q decoded). A channel outside 0..5 gives new_element_list().
ElementList element_list_from_slots(const std::uint16_t* slots, int channel);

}  // namespace qrt::dsp
