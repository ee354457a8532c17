// The qrt812 command line: parses arguments and runs one command.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qrt::cli {

// Exit status: 0 success, 1 failure of the command, 2 bad usage.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Command groups, each given the arguments after its own name.
int run_file_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_update_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_response_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Commands that talk to the amplifier; args still hold the transport options.
int run_device_command(const std::string& command, std::vector<std::string> args, std::ostream& out,
                       std::ostream& err);
int run_devices_command(std::ostream& out);
bool is_device_command(const std::string& command);

// Thrown by argument parsing inside commands; never leaves run_cli.
struct UsageError {
    std::string message;
};

// A failure the user has already been shown (the amplifier's own message): exit 1 quietly.
struct ReportedFailure {};

}  // namespace qrt::cli
