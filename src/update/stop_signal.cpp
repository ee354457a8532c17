// An eventfd that every wait of the update thread polls beside its socket.
#include "update/stop_signal.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace qrt::update {

StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void StopSignal::request()
{
    // The flag is set before the eventfd is written, so a waiter woken by the descriptor already
    // sees requested() as true.
    requested_.store(true, std::memory_order_release);
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        // Nothing reads the eventfd, so after one request every later poll finds it readable at
        // once.
        [[maybe_unused]] const auto n = ::write(fd_, &one, sizeof one);  // the count stays non-zero
    }
}

StopSignal::Wait StopSignal::wait_for(int fd, short events, platform::Clock& clock, std::uint32_t ms) const
{
    pollfd one{fd, events, 0};
    // A negative fd yields an empty span, so only the stop descriptor is polled; sleep relies on
    // this.
    return wait_for(std::span<pollfd>(&one, fd >= 0 ? 1 : 0), clock, ms);
}

StopSignal::Wait StopSignal::wait_for(std::span<pollfd> fds, platform::Clock& clock, std::uint32_t ms) const
{
    using namespace std::chrono;
    // The deadline is fixed once in real time, so EINTR retries do not extend the wait; ceil turns
    // a sub-millisecond remainder into 1 ms instead of a zero timeout that would spin.
    const auto deadline = steady_clock::now() + clock.real_duration(ms);
    std::vector<pollfd> all{{fd_, POLLIN, 0}};
    all.insert(all.end(), fds.begin(), fds.end());
    while (!requested()) {
        const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
        const int n = ::poll(all.data(), all.size(), static_cast<int>(left > 0 ? left : 0));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Wait::Timeout;
        // The stop descriptor sits at index 0 and is checked first, so a stop wins over a ready
        // descriptor in the same poll.
        if (all[0].revents)
            return Wait::Stopped;
        if (n > 0) {
            // Errors and hang-ups count as ready: the read or write that follows reports them.
            for (std::size_t i = 0; i < fds.size(); ++i)
                fds[i].revents = all[i + 1].revents;
            return Wait::Ready;
        }
        // A zero result with time still left simply polls again.
        if (left <= 0)
            return Wait::Timeout;
    }
    return Wait::Stopped;
}

bool StopSignal::sleep(platform::Clock& clock, std::uint32_t ms) const
{
    return wait_for(-1, 0, clock, ms) != Wait::Stopped;
}

}  // namespace qrt::update
