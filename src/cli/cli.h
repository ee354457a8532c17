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
int run_response_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Thrown by argument parsing inside commands; never leaves run_cli.
struct UsageError {
    std::string message;
};

}  // namespace qrt::cli
