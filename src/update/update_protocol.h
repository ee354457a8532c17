// The update server's wire format: framed messages (two magic bytes, length, command,
// payload, CRC-16 high byte first) for the UDP query and answer and the TCP download.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qrt::update {

using Bytes = std::vector<std::uint8_t>;

// "QU": QRT update. Chosen to differ from the device frames' 0x80 start byte.
inline constexpr std::uint8_t kMagic[2] = {0x51, 0x55};
inline constexpr std::uint16_t kDefaultPort = 24502;
// Every receive reads at most this many bytes, datagram or stream.
inline constexpr std::size_t kReceiveChunk = 1400;
// header (magic, length, command) and check value around the payload
inline constexpr std::size_t kFrameOverhead = 7;

namespace update_cmd {
inline constexpr std::uint8_t kQuery = 0;              // client -> server, UDP
inline constexpr std::uint8_t kAnswer = 1;             // server -> client, UDP
inline constexpr std::uint8_t kCompletionReport = 35;  // client -> server, TCP
inline constexpr std::uint8_t kDownloadRequest = 38;   // client -> server, TCP
inline constexpr std::uint8_t kDownloadSize = 39;      // server -> client, TCP
}  // namespace update_cmd

// Processor signature and feature flags, each least significant byte first.
using MachineId = std::array<std::uint8_t, 8>;

// major * 65536 + minor: the version as the query carries it.
constexpr std::uint32_t file_version(std::uint32_t major, std::uint32_t minor)
{
    return (major << 16) | (minor & 0xFFFF);
}

// "MAJOR.MINOR" of a file version.
std::string version_text(std::uint32_t file_version);

// One whole frame around payload.
Bytes build_frame(std::uint8_t command, std::span<const std::uint8_t> payload);

// A frame found in received bytes: all of it, check value included.
struct FrameView {
    std::uint8_t command = 0;
    std::span<const std::uint8_t> bytes;
};

// Every well-formed frame in bytes, in order: the magic, a length that fits in what was
// received, a correct check value. Bytes that do not start such a frame are skipped.
std::vector<FrameView> scan_frames(std::span<const std::uint8_t> bytes);

// --- UDP ---

// The 22-byte query.
Bytes build_query(std::uint32_t version, const MachineId& machine);
struct Query {
    std::uint32_t version = 0;
    MachineId machine{};
};
std::optional<Query> parse_query(const FrameView& frame);

// byte 5 the offer flag, bytes 6..9 the offered version (ours: informative only),
// bytes 12..19 a machine identifier, then the token up to the check value.
struct Answer {
    bool available = false;
    std::uint32_t offered_version = 0;
    MachineId machine{};
    Bytes token;
};
Bytes build_answer(const Answer& answer);
std::optional<Answer> parse_answer(const FrameView& frame);

// What a client makes of the received datagram bytes: the first answer frame that names
// its own machine ends its checking; answers without an offer are passed over.
struct AnswerScan {
    enum class Kind { Nothing, OwnMachine, Offer } kind = Kind::Nothing;
    Answer answer;
};
AnswerScan scan_answers(std::span<const std::uint8_t> bytes, const MachineId& own_machine);

// --- TCP ---

Bytes build_download_request(std::span<const std::uint8_t> token);
// The token of a download request.
std::optional<Bytes> parse_download_request(const FrameView& frame);

// 40-bit size in bytes 6..10, high byte first.
inline constexpr std::uint64_t kMaxSize40 = (std::uint64_t{1} << 40) - 1;
Bytes build_download_size(std::uint64_t size);
// The first download-size frame in bytes: the size, and where the frame ends (the file's
// first bytes may follow it in the same receive).
struct DownloadSize {
    std::uint64_t size = 0;
    std::size_t frame_end = 0;
};
std::optional<DownloadSize> find_download_size(std::span<const std::uint8_t> bytes);

struct CompletionReport {
    std::uint64_t byte_count = 0;
    std::string program_name;
};
// Names longer than 255 bytes are cut to 255: the length travels in one byte.
Bytes build_completion_report(const CompletionReport& report);
std::optional<CompletionReport> parse_completion_report(const FrameView& frame);

}  // namespace qrt::update
