#include "platform/clock.h"

#include <thread>

namespace qrt::platform {

std::uint32_t RealClock::tick_ms()
{
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<std::uint32_t>(ms);  // wraps like a 32-bit tick count
}

void RealClock::sleep_ms(std::uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Clock& real_clock()
{
    static RealClock clock;
    return clock;
}

}  // namespace qrt::platform
