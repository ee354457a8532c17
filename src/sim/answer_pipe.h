// The simulated amplifier's way out: applies the fault switches (loss, corruption,
// silence, latency) to each answer frame and hands what survives to the sink, in order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace qrt::sim {

using Frame = std::vector<std::uint8_t>;
using Sink = std::function<void(Frame frame)>;

struct PipeCounters {
    std::uint64_t delivered = 0;
    std::uint64_t dropped = 0;    // by the loss probability
    std::uint64_t corrupted = 0;
    std::uint64_t silenced = 0;   // swallowed after the device went silent
};

class AnswerPipe {
public:
    explicit AnswerPipe(platform::Clock& clock, std::uint32_t seed = 1);
    ~AnswerPipe();
    AnswerPipe(const AnswerPipe&) = delete;
    AnswerPipe& operator=(const AnswerPipe&) = delete;

    // Once this returns the previous sink is not running and will not be called again.
    void set_sink(Sink sink);

    // Without latency (and nothing still queued) the sink runs on the caller's thread
    // before push returns; otherwise the delivery thread calls it when the frame is due.
    void push(Frame frame);

    void set_latency_ms(std::uint32_t ms);
    void set_drop_probability(double p);
    void set_corrupt_probability(double p);
    // After n more answer frames nothing goes out; n < 0: never silent.
    void set_silent_after(long long n);
    void set_seed(std::uint32_t seed);

    // Waits until every queued frame has been delivered; false on timeout.
    bool wait_idle(std::chrono::milliseconds timeout);
    PipeCounters counters() const;

private:
    struct Delayed {
        std::chrono::steady_clock::time_point due;
        Frame frame;
    };

    // Loss, corruption and silence; false when the frame does not go out.
    bool apply_faults_locked(Frame& frame);
    void deliver(Frame frame);
    void run();

    platform::Clock& clock_;
    mutable std::mutex mutex_;       // queue, switches, random engine, counters
    std::condition_variable cv_;
    std::deque<Delayed> queue_;
    bool in_flight_ = false;
    bool stop_ = false;
    std::uint32_t latency_ms_ = 0;
    double drop_p_ = 0.0;
    double corrupt_p_ = 0.0;
    long long silent_after_ = -1;
    std::mt19937 rng_;
    PipeCounters counters_;

    std::mutex sink_mutex_;          // held while the sink runs
    Sink sink_;
    std::thread thread_;
};

}  // namespace qrt::sim
