// Mode name storage with the trailing-byte trimming the device's names need.
#include "link/mode_names.h"

#include <algorithm>

namespace qrt::link {

namespace {

// Whether bytes[0..end) ends with the second byte of a double-byte character: read from the
// start, a byte 0x81..0xFE opens a character of two bytes in the Chinese code pages.
bool ends_double_byte(const std::uint8_t* bytes, std::size_t end)
{
    std::size_t i = 0;
    while (i + 1 < end)
        i += bytes[i] >= 0x81 && bytes[i] <= 0xFE ? 2 : 1;
    return i == end && end >= 2;
}

}  // namespace

// A Chinese name may end in a character whose second byte is 0xF0..0xFE: that byte belongs
// to the name and stays, while the same byte after a whole character is padding.
void trim_mode_name(std::uint8_t* bytes, std::size_t size)
{
    for (std::size_t i = size; i > 0; --i) {
        const std::uint8_t b = bytes[i - 1];
        if (is_name_printable(b) || (b >= 0xF0 && b != 0xFF && ends_double_byte(bytes, i)))
            break;
        bytes[i - 1] = 0;
    }
}

std::string stored_mode_name(std::string_view name)
{
    std::array<std::uint8_t, kStoredNameBytes> bytes{};
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), kStoredNameBytes), bytes.begin());
    trim_mode_name(bytes.data(), bytes.size());
    std::string out;
    for (const auto b : bytes) {
        if (b == 0)
            break;
        out.push_back(static_cast<char>(b));
    }
    return out;
}

void ModeNameTable::store(int index, const std::uint8_t* bytes, std::size_t size)
{
    if (index < 0 || index >= kModeCount)
        return;
    std::array<std::uint8_t, kModeNameBytes> buffer{};
    std::copy_n(bytes, std::min<std::size_t>(size, kModeNameBytes), buffer.begin());
    trim_mode_name(buffer.data(), buffer.size());
    for (int i = 0; i < kModeNameBytes; ++i)
        names_[index][i].store(buffer[i], std::memory_order_relaxed);
}

std::array<std::uint8_t, kModeNameBytes> ModeNameTable::raw(int index) const
{
    std::array<std::uint8_t, kModeNameBytes> out{};
    if (index < 0 || index >= kModeCount)
        return out;
    for (int i = 0; i < kModeNameBytes; ++i)
        out[i] = names_[index][i].load(std::memory_order_relaxed);
    return out;
}

std::string ModeNameTable::name(int index) const
{
    const auto bytes = raw(index);
    std::string s;
    for (auto b : bytes) {
        if (b == 0)
            break;
        s.push_back(static_cast<char>(b));
    }
    return s;
}

void ModeNameTable::set_received(int mode, bool on)
{
    if (mode >= 1 && mode <= kModeCount)
        received_[mode].store(on ? 1 : 0, std::memory_order_release);
}

bool ModeNameTable::received(int mode) const
{
    return mode >= 1 && mode <= kModeCount && received_[mode].load(std::memory_order_acquire) != 0;
}

void ModeNameTable::clear_received()
{
    for (auto& f : received_)
        f.store(0, std::memory_order_relaxed);
}

}  // namespace qrt::link
