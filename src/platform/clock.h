// The one clock of the link: every sleep, wait and tick read goes through it so that
// tests can run timing rules (silence thresholds, handshake pauses) without slow suites.
#pragma once

#include <chrono>
#include <cstdint>

namespace qrt::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Millisecond tick that wraps at 32 bits; compare with unsigned subtraction.
    virtual std::uint32_t tick_ms() = 0;
    virtual void sleep_ms(std::uint32_t ms) = 0;
};

// steady_clock based; the default for production.
class RealClock final : public Clock {
public:
    std::uint32_t tick_ms() override;
    void sleep_ms(std::uint32_t ms) override;
};

Clock& real_clock();

}  // namespace qrt::platform
