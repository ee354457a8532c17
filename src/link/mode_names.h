// Names of the amplifier's 8 stored modes as it reported them, with a received flag each.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qrt::link {

inline constexpr int kModeCount = 8;
inline constexpr int kModeNameBytes = 25;    // a name as mode information answers carry it
inline constexpr int kStoredNameBytes = 20;  // what the amplifier keeps of a name it is given

// Bytes above 32 and below 240 are printable in a mode name.
constexpr bool is_name_printable(std::uint8_t b) { return b > 32 && b < 240; }

// Zeroes trailing non-printable bytes, from the end back to the first printable one; the
// last byte of a double-byte character counts as printable.
void trim_mode_name(std::uint8_t* bytes, std::size_t size);

// A name as the amplifier keeps it and reports it back: its first 20 bytes, trailing
// unprintable bytes dropped.
std::string stored_mode_name(std::string_view name);

class ModeNameTable {
public:
    // Entry index 0..7 (mode k+1). Takes at most 25 bytes, zero-fills, trims.
    void store(int index, const std::uint8_t* bytes, std::size_t size);
    std::array<std::uint8_t, kModeNameBytes> raw(int index) const;
    // The name up to its first zero byte.
    std::string name(int index) const;

    // Flags indexed by mode number 1..8.
    void set_received(int mode, bool on);
    bool received(int mode) const;
    void clear_received();

private:
    std::array<std::array<std::atomic<std::uint8_t>, kModeNameBytes>, kModeCount> names_{};
    std::array<std::atomic<std::uint8_t>, kModeCount + 1> received_{};
};

}  // namespace qrt::link
