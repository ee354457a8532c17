// A transport that connects the PC side to a SimulatedAmplifier in the same process,
// with a receive thread of its own as a real port has.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/transport.h"
#include "sim/simulated_amplifier.h"

namespace qrt::sim {

class LoopbackTransport final : public link::Transport {
public:
    // kind: the timing profile the link uses, as if the amplifier sat behind that transport.
    explicit LoopbackTransport(SimulatedAmplifier& amplifier, link::TransportKind kind = link::TransportKind::Serial)
        : amplifier_(amplifier), kind_(kind)
    {
    }
    ~LoopbackTransport() override { close(); }
    LoopbackTransport(const LoopbackTransport&) = delete;
    LoopbackTransport& operator=(const LoopbackTransport&) = delete;

    link::TransportKind kind() const override { return kind_; }
    // Starts delivery, then probes every 100 ms until the amplifier answers or the run
    // flag drops (then the transport is closed again and false returned). The link must
    // outlive the connection: close() before it goes.
    bool connect(link::TransportContext& link) override;
    bool send(std::span<const std::uint8_t> frame) override;
    bool alive() const override { return alive_.load(std::memory_order_acquire); }
    // Stops delivery; answers still queued are dropped. Safe to call repeatedly.
    void close() override;
    std::string describe() const override { return "loopback"; }

private:
    void deliver_loop(link::TransportContext* link);
    void stop_locked();

    SimulatedAmplifier& amplifier_;
    const link::TransportKind kind_;
    std::atomic<bool> alive_{false};
    std::mutex mutex_;                    // queue and stop flag
    std::condition_variable cv_;
    std::deque<std::vector<std::uint8_t>> queue_;
    bool stop_ = false;
    std::mutex lifecycle_mutex_;          // connect and close may run on different threads
    std::thread thread_;
};

}  // namespace qrt::sim
