/*
 * Computes the CRC-16 named in the header with a 256-entry table built at compile time. Each entry
 * is the register after one byte has been shifted through the bitwise routine, so the main loop
 * does one lookup per byte instead of eight shifts.
 */
#include "platform/crc16.h"

#include <array>

namespace qrt::platform {
namespace {

// Byte-at-a-time table of the bitwise routine; the parser runs over every received byte.
constexpr std::array<std::uint16_t, 256> make_table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        std::uint16_t reg = static_cast<std::uint16_t>(b);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 1u) ? static_cast<std::uint16_t>((reg >> 1) ^ 0xA001u) : static_cast<std::uint16_t>(reg >> 1);
        table[b] = reg;
    }
    return table;
}

constexpr auto kTable = make_table();

}  // namespace

std::uint16_t crc16(const std::uint8_t* data, std::size_t size)
{
    // The register starts at all ones and gets no final XOR, so an empty input gives 0xFFFF.
    std::uint16_t reg = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i)
        reg = static_cast<std::uint16_t>((reg >> 8) ^ kTable[(reg ^ data[i]) & 0xFFu]);
    return reg;
}

}  // namespace qrt::platform
