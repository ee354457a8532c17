// CRC-16 with the Modbus parameters (init 0xFFFF, reflected poly 0xA001, no final XOR).
// Frames store it high byte first; preset files store it as a little-endian 32-bit word.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrt::platform {

std::uint16_t crc16(const std::uint8_t* data, std::size_t size);

}  // namespace qrt::platform
