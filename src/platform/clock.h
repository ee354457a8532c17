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
    // How long a wait of ms clock milliseconds really lasts (for timed waits on
    // condition variables and sockets).
    virtual std::chrono::microseconds real_duration(std::uint32_t ms) const = 0;
};

// steady_clock based; the default for production.
class RealClock final : public Clock {
public:
    std::uint32_t tick_ms() override;
    void sleep_ms(std::uint32_t ms) override;
    std::chrono::microseconds real_duration(std::uint32_t ms) const override;
};

// Runs `factor` times faster than real time: a test with factor 10 sees a 2 s pause
// in 200 ms. Ticks stay consistent with sleeps and waits.
class FastClock final : public Clock {
public:
    explicit FastClock(unsigned factor) : factor_(factor ? factor : 1) {}
    std::uint32_t tick_ms() override;
    void sleep_ms(std::uint32_t ms) override;
    std::chrono::microseconds real_duration(std::uint32_t ms) const override;

private:
    unsigned factor_;
};

Clock& real_clock();

}  // namespace qrt::platform
