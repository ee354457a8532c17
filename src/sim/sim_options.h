// Command-line options of qrt812-sim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qrt::sim {

struct SimOptions {
    bool help = false;
    bool pty = false;
    std::optional<std::uint16_t> tcp_port;  // set by --tcp
    bool tcp_any = false;                   // --any: listen on every interface, not only 127.0.0.1
    std::string state_file;
    std::uint32_t latency_ms = 0;
    double drop = 0.0;
    double corrupt = 0.0;
    long long silent_after = -1;
    bool no_ack = false;
    bool protect = false;
    std::uint32_t seed = 1;
    // The update server (--update-server FILE and its switches).
    std::string update_file;
    std::uint16_t update_port = 24502;
    std::optional<std::uint32_t> offer_version;  // major * 65536 + minor
    std::optional<std::uint64_t> cut_after;
    std::optional<std::uint64_t> wrong_size;
    bool bad_check_value = false;
    bool own_machine_id = false;
    std::uint64_t rate = 0;
};

// Fills options from argv[1..]; false with a one-line message on a bad option.
bool parse_sim_options(const std::vector<std::string>& args, SimOptions& options, std::string* error);
const char* sim_usage();

}  // namespace qrt::sim
