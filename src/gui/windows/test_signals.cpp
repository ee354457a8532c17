// Test signals: what Start Test, Stop Test and the sweep timers write into the test slots.
#include "gui/windows/test_signals.h"

#include <QTimerEvent>
#include <algorithm>
#include <cmath>

#include "dsp/encodings.h"

namespace qrt::gui {

namespace {
constexpr int kWhite = TestChannelSetting::kWhite;
constexpr int kSweep = TestChannelSetting::kSweep;
}  // namespace

TestSignals::TestSignals(qrt::link::ParamTable& table, qrt::platform::Clock& clock, QObject* parent)
    : QObject(parent), table_(table), clock_(clock)
{
}

// Channel i uses slot 34 + 2i for its signal and 35 + 2i for its run time; channel 2, for example,
// uses 38 and 39. A sweep writes its run time before its start frequency, while noise writes the
// signal code first.
void TestSignals::start_test()
{
    for (int i = 0; i < kChannels; ++i) {
        TestChannelSetting& s = settings_[i];
        // Disabled channels are left untouched, not stopped.
        if (s.enabled <= 0)
            continue;
        const auto run_time = static_cast<std::uint16_t>(s.run_time);
        if (s.type == kSweep) {
            table_.write_value(kRunTimeSlot + 2 * i, run_time);
            table_.write_value(kSignalSlot + 2 * i, qrt::dsp::encode_band_frequency(s.start));
            // The sweep's elapsed time in sweep_step is measured from this tick.
            s.start_tick = clock_.tick_ms();
            timers_[i].start(kSweepPeriodMs, this);
        } else {
            table_.write_value(kSignalSlot + 2 * i, s.type == kWhite ? kWhiteNoiseCode : kPinkNoiseCode);
            table_.write_value(kRunTimeSlot + 2 * i, run_time);
        }
    }
    // Blocks the calling thread for the whole pause.
    clock_.sleep_ms(kStartPauseMs);
}

void TestSignals::stop_test()
{
    for (int i = 0; i < kChannels; ++i) {
        // All six channels are zeroed, whether enabled or not.
        table_.write_value(kRunTimeSlot + 2 * i, 0);
        timers_[i].stop();
    }
}

bool TestSignals::sweeping(int channel) const
{
    return channel >= 0 && channel < kChannels && timers_[channel].isActive();
}

void TestSignals::sweep_step(int i)
{
    if (!sweeping(i))
        return;
    const TestChannelSetting& s = settings_[i];
    // A channel disabled mid-sweep stops its timer here, but its run time slot is not zeroed.
    if (s.enabled <= 0) {
        timers_[i].stop();
        return;
    }
    const std::uint32_t elapsed = clock_.tick_ms() - s.start_tick;  // wrap-around safe
    const double duration = static_cast<double>(s.run_time) * 1000.0;
    double f = s.start;
    // Without these checks a zero run time or frequency would divide by zero or take a log of
    // zero; the frequency then stays at start.
    if (duration > 0 && s.start > 0 && s.end > 0)
        f = s.start * std::pow(10.0, std::log10(static_cast<double>(s.end) / s.start) * elapsed / duration);
    // Past the run time the timer stops and the run time slot is zeroed, yet this step's frequency
    // is still written below.
    if (elapsed > duration) {
        timers_[i].stop();
        table_.write_value(kRunTimeSlot + 2 * i, 0);
    }
    table_.write_value(kSignalSlot + 2 * i, qrt::dsp::encode_band_frequency(f));
}

double TestSignals::shortest_sweep_time(double start, double end)
{
    // 139 s span the whole band of 20 Hz to 20.6 kHz (a ratio of 1030). The ratio is
    // taken first so that the whole band gives exactly 139.
    return 139.0 * (std::log10(end / start) / std::log10(1030.0));
}

// Routes the event to the channel whose timer id matches; unknown timers go to QObject.
void TestSignals::timerEvent(QTimerEvent* event)
{
    for (int i = 0; i < kChannels; ++i)
        if (event->timerId() == timers_[i].timerId()) {
            sweep_step(i);
            return;
        }
    QObject::timerEvent(event);
}

}  // namespace qrt::gui
