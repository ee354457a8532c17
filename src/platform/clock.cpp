// Real and accelerated clocks.
#include "platform/clock.h"

#include <thread>

namespace qrt::platform {

namespace {
std::int64_t now_us()
{
    using namespace std::chrono;
    // steady_clock never jumps with wall-clock changes, so tick differences stay meaningful.
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

std::uint32_t RealClock::tick_ms()
{
    // For example, 5,000,000,123 µs gives tick 5,000,000; the tick returns to 0 every 2^32 ms,
    // about 49.7 days.
    return static_cast<std::uint32_t>(now_us() / 1000);  // wraps like a 32-bit tick count
}

void RealClock::sleep_ms(std::uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::chrono::microseconds RealClock::real_duration(std::uint32_t ms) const
{
    return std::chrono::milliseconds(ms);
}

std::uint32_t FastClock::tick_ms()
{
    // The multiply comes before the divide so sub-millisecond precision is kept: with factor 10,
    // 1.5 s of real time reads as 15,000 ticks.
    return static_cast<std::uint32_t>(now_us() * factor_ / 1000);
}

void FastClock::sleep_ms(std::uint32_t ms)
{
    std::this_thread::sleep_for(real_duration(ms));
}

std::chrono::microseconds FastClock::real_duration(std::uint32_t ms) const
{
    // With factor 10, a 2000 ms wait lasts 200,000 µs of real time, which matches tick_ms.
    return std::chrono::microseconds(std::int64_t{ms} * 1000 / factor_);
}

Clock& real_clock()
{
    // A function-local static is built once, on first use, even with concurrent callers.
    static RealClock clock;
    return clock;
}

}  // namespace qrt::platform
