// The table of 1934 default slot values (stored as 32-bit words, upper half zero).
#pragma once

#include <array>
#include <cstdint>

#include "link/slot_space.h"

namespace qrt::link {

extern const std::array<std::uint32_t, kSlotCount> kDefaultValues;

}  // namespace qrt::link
