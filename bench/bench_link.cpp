// The link against a prompt simulated amplifier: connect to ready, full read-back, the
// frames and bytes a read-back takes, slot-write-to-acknowledgement latency, and the CPU
// an idle link uses. Fixed sleeps of the protocol set the floor of the first two:
//   ready (refresh done): 500 start + 20 + 1000 controller check (10 x 100)
//                         + 100 + 750 read-back + 1  = 2371 ms
//   (the connect probe already reads slot 0, so the handshake loop does not run)
//   read-back:            500 bulk wait + 8 x 30 between repair passes + 10 = 750 ms
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "link/link_engine.h"
#include "link/serial_transport.h"
#include "sim/loopback_transport.h"
#include "sim/pty_server.h"
#include "sim/simulated_amplifier.h"
#include "text/shared_rows.h"
#include "text/text_row.h"

namespace {

using namespace qrt;
using Clock = std::chrono::steady_clock;

// Notes when the read-back's progress opens and closes and when the refresh is done.
class TimingHost final : public platform::Host {
public:
    void post(unsigned, std::intptr_t w, std::intptr_t) override
    {
        if (w == link::linkmsg::kRefreshDone)
            mark(refresh_done);
    }
    void send(unsigned, std::intptr_t, std::intptr_t) override {}
    platform::Answer message_box(const std::string&, const std::string&, platform::Buttons) override
    {
        return platform::Answer::Ok;
    }
    void progress_show(const std::string& title, double) override
    {
        if (title == text::tr(text::kReadDeviceDataProgress)) {
            mark(readback_start);
            reading = true;
        }
    }
    void progress_set(double) override {}
    void progress_title(const std::string&) override {}
    void progress_hide() override
    {
        if (reading.exchange(false))
            mark(readback_end);
    }
    bool progress_visible() const override { return false; }

    std::atomic<bool> reading{false};
    std::atomic<Clock::rep> readback_start{0}, readback_end{0}, refresh_done{0};

private:
    static void mark(std::atomic<Clock::rep>& t) { t.store(Clock::now().time_since_epoch().count()); }
};

double ms_between(Clock::rep a, Clock::rep b)
{
    return std::chrono::duration<double, std::milli>(Clock::duration(b - a)).count();
}

struct Rig {
    sim::SimulatedAmplifier amp;
    std::unique_ptr<sim::PtyServer> pty;
    std::unique_ptr<link::DeviceState> state = std::make_unique<link::DeviceState>();
    TimingHost host;
    std::unique_ptr<link::LinkEngine> engine;

    explicit Rig(bool over_pty)
    {
        engine = std::make_unique<link::LinkEngine>(*state, host);
        if (over_pty) {
            pty = std::make_unique<sim::PtyServer>(amp);
            std::string error;
            pty->start(&error);
            link::SerialOptions o;
            o.port = pty->path();
            engine->set_transport(std::make_unique<link::SerialTransport>(o));
        } else {
            engine->set_transport(std::make_unique<sim::LoopbackTransport>(amp));
        }
    }
    ~Rig() { engine->stop(); }
    void wait_ready()
    {
        while (!engine->in_idle_loop())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

void connect_and_read(benchmark::State& state, bool over_pty)
{
    double ready = 0, readback = 0, frames = 0, bytes = 0;
    for (auto _ : state) {
        Rig rig(over_pty);
        const auto t0 = Clock::now().time_since_epoch().count();
        rig.engine->start();
        rig.wait_ready();
        ready += ms_between(t0, rig.host.refresh_done.load());
        readback += ms_between(rig.host.readback_start.load(), rig.host.readback_end.load());
        state.SetIterationTime(ms_between(t0, rig.host.refresh_done.load()) / 1000.0);
        // Everything sent up to ready: handshake, controller check, read-back, names.
        frames += static_cast<double>(rig.engine->frames_sent());
        bytes += static_cast<double>(rig.engine->bytes_sent());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ready_ms"] = ready / n;
    state.counters["ready_floor_ms"] = 2371;
    state.counters["readback_ms"] = readback / n;
    state.counters["readback_floor_ms"] = 750;
    state.counters["frames_to_ready"] = frames / n;
    state.counters["bytes_to_ready"] = bytes / n;
}

void BM_ConnectAndReadBack_Loopback(benchmark::State& state) { connect_and_read(state, false); }
void BM_ConnectAndReadBack_Pty(benchmark::State& state) { connect_and_read(state, true); }
BENCHMARK(BM_ConnectAndReadBack_Loopback)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectAndReadBack_Pty)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// One slot written by a window until the device's echo clears its pending mark.
void BM_WriteToAcknowledgement(benchmark::State& state)
{
    Rig rig(false);
    rig.engine->start();
    rig.wait_ready();
    std::uint16_t v = 1;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        rig.state->table.write_value(700, v++);
        while (rig.state->table[700].pending.load() > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}
BENCHMARK(BM_WriteToAcknowledgement)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// Process CPU time (link worker, receive thread and the in-process simulator together)
// over three seconds of an idle connected link.
void BM_IdleLinkCpu(benchmark::State& state)
{
    Rig rig(false);
    rig.engine->start();
    rig.wait_ready();
    auto cpu_seconds = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    double percent = 0;
    for (auto _ : state) {
        const double c0 = cpu_seconds();
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        percent += (cpu_seconds() - c0) / wall * 100.0;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent_of_a_core"] = percent / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleLinkCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
