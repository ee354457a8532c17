// qrt812-sim: a simulated amplifier served on a pseudo-terminal and/or TCP with UDP
// discovery, and/or an update server, until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <iostream>
#include <memory>
#include <pthread.h>

#include "sim/pty_server.h"
#include "sim/sim_options.h"
#include "sim/simulated_amplifier.h"
#include "sim/tcp_server.h"
#include "sim/update_server.h"
#include "update/release_config.h"

namespace {

using namespace qrt::sim;

// Prints the message with the program prefix to stderr and returns the exit code: 1 by default, 2
// for bad arguments.
int fail(const std::string& message, int code = 1)
{
    std::cerr << "qrt812-sim: " << message << '\n';
    return code;
}

// Copies the fault settings from the options into the amplifier; the active mode is protected only
// when protect is set.
void apply_faults(SimulatedAmplifier& sim, const SimOptions& o)
{
    sim.set_latency_ms(o.latency_ms);
    sim.set_drop_probability(o.drop);
    sim.set_corrupt_probability(o.corrupt);
    sim.set_silent_after(o.silent_after);
    sim.set_no_ack(o.no_ack);
    if (o.protect)
        sim.protect_active_mode();
}

std::unique_ptr<UpdateServer> start_update_server(const SimOptions& o, std::string* error)
{
    // The whole file is read as binary and handed to the server by move.
    std::ifstream in(o.update_file, std::ios::binary);
    if (!in) {
        *error = errno_text("cannot open " + o.update_file);
        return nullptr;
    }
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    UpdateServerOptions options;
    options.port = o.update_port;
    // By default a version newer than this build's, so a console of this build sees an offer.
    const auto own = qrt::update::program_version();
    // Unless --offer-version gives a value, the offer is this build's major version with minor +
    // 1; for example, a 3.4 build offers 3.5.
    options.offered_version = o.offer_version.value_or(qrt::update::file_version(own.major, own.minor + 1));
    options.cut_after = o.cut_after;
    options.announced_size = o.wrong_size;
    options.bad_check_value = o.bad_check_value;
    options.echo_machine = o.own_machine_id;
    options.rate = o.rate;
    auto server = std::make_unique<UpdateServer>(options, std::move(file));
    // Each log line goes to stdout and is flushed at once.
    server->set_log([](const std::string& line) { std::cout << line << std::endl; });
    // On failure start has filled error; returning nullptr makes main exit through fail.
    if (!server->start(error))
        return nullptr;
    std::cerr << "qrt812-sim: update server on UDP and TCP port " << server->port() << " of 127.0.0.1, offering "
              << qrt::update::version_text(options.offered_version) << " (" << o.update_file << ")\n";
    return server;
}

// Blocked before any thread starts, so that only the main thread takes them.
sigset_t stop_signals()
{
    // The stop signals are blocked here, and threads started later inherit this mask, so sigwait
    // in main is the only place they are taken. SIGPIPE is ignored so writes to a closed peer
    // return an error instead.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return set;
}

}  // namespace

int main(int argc, char** argv)
{
    SimOptions options;
    std::string error;
    if (!parse_sim_options(std::vector<std::string>(argv + 1, argv + argc), options, &error))
        return fail(error + " (see --help)", 2);
    if (options.help) {
        std::cout << sim_usage();
        return 0;
    }
    // This must run before any server starts its threads, or those threads could receive the stop
    // signals.
    const sigset_t signals = stop_signals();

    SimulatedAmplifier sim(options.seed);
    // State is loaded before fault settings are applied and before any server can deliver
    // commands.
    if (!options.state_file.empty() && !sim.load_state(options.state_file, &error))
        return fail(error);
    apply_faults(sim, options);

    std::unique_ptr<PtyServer> pty;
    std::unique_ptr<TcpServer> tcp;
    if (options.pty) {
        pty = std::make_unique<PtyServer>(sim);
        // PtyServer::start makes the pseudo-terminal the amplifier's only sink.
        if (!pty->start(&error))
            return fail(error);
    }
    if (options.tcp_port) {
        tcp = std::make_unique<TcpServer>(sim);
        if (!tcp->start(*options.tcp_port, options.tcp_any, &error))
            return fail(error);
        std::cerr << "qrt812-sim: TCP and UDP port " << tcp->port() << '\n';
    }
    if (pty && tcp)  // answers go to whoever listens on either side
        sim.set_sink([&](std::vector<std::uint8_t> frame) {
            pty->write_answer(frame);
            tcp->write_answer(frame);
        });
    if (pty)
        std::cout << pty->path() << std::endl;  // one line, flushed: callers wait for it
    std::unique_ptr<UpdateServer> update_server;
    if (!options.update_file.empty() && !(update_server = start_update_server(options, &error)))
        return fail(error);

    int signal = 0;
    // The main thread blocks here until SIGINT or SIGTERM arrives.
    sigwait(&signals, &signal);

    if (update_server)
        update_server->stop();
    // Clearing the sink first means no answer is routed into a server while it is being stopped.
    sim.set_sink(nullptr);
    if (tcp)
        tcp->stop();
    if (pty)
        pty->stop();
    // State is saved only after every server has stopped, so no command changes the model while it
    // is written.
    if (!options.state_file.empty() && !sim.save_state(options.state_file, &error))
        return fail(error);
    return 0;
}
