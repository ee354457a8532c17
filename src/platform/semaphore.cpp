// Capped semaphore on a condition variable.
#include "platform/semaphore.h"

namespace qrt::platform {

void CappedSemaphore::release()
{
    {
        std::lock_guard lock(mutex_);
        // Setting a flag rather than incrementing is what caps the count at 1.
        count_ = true;
    }
    cv_.notify_one();
}

bool CappedSemaphore::wait(Clock& clock, std::uint32_t ms)
{
    std::unique_lock lock(mutex_);
    // The predicate form rechecks count_ after spurious wakeups. The length comes from the clock,
    // so a FastClock shortens real waits.
    if (!cv_.wait_for(lock, clock.real_duration(ms), [this] { return count_; }))
        return false;
    // Taking the permit empties it for the next waiter.
    count_ = false;
    return true;
}

void CappedSemaphore::reset()
{
    std::lock_guard lock(mutex_);
    count_ = false;
}

}  // namespace qrt::platform
