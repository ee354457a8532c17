// Mode name storage with the trailing-byte trimming the device's names need.
#include "link/mode_names.h"

#include <algorithm>

namespace qrt::link {

void trim_mode_name(std::uint8_t* bytes, std::size_t size)
{
    for (std::size_t i = size; i > 0; --i) {
        if (is_name_printable(bytes[i - 1]))
            break;
        bytes[i - 1] = 0;
    }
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
