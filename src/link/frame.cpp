// Frame building.
#include "link/frame.h"

#include "platform/crc16.h"

namespace qrt::link {

std::vector<std::uint8_t> build_frame(std::uint8_t command, std::span<const std::uint8_t> payload)
{
    const std::size_t p = payload.size();
    std::vector<std::uint8_t> frame(p + kFrameOverhead);
    frame[0] = kFrameStart;
    // The length byte is payload + 3, and the frame is length + 2 bytes. For example, a 2-byte
    // payload gives length 5 and a 7-byte frame. Payloads over 249 bytes carry 255 instead.
    frame[1] = p > kMaxShortPayload ? 255 : static_cast<std::uint8_t>(p + 3);
    frame[2] = command;
    std::copy(payload.begin(), payload.end(), frame.begin() + 3);
    // The CRC covers the start byte through the last payload byte and is stored high byte first.
    const std::uint16_t crc = platform::crc16(frame.data(), p + 3);
    frame[p + 3] = static_cast<std::uint8_t>(crc >> 8);
    frame[p + 4] = static_cast<std::uint8_t>(crc & 0xFF);
    return frame;
}

void append_read_entry(std::vector<std::uint8_t>& payload, int slot)
{
    // A slot travels as 16 bits, high byte first, so 1500 becomes 0x05 0xDC.
    payload.push_back(static_cast<std::uint8_t>((slot >> 8) & 0xFF));
    payload.push_back(static_cast<std::uint8_t>(slot & 0xFF));
}

void append_write_entry(std::vector<std::uint8_t>& payload, int slot, std::uint16_t value)
{
    // A write entry is 4 bytes: the slot, then the value, each high byte first.
    append_read_entry(payload, slot);
    payload.push_back(static_cast<std::uint8_t>(value >> 8));
    payload.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace qrt::link
