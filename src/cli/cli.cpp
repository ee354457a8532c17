// Top-level dispatch and help of the qrt812 command line.
#include "cli/cli.h"

#include <exception>
#include <ostream>

namespace qrt::cli {

namespace {

constexpr const char* kUsage =
    "Usage: qrt812 COMMAND [ARGS...]\n"
    "\n"
    "Tuning companion for the QRT812-XE amplifier.\n"
    "\n"
    "Commands:\n"
    "  file info FILE                 kind, device type, lock flag, saved time, counts, mode names\n"
    "  file export FILE               the file as JSON on stdout\n"
    "  file import JSON -o FILE       write a .jib or .jis from JSON (as 'file export' prints it)\n"
    "  response FILE --channel C [--mode M] [--width N]\n"
    "                                 CSV of a channel's crossover and EQ response in dB\n"
    "\n"
    "Run 'qrt812 COMMAND --help' for the options of a command.\n";

}  // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        if (command == "--help" || command == "-h" || command == "help") {
            out << kUsage;
            return 0;
        }
        if (command == "file")
            return run_file_command(rest, out, err);
        if (command == "response")
            return run_response_command(rest, out, err);
        err << "qrt812: unknown command '" << command << "' (see 'qrt812 --help')\n";
        return 2;
    } catch (const UsageError& e) {
        err << "qrt812: " << e.message << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "qrt812: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace qrt::cli
