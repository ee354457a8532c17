// Opening the chosen transport, running the link for one command, waiting on it.
#include "cli/device_session.h"

#include <algorithm>
#include <stdexcept>
#include <chrono>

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

// Waits are cut into 20 ms slices, so deadlines, stalls and open errors are checked between
// messages.
constexpr int kPollMs = 20;
constexpr int kConnected = link::linkmsg::kConnected;
constexpr int kDisconnected = link::linkmsg::kDisconnected;
// A read request whose answer got lost is repeated as often as the link repeats a write.
constexpr int kReadRounds = 11;

std::string slot_list(const std::vector<int>& slots)
{
    // Names at most five slots. For slots 1..7 the text is "1, 2, 3, 4, 5 and 2 more".
    std::string text;
    for (std::size_t i = 0; i < slots.size() && i < 5; ++i)
        text += (i ? ", " : "") + std::to_string(slots[i]);
    if (slots.size() > 5)
        text += " and " + std::to_string(slots.size() - 5) + " more";
    return text;
}

}  // namespace

int default_connect_timeout(link::TransportKind kind)
{
    constexpr int kSeconds = 10;
    // Scales 10 s by the transport's silence_ms relative to HID's. HID gets 10 s; a transport
    // whose silence_ms is twice HID's gets 20 s.
    return kSeconds * static_cast<int>(link::timing_for(kind).silence_ms / link::timing_for(link::TransportKind::Hid).silence_ms);
}

ConnectOptions take_connect_options(std::vector<std::string>& args)
{
    ConnectOptions o;
    int chosen = 0;
    // --hid and --simulate are removed wherever they stand. Each occurrence counts, so even "--hid
    // --hid" is refused below.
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
    // Naming more than one transport is a UsageError, and so is repeating one of them.
    if (chosen > 1)
        throw UsageError{"choose one transport: --hid, --serial PORT, --tcp HOST[:PORT] or --simulate"};
    // Limited to 1..3600 s. Without it the constructor fills in the transport default when the
    // value is not positive.
    if (const auto t = take_option(args, "--timeout"))
        o.timeout_seconds = static_cast<int>(parse_int(*t, 1, 3600, "--timeout"));
    return o;
}

DeviceSession::DeviceSession(const ConnectOptions& options, CliHost& host)
    : options_(options), host_(host), state_(std::make_unique<link::DeviceState>())
{
    // The engine keeps references to state_ and host_, so state_ must exist first.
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
        // An unusable HOST[:PORT] is reported as a usage error, exit 2, even though it is found
        // only here.
        if (!link::parse_wifi_target(options.tcp_host, wifi))
            throw UsageError{"--tcp: cannot use '" + options.tcp_host + "' (HOST[:PORT])"};
        engine_->set_transport(std::make_unique<link::WifiTransport>(engine_->wifi(), wifi));
        break;
    }
    case ConnectOptions::Kind::Simulate:
        // The loopback transport refers to simulator_, which the session owns.
        simulator_ = std::make_unique<sim::SimulatedAmplifier>();
        engine_->set_transport(std::make_unique<sim::LoopbackTransport>(*simulator_));
        break;
    }
    // Done after the transport is set, because the default depends on its kind.
    if (options_.timeout_seconds <= 0)
        options_.timeout_seconds = default_connect_timeout(engine_->transport()->kind());
}

DeviceSession::~DeviceSession()
{
    // Stops the engine in the destructor body, before the members it refers to are destroyed.
    engine_->stop();
}

void DeviceSession::connect()
{
    // A link that cannot start is a runtime_error, exit 1.
    if (!engine_->start())
        throw std::runtime_error("the link could not be started");
    link::Transport& transport = *engine_->transport();
    // A port the user named that cannot be opened will not open by waiting.
    const bool named_port = options_.kind == ConnectOptions::Kind::Serial;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options_.timeout_seconds);
    // Waits until the link reports connected; each 20 ms slice checks the open error and the
    // deadline.
    while (!host_.wait_for([](const CliHost& h) { return h.connection_state() == kConnected; }, kPollMs)) {
        const std::string open_error = transport.open_error();
        // Only a named serial port fails at once. For other transports the open error is only
        // added to the timeout message.
        if (named_port && !open_error.empty())
            throw std::runtime_error(open_error);
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("no amplifier answered on " + transport.describe() + " within " +
                                     std::to_string(options_.timeout_seconds) + " s" +
                                     (open_error.empty() ? "" : " (" + open_error + ")"));
    }
    // It answered: reading its settings may take long on a slow link, but must progress.
    // Jobs queued before the worker reaches its idle loop would be dropped with the refresh.
    wait_progressing([this](const CliHost& h) { return h.refreshes_done() > 0 && engine_->in_idle_loop(); },
                     [](const CliHost& h) { return h.connection_state() == kDisconnected; },
                     "its settings were read");
}

void DeviceSession::wait_progressing(const Condition& done, const Condition& lost, const std::string& what)
{
    // Any change of the engine's activity counter resets the stall clock, so long work passes as
    // long as it keeps moving.
    std::uint64_t activity = engine_->activity();
    auto moved_at = std::chrono::steady_clock::now();
    bool is_lost = false;
    // is_lost is set only when done is false, through short-circuit evaluation. A true value means
    // the wait ended by loss.
    while (!host_.wait_for([&](const CliHost& h) { return done(h) || (is_lost = lost(h)); }, kPollMs)) {
        // A stopped engine will never finish the work, so the wait ends at once.
        if (!engine_->is_running())
            throw std::runtime_error("the link stopped while " + what);
        const auto now = std::chrono::steady_clock::now();
        if (engine_->activity() != activity) {
            activity = engine_->activity();
            moved_at = now;
        } else if (now - moved_at > kStallLimit) {
            throw std::runtime_error("the amplifier stopped answering while " + what);
        }
    }
    // Before reporting a loss, done is checked once more with no wait, since the work may have
    // finished alongside the loss.
    if (is_lost && !host_.wait_for(done, 0))
        throw std::runtime_error("the connection to the amplifier was lost while " + what);
}

std::vector<std::string> DeviceSession::finish_job(int k, std::uint64_t done_before, std::size_t messages_before)
{
    // Neither queued, nor running, nor finished: a lost connection cleared the queue.
    auto dropped = [&, k](const CliHost&) {
        // A job that is not queued, not running and not counted as completed was dropped, and that
        // counts as lost.
        return !engine_->job_queued(k) && engine_->running_job() != k && engine_->jobs_completed() == done_before;
    };
    // Any job completing after the snapshot ends the wait.
    wait_progressing([&](const CliHost&) { return engine_->jobs_completed() != done_before; }, dropped,
                     "the command ran");
    const auto all = host_.messages();
    // Returns only the messages shown since the job was queued. With 3 recorded before and 5
    // after, the last 2 are returned.
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(messages_before), all.end());
}

std::vector<std::string> DeviceSession::run_job(int k)
{
    // The snapshots are taken before queuing, so a job that finishes at once is still seen.
    const std::size_t messages = host_.message_count();
    const std::uint64_t done = engine_->jobs_completed();
    engine_->queue_job(k);
    return finish_job(k, done, messages);
}

std::vector<std::string> DeviceSession::run_mode_job(int k, const link::ModeJobTarget& target)
{
    const std::size_t messages = host_.message_count();
    const std::uint64_t done = engine_->jobs_completed();
    // queue_mode_job can refuse a job; this is reported as a runtime_error.
    if (!engine_->queue_mode_job(k, target))
        throw std::runtime_error("the link refused the job");
    return finish_job(k, done, messages);
}

void DeviceSession::confirm_written(const std::vector<int>& slots)
{
    // After a lost connection the link reads everything again and forgets what was pending.
    auto lost = [this](const CliHost&) { return !engine_->is_connected(); };
    // First phase: wait until none of the slots is still pending in the table. A lost connection
    // ends it with an error.
    wait_progressing(
        [&](const CliHost&) {
            return std::none_of(slots.begin(), slots.end(), [&](int s) { return state_->table[s].pending.load() > 0; });
        },
        lost, "the values were written");

    // A slot also stops being pending when it was given up: ask the device what it holds.
    // A round of requests lasts while answers keep coming; the ones still missing when
    // they stop were lost and are asked for again.
    const auto quiet = std::chrono::milliseconds(2 * link::timing_for(engine_->transport()->kind()).single_wait + 500);
    // Cleared so that only reports arriving after this point count as answers.
    host_.clear_changed();
    std::vector<int> missing = slots;
    // Runs under the host lock inside wait_for and removes every slot the device has reported
    // since the clear.
    auto take_arrived = [&](const CliHost& h) {
        std::erase_if(missing, [&](int s) { return h.slot_changed(s); });
        return missing.empty();
    };
    // Each round asks again for the slots still missing, for at most kReadRounds rounds.
    for (int round = 0; round < kReadRounds && !missing.empty(); ++round) {
        for (int s : missing)
            state_->table.request_value(s);
        std::size_t left = missing.size();
        auto answered_at = std::chrono::steady_clock::now();
        while (!host_.wait_for(take_arrived, kPollMs)) {
            if (!engine_->is_connected() || !engine_->is_running())
                throw std::runtime_error("the connection to the amplifier was lost while the values were checked");
            const auto now = std::chrono::steady_clock::now();
            // Any new answer resets the quiet clock. The round ends only after a quiet stretch
            // with no answers.
            if (missing.size() < left) {
                left = missing.size();
                answered_at = now;
            } else if (now - answered_at > quiet) {
                break;
            }
        }
    }
    // Slots still missing after the last round are named in the error, at most five of them by
    // number.
    if (!missing.empty())
        throw std::runtime_error("the amplifier did not report slot " + slot_list(missing) + " back");
}

int run_devices_command(std::ostream& out)
{
    // Lists HID devices matching the amplifier's vendor and product ids, and all serial ports,
    // without opening any of them.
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
