// Command-line options of qrt812-console and the transport they choose.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/link_engine.h"

namespace qrt::sim {
class SimulatedAmplifier;
}

namespace qrt::gui {

struct ConsoleOptions {
    // Wifi: find the amplifier's WiFi module by discovery and let the user choose one.
    enum class Kind { Hid, Serial, Tcp, Wifi, Simulate } kind = Kind::Hid;
    bool show_help = false;
    std::string serial_port;
    std::string tcp_target;       // HOST[:PORT]
    std::string screenshot_file;  // empty: run normally
    int screenshot_timeout_s = 30;
};

// Parses the arguments after the program name. nullopt with error set on bad input
// (unknown option, missing value, more than one transport).
std::optional<ConsoleOptions> parse_console_options(const std::vector<std::string>& args, std::string& error);

std::string console_usage();

// The transport the options ask for. With --simulate the amplifier is created into
// simulator and must outlive the transport. nullptr with error set when the target
// cannot be used.
std::unique_ptr<link::Transport> make_console_transport(const ConsoleOptions& options, link::LinkEngine& engine,
                                                       std::unique_ptr<sim::SimulatedAmplifier>& simulator,
                                                       std::string& error);

}  // namespace qrt::gui
