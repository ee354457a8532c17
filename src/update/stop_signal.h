// The update thread's stop request, and the waits that end early on it. Waits are
// measured on the program's clock, so tests run the thread's long pauses quickly.
#pragma once

#include <atomic>
#include <cstdint>
#include <poll.h>
#include <span>

#include "platform/clock.h"

namespace qrt::update {

class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // False when the event descriptor could not be made; then nothing can wait.
    bool valid() const { return fd_ >= 0; }
    // Any thread; final.
    void request();
    bool requested() const { return requested_.load(std::memory_order_acquire); }

    enum class Wait { Ready, Timeout, Stopped };
    // Waits up to ms clock milliseconds for fd to become readable (events = POLLIN) or
    // writable (POLLOUT).
    Wait wait_for(int fd, short events, platform::Clock& clock, std::uint32_t ms) const;
    // The same for several descriptors at once; their revents tell which are ready.
    Wait wait_for(std::span<pollfd> fds, platform::Clock& clock, std::uint32_t ms) const;
    // Sleeps ms clock milliseconds; false when stopped first.
    bool sleep(platform::Clock& clock, std::uint32_t ms) const;

private:
    int fd_ = -1;
    std::atomic<bool> requested_{false};
};

}  // namespace qrt::update
