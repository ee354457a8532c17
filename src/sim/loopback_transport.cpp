// In-process transport to the simulated amplifier.
#include "sim/loopback_transport.h"

namespace qrt::sim {

namespace {
constexpr std::uint32_t kProbeWaitMs = 500;
constexpr std::uint32_t kProbePauseMs = 100;
}

bool LoopbackTransport::connect(link::TransportContext& link)
{
    {
        std::lock_guard life(lifecycle_mutex_);
        stop_locked();
        {
            std::lock_guard lock(mutex_);
            stop_ = false;
            queue_.clear();
        }
        thread_ = std::thread([this, &link] { deliver_loop(&link); });
        // Answers are queued here and fed to the parser on the delivery thread, never on
        // the sender's thread, which may hold locks of its own.
        amplifier_.set_sink([this](std::vector<std::uint8_t> frame) {
            {
                std::lock_guard lock(mutex_);
                if (stop_)
                    return;
                queue_.push_back(std::move(frame));
            }
            cv_.notify_one();
        });
        alive_.store(true, std::memory_order_release);
    }
    // A close from another thread (link stop) also ends the loop.
    while (link.running() && alive()) {
        if (link.probe(kProbeWaitMs))
            return true;
        link.clock().sleep_ms(kProbePauseMs);
    }
    close();
    return false;
}

bool LoopbackTransport::send(std::span<const std::uint8_t> frame)
{
    if (!alive())
        return false;
    amplifier_.receive(frame);
    return true;
}

void LoopbackTransport::close()
{
    std::lock_guard life(lifecycle_mutex_);
    stop_locked();
}

void LoopbackTransport::stop_locked()
{
    alive_.store(false, std::memory_order_release);
    if (!thread_.joinable())
        return;
    amplifier_.set_sink(nullptr);  // from here on nothing new arrives
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    cv_.notify_all();
    thread_.join();
}

void LoopbackTransport::deliver_loop(link::TransportContext* link)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_)
            return;
        auto frame = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        link->feed(frame.data(), frame.size());
        lock.lock();
    }
}

}  // namespace qrt::sim
