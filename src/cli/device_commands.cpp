// qrt812 commands that talk to the amplifier: read, get, set, files, modes, jobs, upgrade.
#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "cli/args.h"
#include "cli/cli.h"
#include "cli/device_session.h"
#include "link/firmware_upgrade.h"
#include "link/slot_space.h"
#include "text/code_page.h"
#include "text/language.h"
#include "text/shared_rows.h"
#include "text/text_row.h"
#include "text/window_rows.h"

namespace qrt::cli {

using json = nlohmann::json;

namespace {

// Both bounds are inclusive; usage is the text after "qrt812 " in the error.
void expect_count(const std::vector<std::string>& args, std::size_t lo, std::size_t hi, const char* usage)
{
    if (args.size() < lo || args.size() > hi)
        throw UsageError{std::string("usage: qrt812 ") + usage};
}

// A job that shows only failure texts succeeds when it showed nothing. What it showed
// is already on the terminal.
void expect_silent(const std::vector<std::string>& shown)
{
    // CliHost::message_box has already printed what was shown, so the exit is 1 with nothing
    // added.
    if (!shown.empty())
        throw ReportedFailure{};
}

// A job that reports success with a message must have shown exactly that one.
void expect_message(const std::vector<std::string>& shown, const text::TextRow& success)
{
    // No message at all means no confirmation, reported as a runtime_error with exit 1.
    if (shown.empty())
        throw std::runtime_error("the amplifier did not confirm the operation");
    // Only the last message counts, compared with the success text in the current language.
    // Anything else is taken as a failure already printed.
    if (shown.back() != text::tr(success))
        throw ReportedFailure{};
}

// A stored-mode job succeeds when it showed no failure and the amplifier confirmed the
// result for the mode asked for.
void expect_confirmed(DeviceSession& d, int mode)
{
    // Checking the mode too rejects a confirmation that belongs to a different mode than the one
    // asked for.
    const link::ModeJobOutcome outcome = d.link().last_mode_job();
    if (!outcome.confirmed || outcome.mode != mode)
        throw std::runtime_error("the amplifier did not confirm the operation on mode " + std::to_string(mode));
}

// Slots are 0 to kSlotCount - 1 and modes 1 to 8. Anything else is a UsageError naming "slot" or
// "mode".
int slot_arg(const std::string& s) { return static_cast<int>(parse_int(s, 0, link::kSlotCount - 1, "slot")); }
int mode_arg(const std::string& s) { return static_cast<int>(parse_int(s, 1, 8, "mode")); }

// The console reads nothing of a protected active mode; neither does the command line.
// The read-back has said so unless the protection became known after it.
void refuse_protected_mode(DeviceSession& d)
{
    // A value of 0 means the active mode is not protected.
    if (d.state().protection.active_mode_protected.load() == 0)
        return;
    const std::string text = text::tr(text::kEncryptedModeUnreadable);
    const auto shown = d.host().messages();
    // The refusal is shown only if the read-back has not already shown it, so the user sees it
    // once.
    if (std::find(shown.begin(), shown.end(), text) == shown.end())
        d.host().message_box(text, {}, platform::Buttons::Ok);
    throw ReportedFailure{};
}

int cmd_read(DeviceSession& d, std::ostream& out)
{
    refuse_protected_mode(d);
    // Output shape: {"device_type", "active_mode", "values"}, with one value per slot, indexed by
    // slot number.
    json doc;
    doc["device_type"] = d.state().identity.device_type.load();
    doc["active_mode"] = d.state().table.value(link::slot::kActiveMode);
    std::vector<int> values(link::kSlotCount);
    for (int s = 0; s < link::kSlotCount; ++s)
        values[static_cast<std::size_t>(s)] = d.state().table.value(s);
    doc["values"] = values;
    out << doc.dump() << "\n";
    return 0;
}

int cmd_get(DeviceSession& d, const std::vector<std::string>& args, std::ostream& out)
{
    refuse_protected_mode(d);
    for (const auto& a : args)
        out << slot_arg(a) << "=" << d.state().table.value(slot_arg(a)) << "\n";
    return 0;
}

// Slots that `set` cannot write, and why; empty for the others.
std::string unsettable_reason(int slot)
{
    // The active mode gets its own reason so the error can point to recall.
    if (link::is_read_only_slot(slot))
        return slot == link::slot::kActiveMode ? "the active mode, which only a recall changes (use recall)"
                                               : "read-only: the amplifier reports it";
    if (slot == link::slot::kModeRegister)
        return "the mode register, which the mode commands drive (use recall, rename or delete-mode)";
    if (slot == link::slot::kDeviceAction)
        return "the device action register (use delete-mode or factory-reset)";
    return {};
}

// SLOT=VALUE in the order given; a slot given twice takes its last value.
std::map<int, int> parse_assignments(const std::vector<std::string>& args)
{
    // A std::map iterates by slot number, not by order given. "5=1 3=2 5=9" becomes {3:2, 5:9}, so
    // set later writes 3 before 5.
    std::map<int, int> out;
    for (const auto& a : args) {
        const auto eq = a.find('=');
        if (eq == std::string::npos)
            throw UsageError{"set: expected SLOT=VALUE, not '" + a + "'"};
        const int slot = slot_arg(a.substr(0, eq));
        if (const std::string why = unsettable_reason(slot); !why.empty())
            throw UsageError{"set: slot " + std::to_string(slot) + " is " + why};
        // Values are limited to 0..65535 so the uint16_t cast in cmd_set keeps them exact.
        out[slot] = static_cast<int>(parse_int(a.substr(eq + 1), 0, 65535, "value"));
    }
    return out;
}

int cmd_set(DeviceSession& d, const std::map<int, int>& assignments, std::ostream& out)
{
    std::vector<int> slots;
    for (const auto& [slot, value] : assignments) {
        // write_value changes the local table. confirm_written then waits until the link has sent
        // the values and the amplifier has reported them back.
        d.state().table.write_value(slot, static_cast<std::uint16_t>(value));
        slots.push_back(slot);
    }
    d.confirm_written(slots);
    std::vector<std::string> wrong;
    // Values are compared against what the amplifier reported after the read-back. Only the first
    // mismatch goes into the error.
    for (const auto& [slot, value] : assignments)
        if (d.state().table.value(slot) != value)
            wrong.push_back(std::to_string(slot) + "=" + std::to_string(d.state().table.value(slot)));
    if (!wrong.empty())
        throw std::runtime_error("the amplifier holds other values: " + wrong.front());
    // The count is of distinct slots, after duplicates were merged.
    out << "set " << assignments.size() << " value(s)\n";
    return 0;
}

void set_file(DeviceSession& d, const std::string& path)
{
    // Copies the parameters, sets the file name and writes them back, so other job parameters keep
    // their values.
    link::JobParameters p = d.link().job_parameters();
    p.file_name = path;
    d.link().set_job_parameters(p);
}

int cmd_modes(DeviceSession& d, std::ostream& out)
{
    const int active = d.state().table.value(link::slot::kActiveMode);
    // "*" marks the active mode. raw takes a 0-based index, hence m - 1, and names are decoded in
    // the interface language's code page.
    for (int m = 1; m <= link::kModeCount; ++m)
        out << m << (m == active ? " * " : "   ")
            << text::decode_name(d.state().mode_names.raw(m - 1), text::language_index()) << "\n";
    return 0;
}

// The name in the code page of the interface language, as the amplifier's other tools
// read it, cut between characters to the 20 bytes the amplifier keeps.
std::string rename_bytes(const std::string& name, std::ostream& err)
{
    // e.refused holds the text the code page cannot represent, and e.cut tells whether bytes were
    // dropped to fit kStoredNameBytes.
    const text::EncodedName e = text::encode_name(name, text::language_index(), static_cast<std::size_t>(link::kStoredNameBytes));
    if (!e.ok())
        throw UsageError{"rename: '" + e.refused + "' cannot be stored in a name in code page " +
                         text::code_page(text::language_index()) + " (see --lang)"};
    if (e.bytes.empty())
        throw UsageError{"rename: the name is empty"};
    // A cut name is only a warning on standard error, showing what will be kept; the rename goes
    // on.
    if (e.cut)
        err << "rename: the amplifier keeps " << link::kStoredNameBytes << " bytes of a name: '"
            << text::decode_name(std::span(reinterpret_cast<const std::uint8_t*>(e.bytes.data()), e.bytes.size()),
                                 text::language_index())
            << "'\n";
    return e.bytes;
}

int cmd_rename(DeviceSession& d, int mode, const std::string& name)
{
    // Success needs both the save-success message as the last one shown and the link's
    // confirmation for this mode.
    expect_message(d.run_mode_job(link::job::kStoreModeName, {mode, name}), text::kSaveSucceeded);
    expect_confirmed(d, mode);
    return 0;
}

// Package kinds 1, 2, 4, 5, 3 upgrade through jobs 6, 7, 8, 9, 10.
int upgrade_job_for(int kind)
{
    // Only kinds 1 to 5 reach this, as parse_int checked. The default case therefore serves kind 3
    // only.
    switch (kind) {
    case 1: return link::job::kUpgradeDsp1;
    case 2: return link::job::kUpgradePanel;
    case 4: return link::job::kUpgradeDsp4;
    case 5: return link::job::kUpgradeDsp5;
    default: return link::job::kUpgradeComm;
    }
}

int cmd_upgrade(DeviceSession& d, int kind, const std::string& package)
{
    link::JobParameters p = d.link().job_parameters();
    // package_path is indexed by kind itself (1..5), so this command never sets index 0.
    p.package_path[static_cast<std::size_t>(kind)] = package;
    d.link().set_job_parameters(p);
    expect_message(d.run_job(upgrade_job_for(kind)), text::kUpgradeSucceeded);
    return 0;
}

}  // namespace

constexpr const char* kDeviceUsage =
    "Device commands: qrt812 [TRANSPORT] [--timeout S] [--lang zh-CN|zh-TW|en] COMMAND ...\n"
    "  TRANSPORT: --hid (default), --serial PORT, --tcp HOST[:PORT], --simulate\n"
    "  --timeout S             seconds for the amplifier to answer (default 10, 20 over TCP)\n"
    "  devices                 list matching USB HID devices and serial ports\n"
    "  read                    JSON {device_type, active_mode, values[1934]} of a full read-back\n"
    "  get SLOT...             values of slots as SLOT=VALUE lines\n"
    "  set SLOT=VALUE...       write slots; succeeds when the amplifier reports every value back\n"
    "                          (a slot given twice takes its last value)\n"
    "  save FILE.jib | load FILE.jib\n"
    "  scene save FILE.jis | scene load FILE.jis\n"
    "  modes | recall N | rename N NAME | delete-mode N | factory-reset --yes\n"
    "  upgrade KIND PACKAGE    firmware package of kind 1..5\n"
    "A protected active mode is not read (read, get, save). Once the amplifier answered,\n"
    "a command waits as long as the work progresses.\n";

int run_device_command(const std::string& command, std::vector<std::string> args, std::ostream& out,
                       std::ostream& err)
{
    // Checked before any options are removed, so "--help" anywhere in the arguments prints this
    // usage.
    if (wants_help(args)) {
        out << kDeviceUsage;
        return 0;
    }
    // Removes the transport and --timeout options, so args then hold only the command's operands.
    const ConnectOptions options = take_connect_options(args);
    // Validate everything before connecting, so a typo costs no connection time.
    std::map<int, int> assignments;
    std::string new_name;
    if (command == "read" || command == "modes")
        expect_count(args, 0, 0, command.c_str());
    else if (command == "get")
        expect_count(args, 1, link::kSlotCount, "get SLOT...");
    else if (command == "set")
        assignments = parse_assignments(args), expect_count(args, 1, link::kSlotCount, "set SLOT=VALUE...");
    else if (command == "save" || command == "load")
        expect_count(args, 1, 1, "save|load FILE.jib");
    else if (command == "scene")
        expect_count(args, 2, 2, "scene save|load FILE.jis");
    else if (command == "recall" || command == "delete-mode")
        expect_count(args, 1, 1, "recall|delete-mode N"), mode_arg(args[0]);
    else if (command == "rename")
        expect_count(args, 2, 2, "rename N NAME"), mode_arg(args[0]), new_name = rename_bytes(args[1], err);
    else if (command == "factory-reset") {
        // Exactly one argument, "--yes", is accepted.
        if (args.size() != 1 || args[0] != "--yes")
            throw UsageError{"factory-reset restores every setting of the amplifier: confirm with --yes"};
    } else if (command == "upgrade")
        expect_count(args, 2, 2, "upgrade KIND PACKAGE"), parse_int(args[0], 1, 5, "KIND");
    // Safe to index, because scene needs exactly two arguments.
    if (command == "scene" && args[0] != "save" && args[0] != "load")
        throw UsageError{"scene: save or load"};

    // The progress bar is drawn in place only when standard error is a terminal.
    CliHost host(err, isatty_stderr());
    DeviceSession d(options, host);
    // connect throws if no amplifier answers in time or its settings cannot be read. The command
    // runs only after a full refresh.
    d.connect();

    if (command == "read")
        return cmd_read(d, out);
    if (command == "get")
        return cmd_get(d, args, out);
    if (command == "set")
        return cmd_set(d, assignments, out);
    if (command == "modes")
        return cmd_modes(d, out);
    if (command == "save" || command == "load") {
        set_file(d, args[0]);
        // Save and load show only failure texts, so any message shown means failure.
        expect_silent(d.run_job(command == "save" ? link::job::kSaveModeFile : link::job::kLoadModeFile));
        return 0;
    }
    if (command == "scene") {
        set_file(d, args[1]);
        if (args[0] == "save")
            expect_message(d.run_job(link::job::kSaveScene), text::link_messages::kMachineSceneSaved);
        else
            expect_message(d.run_job(link::job::kLoadScene), text::link_messages::kMachineSceneLoaded);
        return 0;
    }
    if (command == "recall") {
        const int mode = mode_arg(args[0]);
        // Recall shows nothing on success, so success rests on the link's confirmation for the
        // mode.
        expect_silent(d.run_mode_job(link::job::kRecallMode, {mode, {}}));
        expect_confirmed(d, mode);
        return 0;
    }
    if (command == "rename")
        return cmd_rename(d, mode_arg(args[0]), new_name);
    if (command == "delete-mode") {
        const int mode = mode_arg(args[0]);
        expect_message(d.run_mode_job(link::job::kDeleteMode, {mode, {}}), text::kDeleteSucceeded);
        expect_confirmed(d, mode);
        return 0;
    }
    if (command == "factory-reset") {
        expect_silent(d.run_job(link::job::kFactoryReset));
        return 0;
    }
    // Only upgrade reaches this line; KIND is parsed again, already validated.
    return cmd_upgrade(d, static_cast<int>(parse_int(args[0], 1, 5, "KIND")), args[1]);
}

}  // namespace qrt::cli

namespace qrt::cli {

bool is_device_command(const std::string& command)
{
    // "devices" is not listed here; run_cli handles it before this check, without connect options.
    static const char* const kCommands[] = {"read",   "get",    "set",         "save",          "load",
                                            "scene",  "modes",  "recall",      "rename",        "delete-mode",
                                            "factory-reset", "upgrade"};
    return std::any_of(std::begin(kCommands), std::end(kCommands), [&](const char* c) { return command == c; });
}

}  // namespace qrt::cli
