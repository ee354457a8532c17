// The online-update thread: started once with the main window, it asks the update server
// every ten seconds or so until an update is installed, the user declines, the server
// answers with this machine's own identifier, or the program ends.
#pragma once

#include <atomic>
#include <thread>

#include "platform/clock.h"
#include "platform/host.h"
#include "update/stop_signal.h"
#include "update/update_client.h"

namespace qrt::update {

inline constexpr std::uint32_t kStartPause = 50;
inline constexpr std::uint32_t kCheckInterval = 10000;
inline constexpr std::uint32_t kUnresolvedPause = 100;

class UpdateThread {
public:
    // host and clock must outlive the thread. hooks.installed runs on the thread after
    // the swap; the thread ends right after it.
    UpdateThread(UpdateOptions options, platform::Host& host, UpdateHooks hooks = {},
                 platform::Clock& clock = platform::real_clock());
    ~UpdateThread();
    UpdateThread(const UpdateThread&) = delete;
    UpdateThread& operator=(const UpdateThread&) = delete;

    // Starts the thread; later calls do nothing.
    void start();
    // Asks the thread to end without waiting (any thread).
    void request_stop() { stop_.request(); }
    // Asks the thread to end and waits for it: every wait of the thread ends at once, so
    // this returns promptly. A message box the thread has asked for must still be
    // answered: a GUI keeps handling its events while it waits here.
    void stop();

    bool finished() const { return finished_.load(std::memory_order_acquire); }
    bool installed() const { return installed_.load(std::memory_order_acquire); }
    // Rounds started so far (tests wait on it).
    int rounds() const { return rounds_.load(std::memory_order_acquire); }

private:
    void run();

    UpdateOptions options_;
    platform::Host& host_;
    UpdateHooks hooks_;
    platform::Clock& clock_;
    StopSignal stop_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> installed_{false};
    std::atomic<int> rounds_{0};
};

}  // namespace qrt::update
