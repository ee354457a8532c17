// A connection to the amplifier for one qrt812 command: the transport chosen by the
// options, the link engine, and waiting for it to be ready or for a job to finish.
#pragma once

#include <chrono>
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
    int timeout_seconds = 10;
};

// Takes the transport options (--hid, --serial PORT, --tcp HOST[:PORT], --simulate,
// --timeout S) out of args.
ConnectOptions take_connect_options(std::vector<std::string>& args);

class DeviceSession {
public:
    DeviceSession(const ConnectOptions& options, CliHost& host);
    ~DeviceSession();

    // Starts the link and waits until it is connected and the first display refresh is
    // done; throws std::runtime_error after the timeout.
    void connect();
    link::LinkEngine& link() { return *engine_; }
    link::DeviceState& state() { return *state_; }
    CliHost& host() { return host_; }

    // Queues job k and waits until the dispatcher has finished it. Returns the message
    // texts the job showed.
    std::vector<std::string> run_job(int k, std::chrono::seconds timeout);

    // Waits until every slot given is no longer pending, then asks the device for them
    // and waits for its answers. True when all arrived in time.
    bool wait_acknowledged(const std::vector<int>& slots, std::chrono::seconds timeout);

private:
    ConnectOptions options_;
    CliHost& host_;
    std::unique_ptr<link::DeviceState> state_;
    std::unique_ptr<sim::SimulatedAmplifier> simulator_;
    std::unique_ptr<link::LinkEngine> engine_;
};

}  // namespace qrt::cli
