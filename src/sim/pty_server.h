// Serves the simulated amplifier on a pseudo-terminal, so that the PC's serial
// transport can open it like a real port (path() is the device to open).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "sim/fd_util.h"
#include "sim/simulated_amplifier.h"

namespace qrt::sim {

class PtyServer {
public:
    explicit PtyServer(SimulatedAmplifier& amplifier) : amplifier_(amplifier) {}
    ~PtyServer() { stop(); }
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Opens the pseudo-terminal, starts the reader and makes this the amplifier's sink.
    bool start(std::string* error);
    void stop();
    // The slave side, e.g. "/dev/pts/3"; empty before start.
    const std::string& path() const { return path_; }
    // Writes one answer to whoever has the slave open (also usable as part of another sink).
    void write_answer(const std::vector<std::uint8_t>& frame);

private:
    bool open_pty(std::string* error);
    void read_loop();

    SimulatedAmplifier& amplifier_;
    UniqueFd master_;
    UniqueFd slave_;        // kept open so that the PC closing its end never hangs us up
    WakePipe wake_;
    std::string path_;
    std::atomic<bool> running_{false};
    std::mutex write_mutex_;
    std::thread thread_;
};

}  // namespace qrt::sim
