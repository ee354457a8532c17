// The test signals of the six outputs: Start Test, Stop Test and the sweep timers.
#pragma once

#include <QBasicTimer>
#include <QObject>
#include <array>
#include <cstdint>

#include "link/param_table.h"
#include "platform/clock.h"

namespace qrt::gui {

// One output's test setting; the array of six lives for the whole run.
struct TestChannelSetting {
    static constexpr int kWhite = 1;
    static constexpr int kPink = 2;
    static constexpr int kSweep = 3;
    std::int32_t type = 0;  // 1 white noise, 2 pink noise, 3 sweep (0 shows as white noise)
    std::int32_t enabled = 0;
    std::int32_t start = 0;  // sweep start, Hz
    std::int32_t end = 0;    // sweep end, Hz
    std::uint32_t start_tick = 0;
    std::int32_t run_time = 0;  // seconds
};

// Start Test, Stop Test and the sweep timers: writes the test slots of the outputs.
class TestSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int kChannels = 6;
    static constexpr int kSweepPeriodMs = 50;
    static constexpr int kSignalSlot = 34;   // + 2 * channel
    static constexpr int kRunTimeSlot = 35;  // + 2 * channel; 0 stops the signal
    static constexpr std::uint16_t kWhiteNoiseCode = 30001;
    static constexpr std::uint16_t kPinkNoiseCode = 30000;
    static constexpr std::uint32_t kStartPauseMs = 200;

    explicit TestSignals(qrt::link::ParamTable& table, qrt::platform::Clock& clock = qrt::platform::real_clock(),
                         QObject* parent = nullptr);

    std::array<TestChannelSetting, kChannels>& settings() { return settings_; }
    const std::array<TestChannelSetting, kChannels>& settings() const { return settings_; }

    // Starts every enabled channel's signal, then pauses 200 ms so the link can send it.
    void start_test();
    // Zeroes the run time of all six channels and stops every sweep.
    void stop_test();
    // One sweep step of a channel (what its 50 ms timer runs).
    void sweep_step(int channel);
    bool sweeping(int channel) const;

    // Shortest run time (s) of a sweep from start to end at the device's sweep rate.
    static double shortest_sweep_time(double start, double end);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    qrt::link::ParamTable& table_;
    qrt::platform::Clock& clock_;
    std::array<TestChannelSetting, kChannels> settings_{};
    std::array<QBasicTimer, kChannels> timers_;
};

}  // namespace qrt::gui
