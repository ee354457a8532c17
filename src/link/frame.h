// Frames of the amplifier protocol: 0x80, length, command, payload, CRC-16 high byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qrt::link {

inline constexpr std::uint8_t kFrameStart = 0x80;
inline constexpr std::size_t kFrameOverhead = 5;       // start, length, command, 2 check bytes
inline constexpr std::size_t kMaxShortPayload = 249;   // longer payloads carry length byte 255
inline constexpr std::size_t kFirmwareChunkPayload = 259;

namespace cmd {
inline constexpr std::uint8_t kDeviceInfo = 0;
inline constexpr std::uint8_t kRecall = 1;
inline constexpr std::uint8_t kWrite = 3;
inline constexpr std::uint8_t kModeInfo = 4;
inline constexpr std::uint8_t kRead = 6;
inline constexpr std::uint8_t kStoreName = 16;
inline constexpr std::uint8_t kModesRecall = 32;
inline constexpr std::uint8_t kModesStore = 33;
inline constexpr std::uint8_t kWifiText = 87;
inline constexpr std::uint8_t kTransferRead = 90;
inline constexpr std::uint8_t kTransferWrite = 91;
inline constexpr std::uint8_t kTransferName = 92;
inline constexpr std::uint8_t kSendAll = 240;
inline constexpr std::uint8_t kUpgradeEnd = 252;
inline constexpr std::uint8_t kUpgradeStart = 254;
inline constexpr std::uint8_t kUpgradeChunk = 255;
}  // namespace cmd

// Entries per frame that the write and request builders use.
inline constexpr int kMaxWriteEntries = 24;
inline constexpr int kMaxReadEntries = 25;

// The whole frame, P + 5 bytes.
std::vector<std::uint8_t> build_frame(std::uint8_t command, std::span<const std::uint8_t> payload);

// Entry helpers: slots and values travel high byte first.
void append_read_entry(std::vector<std::uint8_t>& payload, int slot);
void append_write_entry(std::vector<std::uint8_t>& payload, int slot, std::uint16_t value);

// A frame found in a byte stream. Its payload points into the scanner's buffer and is
// valid only during the callback.
struct FrameView {
    std::uint8_t command = 0;
    std::span<const std::uint8_t> payload;
};

}  // namespace qrt::link
