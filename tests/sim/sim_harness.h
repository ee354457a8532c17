// A PC side for the simulator tests: the real frame parser and device state, fed with
// every answer the simulated amplifier sends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/answers.h"
#include "link/device_state.h"
#include "link/frame.h"
#include "sim/simulated_amplifier.h"

namespace qrt::sim::test {

using Bytes = std::vector<std::uint8_t>;

struct Answer {
    int command;
    Bytes payload;
};

// Records what the parser saw; safe to read while answers arrive on another thread.
class PcSide : public link::LinkSignals {
public:
    PcSide() : state(std::make_unique<link::DeviceState>())
    {
        state->initialise();
        parser = std::make_unique<link::FrameParser>(*state, this);
    }

    void on_good_frame() override
    {
        std::lock_guard lock(mutex_);
        ++good_;
        cv_.notify_all();
    }
    void on_wifi_reply(std::span<const std::uint8_t> text) override
    {
        std::lock_guard lock(mutex_);
        wifi_.assign(text.begin(), text.end());
    }

    void feed(const Bytes& frame) { parser->feed(frame.data(), frame.size()); }
    int good_frames() const
    {
        std::lock_guard lock(mutex_);
        return good_;
    }
    std::string wifi_text() const
    {
        std::lock_guard lock(mutex_);
        return wifi_;
    }
    bool wait_good(int count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, timeout, [&] { return good_ >= count; });
    }

    std::unique_ptr<link::DeviceState> state;
    std::unique_ptr<link::FrameParser> parser;

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    int good_ = 0;
    std::string wifi_;
};

// The simulator wired straight to a PC side; answers are also kept raw.
class Bench {
public:
    explicit Bench(std::uint32_t seed = 1) : sim(seed)
    {
        sim.set_sink([this](Bytes frame) {
            {
                std::lock_guard lock(mutex_);
                raw_.push_back(frame);
            }
            pc.feed(frame);
        });
    }
    ~Bench() { sim.set_sink(nullptr); }

    void send(std::uint8_t command, const Bytes& payload = {0}) { sim.receive(link::build_frame(command, payload)); }

    // Frames the simulator sent, parsed back into command and payload.
    std::vector<Answer> answers() const
    {
        std::lock_guard lock(mutex_);
        std::vector<Answer> out;
        for (const auto& f : raw_)
            if (f.size() >= 5)
                out.push_back({f[2], Bytes(f.begin() + 3, f.end() - 2)});
        return out;
    }
    std::vector<Bytes> raw() const
    {
        std::lock_guard lock(mutex_);
        return raw_;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        raw_.clear();
    }

    PcSide pc;

private:
    mutable std::mutex mutex_;
    std::vector<Bytes> raw_;

public:
    SimulatedAmplifier sim;  // last: it stops delivering before the rest goes
};

inline Bytes write_entries(std::initializer_list<std::pair<int, int>> entries)
{
    Bytes p;
    for (auto [slot, value] : entries)
        link::append_write_entry(p, slot, static_cast<std::uint16_t>(value));
    return p;
}

inline Bytes read_entries(std::initializer_list<int> slots)
{
    Bytes p;
    for (int s : slots)
        link::append_read_entry(p, s);
    return p;
}

}  // namespace qrt::sim::test
