// Scanning a byte stream for frames with a valid check value.
#include "link/frame_scanner.h"

#include <algorithm>

#include "platform/crc16.h"

namespace qrt::link {

namespace {
constexpr std::size_t kMinBuffered = 6;  // nothing shorter holds a frame with a payload
}

FrameScanner::FrameScanner(Handler handler, bool long_chunks)
    : handler_(std::move(handler)), long_chunks_(long_chunks)
{
}

void FrameScanner::feed(const std::uint8_t* bytes, std::size_t count)
{
    std::lock_guard lock(mutex_);
    buffer_.insert(buffer_.end(), bytes, bytes + count);
    scan_locked();
}

void FrameScanner::clear()
{
    std::lock_guard lock(mutex_);
    buffer_.clear();
}

std::size_t FrameScanner::buffered() const
{
    std::lock_guard lock(mutex_);
    return buffer_.size();
}

std::size_t FrameScanner::frame_size_at(std::size_t i) const
{
    if (i + 2 >= buffer_.size())
        return 0;
    const std::size_t length = buffer_[i + 1];
    if (long_chunks_ && length == 255 && buffer_[i + 2] == cmd::kUpgradeChunk)
        return kFirmwareChunkPayload + kFrameOverhead;
    return length + 2;
}

void FrameScanner::scan_locked()
{
    if (buffer_.size() < kMinBuffered)
        return;
    const std::size_t size = buffer_.size();
    std::size_t keep_from = size;  // first byte that may still begin a frame
    std::size_t i = 0;
    while (i < size) {
        if (buffer_[i] != kFrameStart) {
            ++i;
            continue;
        }
        if (i + 1 < size && buffer_[i + 1] <= 3) {  // a length of 3 or less never frames anything
            ++i;
            continue;
        }
        const std::size_t total = frame_size_at(i);
        if (total == 0 || i + total > size) {
            // Not all here yet: this and everything after it must wait for more bytes.
            keep_from = std::min(keep_from, i);
            ++i;
            continue;
        }
        const std::size_t body = total - 2;
        const auto check = static_cast<std::uint16_t>(buffer_[i + body] << 8 | buffer_[i + body + 1]);
        if (platform::crc16(&buffer_[i], body) != check) {
            ++i;
            continue;
        }
        handler_(FrameView{buffer_[i + 2], std::span<const std::uint8_t>(&buffer_[i + 3], body - 3)});
        // A good frame's bytes cannot begin another frame, and an incomplete candidate
        // before it was a false start: everything up to its end goes.
        i += total;
        keep_from = size;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(keep_from));
}

}  // namespace qrt::link
