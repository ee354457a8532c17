// The answer semaphore: a counting semaphore that never counts above 1, with waits
// measured on the link's clock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"

namespace qrt::platform {

class CappedSemaphore {
public:
    // Count := 1 (a release while already 1 changes nothing).
    void release();
    // Waits up to ms clock milliseconds; true when a release was taken.
    bool wait(Clock& clock, std::uint32_t ms);
    // Drops a stale permit.
    void reset();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool count_ = false;
};

}  // namespace qrt::platform
