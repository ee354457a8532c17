// Builds a channel's filter element list from the device parameter slots.
#pragma once

#include <cstdint>

#include "dsp/filter_design.h"

namespace qrt::dsp {

// `slot_values` holds every slot value of the device (link::kSlotCount). Element 0 is the
// high-pass and 1 the low-pass (type code, decoded frequency, gain -10), elements 2..16 the
// bands 1..15 (type, frequency, gain and Q decoded). A channel outside 0..5 gives
// new_element_list().
ElementList element_list_from_slots(const std::uint16_t* slot_values, int channel);

}  // namespace qrt::dsp
