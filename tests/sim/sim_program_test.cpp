// qrt812-sim as a program: its options, and a run that serves a pty and saves its state.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "sim/fd_util.h"
#include "sim/sim_options.h"
#include "sim_harness.h"
#include "update/update_network.h"
#include "update/update_protocol.h"

// environ is passed to posix_spawn so that the child inherits this process's environment.
extern char** environ;

using namespace qrt::link;
using namespace qrt::sim;
using namespace qrt::sim::test;

namespace {

// A pid of -1 means the spawn failed. out and err are the read ends of the child's stdout and
// stderr pipes.
struct Child {
    pid_t pid = -1;
    UniqueFd out;
    UniqueFd err;
};

Child spawn_sim(const std::vector<std::string>& args)
{
    int out[2], err[2];
    // On pipe failure this returns a Child with pid -1, which the tests reject with ASSERT_GT.
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the pipe write ends replace stdout and stderr, and the read ends are closed so
    // that only the parent holds them.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    // argv[0] is the executable path itself, followed by the test's arguments.
    std::vector<std::string> all{QRT812_SIM_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    // posix_spawn needs argv to end with a null pointer.
    argv.push_back(nullptr);
    Child c;
    if (posix_spawn(&c.pid, QRT812_SIM_EXE, &actions, nullptr, argv.data(), environ) != 0)
        c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // The parent closes its own write ends just above, so reads on these ends report EOF once the
    // child's copies close.
    c.out.reset(out[0]);
    c.err.reset(err[0]);
    return c;
}

// Everything up to the first line end, or all until EOF / timeout.
std::string read_line(int fd, int timeout_ms)
{
    // Bytes are read one at a time so nothing past the newline is consumed, which leaves the next
    // line in the pipe for the next call.
    std::string line;
    char ch;
    pollfd p{fd, POLLIN, 0};
    // The timeout applies to each byte's wait, not to the whole line.
    while (::poll(&p, 1, timeout_ms) == 1 && ::read(fd, &ch, 1) == 1 && ch != '\n')
        line += ch;
    return line;
}

int wait_exit(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    // A child killed by a signal is reported as 128 plus the signal number; -1 means waitpid
    // itself failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(SimOptions, GoodCommandLinesParse)
{
    SimOptions o;
    std::string error;
    // A --tcp with no number after it takes the default port 1010, and --corrupt 1 parses as the
    // probability 1.0.
    ASSERT_TRUE(parse_sim_options({"--tcp", "--pty", "--latency", "25", "--drop", "0.25", "--corrupt", "1",
                                   "--silent-after", "3", "--no-ack", "--protect", "--seed", "42", "--state", "s.json"},
                                  o, &error)) << error;
    EXPECT_EQ(o.tcp_port, 1010);
    EXPECT_TRUE(o.pty && o.no_ack && o.protect);
    EXPECT_EQ(o.latency_ms, 25u);
    EXPECT_DOUBLE_EQ(o.drop, 0.25);
    EXPECT_DOUBLE_EQ(o.corrupt, 1.0);
    EXPECT_EQ(o.silent_after, 3);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.state_file, "s.json");

    SimOptions p;
    ASSERT_TRUE(parse_sim_options({"--tcp", "2020", "--any"}, p, &error)) << error;
    EXPECT_EQ(p.tcp_port, 2020);
    EXPECT_TRUE(p.tcp_any);

    SimOptions u;
    ASSERT_TRUE(parse_sim_options({"--update-server", "new.signed", "--port", "3000", "--offer-version", "2.7",
                                   "--cut-after", "10", "--wrong-size", "99", "--bad-check-value", "--own-machine-id",
                                   "--rate", "50000"},
                                  u, &error)) << error;
    EXPECT_EQ(u.update_file, "new.signed");
    EXPECT_EQ(u.update_port, 3000);
    // "2.7" becomes major << 16 | minor, that is 131072 + 7 = 131079.
    EXPECT_EQ(u.offer_version, (2u << 16) | 7u);
    EXPECT_EQ(u.cut_after, 10u);
    EXPECT_EQ(u.wrong_size, 99u);
    EXPECT_TRUE(u.bad_check_value && u.own_machine_id);
    EXPECT_EQ(u.rate, 50000u);
}

TEST(SimOptions, BadCommandLinesAreRefusedWithTheReason)
{
    struct Case { std::vector<std::string> args; std::string says; };
    // Each bad command line must be refused with a message containing the given text. For example,
    // an empty line has nothing to serve, and --any without --tcp is refused.
    const Case cases[] = {
        {{}, "nothing to serve"},
        {{"--pty", "--bogus"}, "--bogus"},
        {{"--tcp", "0"}, "1..65535"},
        {{"--tcp", "70000"}, "1..65535"},
        {{"--pty", "--drop", "1.5"}, "--drop"},
        {{"--pty", "--corrupt", "x"}, "--corrupt"},
        {{"--pty", "--latency", "-1"}, "--latency"},
        {{"--pty", "--silent-after", "-2"}, "--silent-after"},
        {{"--pty", "--seed"}, "missing"},
        {{"--pty", "--any"}, "--any needs --tcp"},
        {{"--pty", "--own-machine-id"}, "need --update-server"},
        {{"--update-server", "f", "--offer-version", "2"}, "--offer-version"},
        {{"--update-server", "f", "--port", "0"}, "--port"},
    };
    for (const auto& c : cases) {
        SimOptions o;
        std::string error;
        EXPECT_FALSE(parse_sim_options(c.args, o, &error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(SimProgram, ServesAPtyAndSavesItsStateOnSigterm)
{
    const auto state = std::filesystem::temp_directory_path() / ("qrt812-sim-" + std::to_string(::getpid()) + ".json");
    // A state file left from an earlier run would be loaded; with no file, the device starts from
    // its defaults.
    std::filesystem::remove(state);
    Child c = spawn_sim({"--pty", "--state", state.string()});
    ASSERT_GT(c.pid, 0);
    // The first line the simulator prints on stdout is the path of its pseudo-terminal.
    const std::string path = read_line(c.out.get(), 5000);
    // rfind with position 0 checks that the path starts with "/dev/".
    ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;

    // O_NOCTTY keeps the test process from taking this terminal as its controlling terminal.
    UniqueFd tty(::open(path.c_str(), O_RDWR | O_NOCTTY));
    ASSERT_TRUE(tty.valid());
    const Bytes frame = build_frame(cmd::kWrite, write_entries({{100, 4321}}));
    ASSERT_EQ(::write(tty.get(), frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    PcSide pc;
    pollfd p{tty.get(), POLLIN, 0};
    // The loop reads until the write's echo has been parsed, or until a 3 s poll finds nothing to
    // read.
    while (pc.good_frames() < 1 && ::poll(&p, 1, 3000) == 1) {
        std::uint8_t buf[256];
        const ssize_t n = ::read(tty.get(), buf, sizeof buf);
        if (n <= 0)
            break;
        pc.parser->feed(buf, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(pc.good_frames(), 1);

    ::kill(c.pid, SIGTERM);
    // SIGTERM must make the simulator save its state and exit with status 0.
    EXPECT_EQ(wait_exit(c.pid), 0);
    std::ifstream in(state);
    const auto j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["slots"][100], 4321);
    // modes[0] is mode 1, the active mode, which keeps the live change, as the write tests show.
    EXPECT_EQ(j["modes"][0]["values"][100], 4321);
    std::filesystem::remove(state);
}

TEST(SimProgram, BadOptionGivesOneLineAndFailure)
{
    Child c = spawn_sim({"--pty", "--drop", "2"});
    ASSERT_GT(c.pid, 0);
    const std::string line = read_line(c.err.get(), 5000);
    // An option error ends the simulator with status 2 and one line on stderr that begins with the
    // program name.
    EXPECT_EQ(wait_exit(c.pid), 2);
    EXPECT_NE(line.find("qrt812-sim: --drop"), std::string::npos) << line;
}

namespace {

// A port nothing listens on right now.
std::uint16_t free_port()
{
    UniqueFd s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // sin_port stays 0 from the value-initialisation, so bind lets the kernel choose a free port
    // and getsockname reads it back.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a);
    ::getsockname(s.get(), reinterpret_cast<sockaddr*>(&a), &len);
    // The socket closes when s goes out of scope, which frees the port for the simulator to bind.
    return ntohs(a.sin_port);
}

}  // namespace

TEST(SimProgram, UpdateServerOffersServesAndPrintsTheCompletionReport)
{
    namespace up = qrt::update;
    const auto file = std::filesystem::temp_directory_path() / ("qrt812-sim-update-" + std::to_string(::getpid()));
    // The update file is 3000 bytes of 0xAB, so both the announced size and the content can be
    // checked exactly.
    const Bytes content(3000, 0xAB);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(content.data()), content.size());
    const std::uint16_t port = free_port();
    Child c = spawn_sim({"--update-server", file.string(), "--port", std::to_string(port), "--offer-version", "3.1"});
    ASSERT_GT(c.pid, 0);
    // The simulator announces on stderr that it serves both protocols on the chosen port.
    EXPECT_NE(read_line(c.err.get(), 5000).find("update server on UDP and TCP port " + std::to_string(port)),
              std::string::npos);

    up::StopSignal stop;
    auto& clock = qrt::platform::real_clock();
    const auto server = up::resolve_host("127.0.0.1", port, stop, clock, 1000);
    ASSERT_EQ(server.size(), 1u);
    // The query asks for version 3.0, older than the offered 3.1, and passes an empty second
    // argument, which the simulator logs as machine 0000000000000000.
    const auto reply = up::exchange_datagram(server, up::build_query(up::file_version(3, 0), {}), stop, clock, 5000);
    ASSERT_TRUE(reply);
    const auto scan = up::scan_answers(reply->bytes, {9, 9, 9, 9, 9, 9, 9, 9});
    ASSERT_EQ(scan.kind, up::AnswerScan::Kind::Offer);
    // Each step of the exchange prints one line on stdout, in the order the steps happen.
    EXPECT_EQ(read_line(c.out.get(), 5000), "query: version 3.0, machine 0000000000000000: offered 3.1");

    up::Socket stream = up::connect_stream(server[0], stop, clock, 5000);
    ASSERT_TRUE(stream.valid());
    // The download request carries the token taken from the offer.
    ASSERT_TRUE(up::send_all(stream, up::build_download_request(scan.answer.token), stop, clock, 5000));
    Bytes received;
    Bytes buf(up::kReceiveChunk);
    // Data is gathered until a receive returns something other than data, such as the end of the
    // stream or a timeout.
    for (auto got = up::receive(stream, buf, stop, clock, 5000); got.kind == up::Received::Kind::Data;
         got = up::receive(stream, buf, stop, clock, 5000))
        received.insert(received.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(got.count));
    // The announced size comes first in the stream; frame_end is where the file content begins.
    const auto size = up::find_download_size(received);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->size, content.size());
    EXPECT_EQ(Bytes(received.begin() + static_cast<std::ptrdiff_t>(size->frame_end), received.end()), content);
    ASSERT_TRUE(up::send_all(stream, up::build_completion_report({content.size(), "tester"}), stop, clock, 5000));
    // The stream is replaced by an empty Socket before the test waits for the simulator's log
    // lines.
    stream = up::Socket();

    EXPECT_EQ(read_line(c.out.get(), 5000), "download: announced 3000 bytes, sending 3000");
    EXPECT_EQ(read_line(c.out.get(), 5000), "completion report: 3000 bytes, program \"tester\"");
    ::kill(c.pid, SIGTERM);
    EXPECT_EQ(wait_exit(c.pid), 0);
    std::filesystem::remove(file);
}
