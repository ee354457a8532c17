// A connection to the amplifier for one qrt812 command: the transport chosen by the
// options, the link engine, and waiting for it to be ready or for a job to finish.
//
// Waits are bounded by progress, not by a fixed total: a slow link (WiFi answers may take
// a second) can take minutes for a long job, while one on which nothing moves any more
// fails after a stall. A dropped connection ends every wait at once.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_host.h"
#include "link/device_state.h"
#include "link/link_engine.h"

namespace qrt::sim {
class SimulatedAmplifier;
}

namespace qrt::cli {

struct ConnectOptions {
    enum class Kind { Hid, Serial, Tcp, Simulate } kind = Kind::Hid;
    std::string serial_port;
    std::string tcp_host;
    int tcp_port = 1010;
    int timeout_seconds = 0;  // 0: by the transport's timing profile
};

// Takes the transport options (--hid, --serial PORT, --tcp HOST[:PORT], --simulate,
// --timeout S) out of args.
ConnectOptions take_connect_options(std::vector<std::string>& args);

// Seconds an amplifier is given to answer on a transport of this kind: 10, and 20 where
// the timing profile allows slow answers (WiFi, the slow serial line).
int default_connect_timeout(link::TransportKind kind);

class DeviceSession {
public:
    // Nothing on the link moved for this long: the amplifier stopped answering.
    static constexpr std::chrono::seconds kStallLimit{30};

    DeviceSession(const ConnectOptions& options, CliHost& host);
    ~DeviceSession();

    // Starts the link and waits until it is connected and the first display refresh is
    // done. Throws std::runtime_error when no amplifier answered within the timeout (at
    // once when the given port cannot be opened), or the read-back stalled or lost the
    // connection.
    void connect();
    link::LinkEngine& link() { return *engine_; }
    link::DeviceState& state() { return *state_; }
    CliHost& host() { return host_; }
    // The in-process amplifier of --simulate (nullptr otherwise).
    sim::SimulatedAmplifier* simulator() { return simulator_.get(); }

    // Queues job k and waits until the dispatcher has finished it. Returns the message
    // texts the job showed. Throws std::runtime_error when the job stalls, or is dropped
    // with the connection before it ran.
    std::vector<std::string> run_job(int k);
    // The same for a stored-mode job and its target.
    std::vector<std::string> run_mode_job(int k, const link::ModeJobTarget& target);

    // Waits until none of the slots is pending any more (acknowledged or given up), then
    // asks the amplifier for each, repeating requests whose answers got lost, until every
    // value arrived. Throws std::runtime_error when the connection drops, the link stalls
    // or a slot is never reported.
    void confirm_written(const std::vector<int>& slots);

private:
    // What the waits look at; called with the host's lock held, so it reads the host
    // only through the reference it is given.
    using Condition = std::function<bool(const CliHost&)>;
    // Waits until done holds. Throws with a message about `what` when the link stops,
    // when lost holds (the connection dropped), or when nothing moved on the link for
    // kStallLimit.
    void wait_progressing(const Condition& done, const Condition& lost, const std::string& what);
    std::vector<std::string> finish_job(int k, std::uint64_t done_before, std::size_t messages_before);

    ConnectOptions options_;
    CliHost& host_;
    std::unique_ptr<link::DeviceState> state_;
    std::unique_ptr<sim::SimulatedAmplifier> simulator_;
    std::unique_ptr<link::LinkEngine> engine_;
};

}  // namespace qrt::cli
