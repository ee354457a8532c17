// Mode and scene files crafted byte by byte with a codec of their own, so that tests of
// odd or hostile files do not depend on the code under test to write them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/crc16.h"

namespace qrt::presets::crafted {

using Bytes = std::vector<std::uint8_t>;
inline constexpr int kSlots = 1934;

inline void put32(Bytes& raw, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        raw[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t get32(const Bytes& raw, std::size_t at)
{
    return raw[at] | raw[at + 1] << 8 | raw[at + 2] << 16 | static_cast<std::uint32_t>(raw[at + 3]) << 24;
}

struct Crafted {
    std::int32_t header_length = 512;  // field values; the data are laid out for 512 unless 375..4096
    std::int32_t value_count = kSlots;
    std::int32_t values_per_mode = kSlots;
    std::int32_t mode_count = 1;
    std::int32_t name_length = 200;
    std::vector<int> values = std::vector<int>(kSlots, 0);
    std::size_t name_bytes = 0;  // placed 100 bytes after the CRC
    std::uint8_t lock_flag = 0;
    std::uint32_t device_type = 0x4321;
};

// The raw image with a correct CRC over the data actually placed.
inline Bytes craft_raw(const Crafted& c)
{
    const std::size_t h = c.header_length >= 375 && c.header_length <= 4096 ? c.header_length : 512;
    const std::size_t crc_at = h + 2 * c.values.size();
    Bytes raw(crc_at + 4 + (c.name_bytes ? 96 + c.name_bytes : 0), 0);
    for (int i = 0; i < 20; ++i)
        raw[20 + i] = static_cast<std::uint8_t>(i * 37 + 5);  // odd step: all distinct
    put32(raw, 256, static_cast<std::uint32_t>(c.header_length));
    put32(raw, 266, static_cast<std::uint32_t>(c.value_count));
    put32(raw, 276, c.device_type);
    raw[296] = c.lock_flag;
    put32(raw, 341, static_cast<std::uint32_t>(c.values_per_mode));
    put32(raw, 351, static_cast<std::uint32_t>(c.mode_count));
    put32(raw, 371, static_cast<std::uint32_t>(c.name_length));
    for (std::size_t i = 0; i < c.values.size(); ++i) {
        raw[h + 2 * i] = static_cast<std::uint8_t>(c.values[i]);
        raw[h + 2 * i + 1] = static_cast<std::uint8_t>(c.values[i] >> 8);
    }
    put32(raw, crc_at, qrt::platform::crc16(raw.data(), crc_at));
    for (std::size_t i = 0; i < c.name_bytes; ++i)
        raw[crc_at + 100 + i] = static_cast<std::uint8_t>(i * 7 + 1);
    return raw;
}

// The file bytes of a raw image: the preamble in clear, every further byte as two symbols.
inline Bytes encode_file(const Bytes& raw)
{
    Bytes file(raw.begin(), raw.begin() + 256);
    for (std::size_t k = 256; k < raw.size(); ++k) {
        file.push_back(raw[20 + (raw[k] >> 4)]);
        file.push_back(raw[20 + (raw[k] & 15)]);
    }
    file.push_back(0);
    file.push_back(0);
    return file;
}

}  // namespace qrt::presets::crafted
