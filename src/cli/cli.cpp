// Top-level dispatch and help of the qrt812 command line.
#include "cli/cli.h"

#include <exception>
#include <ostream>

#include "cli/args.h"
#include "text/language.h"
#include "text/text_row.h"
#include "update/release_config.h"

namespace qrt::cli {

namespace {

// Goes to standard error with exit 2 when no command is found, and to standard output with exit 0
// when the command is --help, -h or help.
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
    "Amplifier commands (transport: --hid (default), --serial PORT, --tcp HOST[:PORT],\n"
    "--simulate; --timeout SECONDS for the amplifier to answer, default 10, 20 over TCP):\n"
    "  devices                        matching USB HID devices and serial ports\n"
    "  read                           full read-back as JSON\n"
    "  get SLOT... | set SLOT=VALUE...\n"
    "  save FILE.jib | load FILE.jib | scene save FILE.jis | scene load FILE.jis\n"
    "  modes | recall N | rename N NAME | delete-mode N | factory-reset --yes\n"
    "  upgrade KIND PACKAGE\n"
    "\n"
    "Program updates:\n"
    "  update check                   whether the update server offers a newer version\n"
    "  update keygen KEY | update sign KEY PROGRAM\n"
    "                                 signing keys and the signed files a server serves\n"
    "\n"
    "  --lang zh-CN|zh-TW|en          language of messages (default: the stored setting, then the locale)\n"
    "  --version                      the program's name and version\n"
    "\n"
    "Run 'qrt812 COMMAND --help' for the options of a command.\n";

}  // namespace

namespace {

// Runs before anything else, so every message, usage errors included, is printed in the chosen
// language.
void apply_language(std::vector<std::string>& args)
{
    // take_option removes "--lang" and its value from args, so command_position and the commands
    // never see them.
    const auto lang = take_option(args, "--lang");
    if (!lang) {
        // Without --lang, choose_language_at_start picks the language.
        text::set_language_index(text::choose_language_at_start());
        return;
    }
    // Only these three exact spellings are accepted. Any other value is a UsageError, which gives
    // exit 2.
    if (*lang == "zh-CN")
        text::set_language_index(text::kSimplifiedChinese);
    else if (*lang == "zh-TW")
        text::set_language_index(text::kTraditionalChinese);
    else if (*lang == "en")
        text::set_language_index(text::kEnglish);
    else
        throw UsageError{"--lang must be zh-CN, zh-TW or en, not '" + *lang + "'"};
}

// The command is the first argument that is not an option; transport options may stand
// before it ("qrt812 --simulate read").
std::size_t command_position(const std::vector<std::string>& args)
{
    // Returns args.size() when every argument is an option, for example "qrt812 --simulate". The
    // caller treats that as missing usage.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // These three options take a separate value, so the next argument is skipped. In "--serial
        // COM3 read" the command is "read" at index 2, not "COM3". The "--serial=COM3" form skips
        // nothing.
        if (a == "--serial" || a == "--tcp" || a == "--timeout") {
            ++i;
            continue;
        }
        // "--help" counts as a command here, so "qrt812 --help" reaches the help branch. Any other
        // "--" word is taken as an option.
        if (a.rfind("--", 0) != 0 || a == "--help")
            return i;
    }
    return args.size();
}

}  // namespace

int run_cli(const std::vector<std::string>& in, std::ostream& out, std::ostream& err)
{
    try {
        // A copy, because apply_language removes the --lang pair from it.
        std::vector<std::string> args = in;
        apply_language(args);
        // --version is recognised only as the first argument left after --lang is removed.
        if (!args.empty() && args[0] == "--version") {
            out << "qrt812 " << update::program_version_text() << "\n";
            return 0;
        }
        const std::size_t at = command_position(args);
        if (at == args.size()) {
            err << kUsage;
            return 2;
        }
        const std::string command = args[at];
        // rest keeps the options from both sides of the command. For
        // ["--simulate","read","--timeout","5"] the command is "read" and rest is
        // ["--simulate","--timeout","5"].
        std::vector<std::string> rest(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(at));
        rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());
        if (command == "--help" || command == "-h" || command == "help") {
            out << kUsage;
            return 0;
        }
        if (command == "file")
            return run_file_command(rest, out, err);
        if (command == "update")
            return run_update_command(rest, out, err);
        if (command == "response")
            return run_response_command(rest, out, err);
        if (command == "devices")
            return run_devices_command(out);
        if (is_device_command(command))
            return run_device_command(command, rest, out, err);
        err << "qrt812: unknown command '" << command << "' (see 'qrt812 --help')\n";
        return 2;
    } catch (const ReportedFailure&) {
        return 1;
    } catch (const UsageError& e) {
        err << "qrt812: " << e.message << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "qrt812: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace qrt::cli
