// Building and scanning update frames.
#include "update/update_protocol.h"

#include <algorithm>

#include "platform/crc16.h"

namespace qrt::update {

namespace {

// Magic (2 bytes), length (2) and command (1), so a payload always starts at frame byte 5; with
// the 2-byte check value this makes up kFrameOverhead.
constexpr std::size_t kHeader = 5;  // magic, length, command
// 5 header bytes, a 15-byte payload (a zero byte, the 4-byte version, the 2 marks, the 8-byte
// machine) and 2 check bytes.
constexpr std::size_t kQuerySize = 22;
// Header 5, offer flag 1 and version 4 end at byte 10; two zero bytes pad the machine identifier
// to 12, and the token follows it at 12 + 8 = 20.
constexpr std::size_t kAnswerMachineAt = 12;
constexpr std::size_t kAnswerTokenAt = 20;
// The 5-byte size follows the header and one zero payload byte.
constexpr std::size_t kSizeAt = 6;
constexpr std::uint8_t kQueryMarks[2] = {0x02, 0x9D};  // fixed bytes after the version
// First payload byte of a completion report; parsing refuses any other value there.
constexpr std::uint8_t kReportKind = 0x04;

// Writes the low `bytes` bytes of value, most significant first; higher bits are dropped, e.g.
// 0x012345 with 2 bytes gives 0x23, 0x45.
void put_be(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// No bounds check: callers make sure bytes[at .. at+count-1] exists. For example {0x00, 0x1A} read
// from 0 with count 2 gives 26.
std::uint64_t get_be(std::span<const std::uint8_t> bytes, std::size_t at, int count)
{
    std::uint64_t v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 8) | bytes[at + static_cast<std::size_t>(i)];
    return v;
}

// The payload of a frame: bytes 5 up to the check value.
std::span<const std::uint8_t> payload_of(const FrameView& frame)
{
    // frame.bytes.size() - 7 bytes, i.e. header and check value left out; the frame must be at
    // least 7 bytes, which scan_frames ensures.
    return frame.bytes.subspan(kHeader, frame.bytes.size() - kFrameOverhead);
}

}  // namespace

// The high 16 bits are the major number and the low 16 the minor, e.g. 0x00030002 gives "3.2".
std::string version_text(std::uint32_t file_version)
{
    return std::to_string(file_version >> 16) + "." + std::to_string(file_version & 0xFFFF);
}

Bytes build_frame(std::uint8_t command, std::span<const std::uint8_t> payload)
{
    Bytes out{kMagic[0], kMagic[1]};
    // The length counts the whole frame, header and check included, so an empty payload gives 7.
    put_be(out, payload.size() + kFrameOverhead, 2);
    out.push_back(command);
    out.insert(out.end(), payload.begin(), payload.end());
    // The CRC covers every byte before it, magic and length included.
    put_be(out, platform::crc16(out.data(), out.size()), 2);
    return out;
}

std::vector<FrameView> scan_frames(std::span<const std::uint8_t> bytes)
{
    std::vector<FrameView> frames;
    std::size_t i = 0;
    // Seven bytes from i are needed to read a header and a check value at all.
    while (i + kFrameOverhead <= bytes.size()) {
        const std::size_t length = get_be(bytes, i + 2, 2);
        // length >= 7 keeps length - 2 and the subspan in range, and length <= what is left keeps
        // the frame inside the received bytes.
        const bool framed = bytes[i] == kMagic[0] && bytes[i + 1] == kMagic[1] && length >= kFrameOverhead
                            && length <= bytes.size() - i;
        // A good frame is skipped whole; anything else advances one byte, so leading garbage or a
        // corrupted frame is stepped over until the next valid start.
        if (framed && platform::crc16(bytes.data() + i, length - 2) == get_be(bytes, i + length - 2, 2)) {
            frames.push_back({bytes[i + 4], bytes.subspan(i, length)});
            i += length;
        } else {
            ++i;
        }
    }
    return frames;
}

Bytes build_query(std::uint32_t version, const MachineId& machine)
{
    Bytes payload{0x00};
    put_be(payload, version, 4);
    payload.insert(payload.end(), std::begin(kQueryMarks), std::end(kQueryMarks));
    payload.insert(payload.end(), machine.begin(), machine.end());
    return build_frame(update_cmd::kQuery, payload);
}

std::optional<Query> parse_query(const FrameView& frame)
{
    // The exact size keeps the reads at bytes 6..9 and 12..19 in range.
    if (frame.command != update_cmd::kQuery || frame.bytes.size() != kQuerySize)
        return std::nullopt;
    Query q;
    q.version = static_cast<std::uint32_t>(get_be(frame.bytes, 6, 4));
    std::copy_n(frame.bytes.begin() + 12, q.machine.size(), q.machine.begin());
    return q;
}

Bytes build_answer(const Answer& answer)
{
    Bytes payload{static_cast<std::uint8_t>(answer.available ? 1 : 0)};
    put_be(payload, answer.offered_version, 4);
    // Pads the payload to 7 bytes so the machine lands at frame byte 12; bytes 10 and 11 stay
    // zero.
    payload.resize(kAnswerMachineAt - kHeader, 0);
    payload.insert(payload.end(), answer.machine.begin(), answer.machine.end());
    payload.insert(payload.end(), answer.token.begin(), answer.token.end());
    return build_frame(update_cmd::kAnswer, payload);
}

std::optional<Answer> parse_answer(const FrameView& frame)
{
    // 22 bytes at least: token start plus check value, so an empty token is accepted.
    if (frame.command != update_cmd::kAnswer || frame.bytes.size() < kAnswerTokenAt + 2)
        return std::nullopt;
    Answer a;
    a.available = frame.bytes[5] == 1;
    a.offered_version = static_cast<std::uint32_t>(get_be(frame.bytes, 6, 4));
    std::copy_n(frame.bytes.begin() + kAnswerMachineAt, a.machine.size(), a.machine.begin());
    // The token runs from byte 20 up to, but not including, the 2 check bytes.
    a.token.assign(frame.bytes.begin() + kAnswerTokenAt, frame.bytes.end() - 2);
    return a;
}

AnswerScan scan_answers(std::span<const std::uint8_t> bytes, const MachineId& own_machine)
{
    for (const FrameView& frame : scan_frames(bytes)) {
        auto answer = parse_answer(frame);
        if (!answer)
            continue;
        // Checked before the offer flag, so an answer naming our machine ends the scan even when
        // it offers; the frames' order in bytes decides which answer wins.
        if (answer->machine == own_machine)
            return {AnswerScan::Kind::OwnMachine, std::move(*answer)};
        if (answer->available)
            return {AnswerScan::Kind::Offer, std::move(*answer)};
    }
    // Kind::Nothing when no frame parses as an answer or none of them offers.
    return {};
}

Bytes build_download_request(std::span<const std::uint8_t> token)
{
    Bytes payload{0x00};
    payload.insert(payload.end(), token.begin(), token.end());
    return build_frame(update_cmd::kDownloadRequest, payload);
}

std::optional<Bytes> parse_download_request(const FrameView& frame)
{
    // At least 8 bytes, so the payload has its leading byte; the token after it may be empty.
    if (frame.command != update_cmd::kDownloadRequest || frame.bytes.size() < kFrameOverhead + 1)
        return std::nullopt;
    const auto payload = payload_of(frame);
    // The first payload byte is dropped whatever its value.
    return Bytes(payload.begin() + 1, payload.end());
}

Bytes build_download_size(std::uint64_t size)
{
    Bytes payload{0x00};
    // Sizes above 40 bits are sent as kMaxSize40, since only 5 bytes carry them.
    put_be(payload, std::min(size, kMaxSize40), 5);
    return build_frame(update_cmd::kDownloadSize, payload);
}

std::optional<DownloadSize> find_download_size(std::span<const std::uint8_t> bytes)
{
    for (const FrameView& frame : scan_frames(bytes)) {
        // 13 bytes are needed: size at 6..10 and the check at 11..12; other frames and short size
        // frames are passed over.
        if (frame.command != update_cmd::kDownloadSize || frame.bytes.size() < kSizeAt + 5 + 2)
            continue;
        // frame.bytes is a subspan of bytes, so the pointer difference is the offset just past the
        // frame; a 13-byte size frame after 3 stray bytes ends at 16.
        const auto end = static_cast<std::size_t>(frame.bytes.data() + frame.bytes.size() - bytes.data());
        return DownloadSize{get_be(frame.bytes, kSizeAt, 5), end};
    }
    return std::nullopt;
}

Bytes build_completion_report(const CompletionReport& report)
{
    const std::size_t name_length = std::min<std::size_t>(report.program_name.size(), 255);
    // Payload: kind, 5-byte count, 1-byte name length, the name, then a zero byte.
    Bytes payload{kReportKind};
    put_be(payload, std::min(report.byte_count, kMaxSize40), 5);
    payload.push_back(static_cast<std::uint8_t>(name_length));
    payload.insert(payload.end(), report.program_name.begin(),
                   report.program_name.begin() + static_cast<std::ptrdiff_t>(name_length));
    payload.push_back(0x00);
    return build_frame(update_cmd::kCompletionReport, payload);
}

std::optional<CompletionReport> parse_completion_report(const FrameView& frame)
{
    if (frame.command != update_cmd::kCompletionReport)
        return std::nullopt;
    const auto payload = payload_of(frame);
    // payload[6] is the name length, so 7 + length bytes must be present; the trailing zero byte
    // is not required.
    if (payload.size() < 7 || payload[0] != kReportKind || payload.size() < std::size_t{7} + payload[6])
        return std::nullopt;
    CompletionReport r;
    r.byte_count = get_be(payload, 1, 5);
    r.program_name.assign(payload.begin() + 7, payload.begin() + 7 + payload[6]);
    return r;
}

}  // namespace qrt::update
