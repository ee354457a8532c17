// Opening the chosen transport, running the link for one command, waiting on it.
#include "cli/device_session.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "cli/args.h"
#include "cli/cli.h"
#include "link/hid_backend.h"
#include "link/hid_transport.h"
#include "link/serial_ports.h"
#include "link/serial_transport.h"
#include "link/wifi_transport.h"
#include "sim/loopback_transport.h"
#include "sim/simulated_amplifier.h"

namespace qrt::cli {

namespace {
constexpr int kPollMs = 20;
}

ConnectOptions take_connect_options(std::vector<std::string>& args)
{
    ConnectOptions o;
    int chosen = 0;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--hid" || *it == "--simulate") {
            o.kind = *it == "--hid" ? ConnectOptions::Kind::Hid : ConnectOptions::Kind::Simulate;
            ++chosen;
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    if (const auto port = take_option(args, "--serial")) {
        o.kind = ConnectOptions::Kind::Serial;
        o.serial_port = *port;
        ++chosen;
    }
    if (const auto target = take_option(args, "--tcp")) {
        o.kind = ConnectOptions::Kind::Tcp;
        o.tcp_host = *target;
        ++chosen;
    }
    if (chosen > 1)
        throw UsageError{"choose one transport: --hid, --serial PORT, --tcp HOST[:PORT] or --simulate"};
    if (const auto t = take_option(args, "--timeout"))
        o.timeout_seconds = static_cast<int>(parse_int(*t, 1, 3600, "--timeout"));
    return o;
}

DeviceSession::DeviceSession(const ConnectOptions& options, CliHost& host)
    : options_(options), host_(host), state_(std::make_unique<link::DeviceState>())
{
    engine_ = std::make_unique<link::LinkEngine>(*state_, host_);
    switch (options.kind) {
    case ConnectOptions::Kind::Hid:
        engine_->set_transport(std::make_unique<link::HidTransport>(link::make_hidapi_backend()));
        break;
    case ConnectOptions::Kind::Serial: {
        link::SerialOptions serial;
        serial.port = options.serial_port;
        engine_->set_transport(std::make_unique<link::SerialTransport>(serial));
        break;
    }
    case ConnectOptions::Kind::Tcp: {
        link::WifiOptions wifi;
        if (!link::parse_wifi_target(options.tcp_host, wifi))
            throw UsageError{"--tcp: cannot use '" + options.tcp_host + "' (HOST[:PORT])"};
        engine_->set_transport(std::make_unique<link::WifiTransport>(engine_->wifi(), wifi));
        break;
    }
    case ConnectOptions::Kind::Simulate:
        simulator_ = std::make_unique<sim::SimulatedAmplifier>();
        engine_->set_transport(std::make_unique<sim::LoopbackTransport>(*simulator_));
        break;
    }
}

DeviceSession::~DeviceSession()
{
    engine_->stop();
}

void DeviceSession::connect()
{
    if (!engine_->start())
        throw std::runtime_error("the link could not be started");
    const bool ready = host_.wait_for(
        [](const CliHost& h) { return h.connection_state() == 0 && h.refreshes_done() > 0; },
        options_.timeout_seconds * 1000);
    if (!ready)
        throw std::runtime_error("no amplifier answered on " + engine_->transport()->describe() + " within " +
                                 std::to_string(options_.timeout_seconds) + " s");
    // Jobs queued before the worker reaches its idle loop are dropped with the refresh.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options_.timeout_seconds);
    while (!engine_->in_idle_loop()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the amplifier stopped answering after connecting");
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

std::vector<std::string> DeviceSession::run_job(int k, std::chrono::seconds timeout)
{
    const std::size_t before = host_.message_count();
    const std::uint64_t done = engine_->jobs_completed();
    engine_->queue_job(k);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (engine_->jobs_completed() == done) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the operation did not finish in time");
        if (!engine_->is_running())
            throw std::runtime_error("the link stopped");
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    const auto all = host_.messages();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
}

bool DeviceSession::wait_acknowledged(const std::vector<int>& slots, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pending = [&] {
        for (int s : slots)
            if (state_->table[s].pending.load() > 0)
                return true;
        return false;
    };
    while (pending()) {
        if (std::chrono::steady_clock::now() > deadline || !engine_->is_connected())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    // A slot also stops being pending when it was given up: ask the device what it holds.
    host_.clear_changed();
    for (int s : slots)
        state_->table.request_value(s);
    for (int s : slots) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const bool arrived = host_.wait_for([s](const CliHost& h) { return h.slot_changed(s); },
                                            static_cast<int>(std::max<std::int64_t>(0, left.count())));
        if (!arrived)
            return false;
    }
    return true;
}

int run_devices_command(std::ostream& out)
{
    auto backend = link::make_hidapi_backend();
    const auto hid = backend->enumerate(link::kHidVendorId, link::kHidProductId);
    const auto serial = link::list_serial_ports();
    out << "USB HID (" << hid.size() << "):\n";
    for (const auto& p : hid)
        out << "  " << p << "\n";
    out << "serial ports (" << serial.size() << "):\n";
    for (const auto& p : serial)
        out << "  " << p << "\n";
    return 0;
}

}  // namespace qrt::cli
