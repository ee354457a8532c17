// The receive accumulator: bytes from a transport go in, good frames come out.
//
// Chunks may split or join frames and carry garbage. The buffer keeps only what could
// still begin a frame, so a stream without a single good frame cannot make it grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "link/frame.h"

namespace qrt::link {

class FrameScanner {
public:
    using Handler = std::function<void(const FrameView&)>;

    // long_chunks: also accept the firmware chunk (command 255, length byte 255, 259
    // payload bytes). Only the amplifier's side receives those.
    explicit FrameScanner(Handler handler, bool long_chunks = false);

    // Appends and dispatches every good frame, in order, on the caller's thread.
    void feed(const std::uint8_t* bytes, std::size_t count);
    void clear();
    std::size_t buffered() const;

private:
    void scan_locked();
    // Bytes a frame starting at i occupies, or 0 when its length byte is not here yet.
    std::size_t frame_size_at(std::size_t i) const;

    Handler handler_;
    bool long_chunks_;
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace qrt::link
