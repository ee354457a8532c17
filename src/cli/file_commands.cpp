// qrt812 file info | export | import | new: mode and scene files without a device.
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "cli/args.h"
#include "cli/cli.h"
#include "cli/preset_io.h"
#include "link/default_values.h"

namespace qrt::cli {

using json = nlohmann::json;

namespace {

// The usage text goes to err with exit status 2 when no arguments are given, and to out with
// status 0 when help is asked for.
constexpr const char* kFileUsage =
    "Usage: qrt812 file info FILE\n"
    "       qrt812 file export FILE\n"
    "       qrt812 file import JSON -o FILE\n"
    "       qrt812 file new FILE.jib [--device-type N]\n"
    "\n"
    "info    kind, device type code, lock flag, saved time, value counts, mode names\n"
    "export  the file as JSON on stdout\n"
    "import  write a mode (.jib) or scene (.jis) file from JSON as 'export' prints it\n"
    "        (JSON may be '-' for standard input)\n"
    "new     write a mode file holding the amplifier's default values\n"
    "\n"
    "Mode names are stored in the code page of the language (--lang): GBK for zh-CN, Big5\n"
    "for zh-TW, Windows-1252 for en; a byte that is no character reads as \\xNN.\n";

// Counts only positional arguments, so callers must take out their options first. For example,
// "file info a.jib b.jib" leaves 2 where 1 is expected and raises a UsageError.
void expect_args(const std::vector<std::string>& args, std::size_t n, const char* what)
{
    if (args.size() != n)
        throw UsageError{std::string("file ") + what + ": expected " + std::to_string(n) +
                         " argument(s), see 'qrt812 file --help'"};
}

int info(const std::vector<std::string>& args, std::ostream& out)
{
    expect_args(args, 1, "info");
    // load_preset decides between mode and scene by the extension, or by trying both, and throws
    // runtime_error with a one-line reason.
    const LoadedPreset p = load_preset(args[0]);
    const auto& d = *p.data;
    const bool scene = p.kind == PresetKind::Scene;
    // A mode file reports mode_value_count, which may fall short of the slot count in files of
    // older firmware, and counts as one mode. A scene reports its values_per_mode and mode_count.
    out << "kind:            " << (scene ? "scene" : "mode") << "\n"
        << "device type:     " << d.device_type() << "\n"
        << "lock flag:       " << static_cast<int>(d.lock_flag()) << "\n"
        << "saved:           " << saved_time_text(d) << "\n"
        << "values per mode: " << (scene ? d.values_per_mode() : d.mode_value_count()) << "\n"
        << "modes:           " << (scene ? d.mode_count() : 1) << "\n";
    // Names are listed only for scenes, numbered from 1 although mode_name takes 0-based indices.
    if (scene)
        for (int m = 0; m < d.mode_count(); ++m)
            out << "mode " << (m + 1) << ":          " << mode_name(p, m) << "\n";
    return 0;
}

int export_json(const std::vector<std::string>& args, std::ostream& out)
{
    expect_args(args, 1, "export");
    const LoadedPreset p = load_preset(args[0]);
    // Names come out as UTF-8, bytes that are no character as "\xNN"; nothing else may
    // slip through as invalid UTF-8.
    out << preset_to_json(p).dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
    return 0;
}

json parse_json_input(const std::string& source)
{
    std::string text;
    // "-" reads standard input through to end of file before parsing.
    if (source == "-") {
        std::ostringstream s;
        s << std::cin.rdbuf();
        text = s.str();
    } else {
        const auto bytes = read_file_bytes(source);
        text.assign(bytes.begin(), bytes.end());
    }
    // Only parse errors are rewrapped with the source name; they then reach the caller as an
    // ordinary runtime_error.
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        throw std::runtime_error("'" + source + "' is not valid JSON: " + e.what());
    }
}

int import_json(std::vector<std::string> args)
{
    // take_option removes "-o" and its value wherever they stand. Both "import in.json -o out.jis"
    // and "import -o out.jis in.json" therefore leave exactly one argument.
    const auto out_path = take_option(args, "-o");
    if (!out_path)
        throw UsageError{"file import: -o FILE is required"};
    expect_args(args, 1, "import");
    // write_preset_from_json also refuses an output name whose extension does not match the JSON's
    // kind.
    write_preset_from_json(parse_json_input(args[0]), *out_path);
    return 0;
}

int new_file(std::vector<std::string> args)
{
    const auto type = take_option(args, "--device-type");
    expect_args(args, 1, "new");
    json doc;
    doc["kind"] = "mode";
    // The device type defaults to 0, and an explicit value must lie in 0..65535. No "lock" key is
    // set, so the writer's default of 0 applies.
    doc["device_type"] = type ? parse_int(*type, 0, 0xFFFF, "--device-type") : 0;
    // The full default slot list makes the new file hold a value for every slot.
    doc["values"] = link::kDefaultValues;
    write_preset_from_json(doc, args[0]);
    return 0;
}

}  // namespace

// The first argument names the subcommand and the rest go to it. Subcommand failures arrive as
// exceptions thrown to the caller.
int run_file_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty()) {
        err << kFileUsage;
        return 2;
    }
    if (wants_help(args)) {
        out << kFileUsage;
        return 0;
    }
    const std::string sub = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (sub == "info")
        return info(rest, out);
    if (sub == "export")
        return export_json(rest, out);
    if (sub == "import")
        return import_json(rest);
    if (sub == "new")
        return new_file(rest);
    // An unknown subcommand is a usage error, not a runtime failure.
    throw UsageError{"file: unknown subcommand '" + sub + "' (info, export, import, new)"};
}

}  // namespace qrt::cli
