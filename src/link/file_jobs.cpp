// File jobs of the link worker: mode files to and from the amplifier, the partial mode
// load of the modes window, and whole-machine scenes of all 8 stored modes.
#include "link/file_jobs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "link/channel_slots.h"
#include "link/frame.h"
#include "link/link_engine.h"
#include "link/slot_space.h"
#include "presets/preset_file.h"
#include "text/code_page.h"
#include "text/shared_rows.h"
#include "text/text_row.h"
#include "text/window_rows.h"

namespace qrt::link {

namespace {

using presets::PresetFile;
// A mode file holds one value per slot; the file format keeps its own count.
static_assert(PresetFile::kValuesPerMode == kSlotCount);
namespace msg = text::link_messages;

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr int kRepairPasses = 5;
constexpr int kModeCompleteReads = kSlotCount - 1;    // a stored mode read with this many slots is whole
constexpr int kModeCompleteAcks = 1545;    // a stored mode written with this many acknowledged
constexpr int kMarkerAttempts = 5;
constexpr int kRecallAttempts = 3;
constexpr std::uint32_t kRecallWaitMs = 2000;
constexpr double kSceneReadSteps = double{kSlotCount} * kModeCount;
constexpr double kSceneLoadSteps = double{kSceneModeSteps} * kModeCount;

void say(LinkEngine& link, const text::TextRow& row) { link.message(text::tr(row)); }

// Slots a mode file load leaves alone: the device owns them. The device action register
// is never replayed either: a value saved after a delete (0xB500 + m) would delete a
// stored mode again, and the factory-reset value would wipe the device.
bool never_loaded(int s)
{
    return s == slot::kDeviceOwnedA || s == slot::kDeviceOwnedB || s == slot::kActiveMode ||
           s == slot::kModeRegister || s == slot::kDeviceAction;
}

int active_mode(LinkEngine& link) { return link.state().table.value(slot::kActiveMode) & 0xFF; }

int count_pending(const ParamTable& table, int end)
{
    int n = 0;
    for (int s = 0; s < end; ++s)
        n += table[s].pending.load(kRelaxed) != 0;
    return n;
}

// ---- mode files ----

void save_mode_file(LinkEngine& link)
{
    const std::string name = link.job_parameters().file_name;
    if (name.empty())
        return say(link, text::kEnterFileName);
    auto& state = link.state();
    if (!link.full_read_back() || state.protection.active_mode_protected.load(kRelaxed) != 0)
        return say(link, text::kSaveFailed);
    std::array<std::uint16_t, kSlotCount> raw{};
    state.table.copy_out(raw.data());
    const std::vector<int> values(raw.begin(), raw.end());
    PresetFile file;
    file.set_device_type(state.identity.device_type.load(kRelaxed));
    // The file component writes atomically, so a failure leaves no partial file behind;
    // the user still has to learn that nothing was saved.
    if (file.write_mode_file(name, values) != presets::kFileOk)
        say(link, text::kSaveFailed);
}

// Reads a mode file for a load and checks it may go to this device; false after the
// message that says why not.
bool read_loadable_mode_file(LinkEngine& link, const std::string& name, PresetFile& file, bool partial)
{
    if (name.empty()) {
        say(link, text::kEnterFileName);
        return false;
    }
    if (file.read_mode_file_with_fallback(name) != presets::kFileOk) {
        say(link, text::kNoFiles);
        return false;
    }
    if (file.lock_flag() != 0) {
        say(link, text::kDataHasPassword);
        return false;
    }
    if (file.device_type() != link.state().identity.device_type.load(kRelaxed)) {
        say(link, text::kWrongFileVersion);
        if (partial)
            link.job_flag(job::kModesStoreRequest).store(0, kRelaxed);
        return false;
    }
    return true;
}

// What a load marked pending goes to the device, then a read-back shows what it took.
void send_loaded_slots(LinkEngine& link)
{
    // The engine reports progress as slots no longer pending, out of the whole table.
    link.progress_show(text::tr(msg::kUpdateSceneDataProgress), kSlotCount);
    link.send_all_pending();
    link.full_read_back();
    if (!link.is_connected())
        say(link, text::kWriteDataFailed);
    link.post(linkmsg::kTableRefreshed, 0);
}

void load_mode_file(LinkEngine& link)
{
    PresetFile file;
    if (!read_loadable_mode_file(link, link.job_parameters().file_name, file, false))
        return;
    const auto& values = file.mode_values();
    // The last slot (1933) is never loaded; a shorter file from older firmware loads
    // every value it holds.
    const int end = std::min(file.mode_value_count(), kSlotCount - 1);
    for (int s = 0; s < end; ++s)
        if (!never_loaded(s))
            link.state().table.write_value(s, static_cast<std::uint16_t>(values[s]));
    send_loaded_slots(link);
}

void load_partial_mode_file(LinkEngine& link)
{
    const JobParameters params = link.job_parameters();
    PresetFile file;
    if (!read_loadable_mode_file(link, params.file_name, file, true))
        return;
    const auto& values = file.mode_values();
    ParamTable& table = link.state().table;
    for (const int s : params.partial_slots) {
        if (!ParamTable::is_slot(s) || s >= file.mode_value_count() || s == slot::kDeviceAction)
            continue;  // the list comes from a window: a bad entry loads nothing
        table[s].value.store(static_cast<std::uint16_t>(values[s]), kRelaxed);
        table[s].received.store(1, kRelaxed);
        table[s].pending.store(1, std::memory_order_release);
    }
    send_loaded_slots(link);
}

// ---- whole-machine scenes: transfer runs of one stored mode ----

int run_length_at(int start, int end) { return std::min(kSceneRunLength, end - start); }

std::array<std::uint8_t, 4> run_header(int mode, int start, int length)
{
    return {static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(length),
            static_cast<std::uint8_t>(start >> 8), static_cast<std::uint8_t>(start & 0xFF)};
}

void request_run(LinkEngine& link, int mode, int start)
{
    const auto header = run_header(mode, start, run_length_at(start, kSlotCount));
    link.send_and_wait(cmd::kTransferRead, header, link.timing().readback_wait);
}

void send_run(LinkEngine& link, int mode, int start, int length)
{
    const auto header = run_header(mode, start, length);
    std::vector<std::uint8_t> payload(header.begin(), header.end());
    for (int k = 0; k < length; ++k) {
        const std::uint16_t v = link.state().transfer.value(start + k);
        payload.push_back(static_cast<std::uint8_t>(v >> 8));
        payload.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    link.send_and_wait(cmd::kTransferWrite, payload, link.timing().batch_wait);
}

// Reads stored mode `mode` (1..8) through the transfer table; false when it stayed
// incomplete or the link dropped.
bool read_stored_mode(LinkEngine& link, int mode, std::vector<int>& values)
{
    ParamTable& transfer = link.state().transfer;
    transfer.clear();
    const double done_before = double{kSlotCount} * (mode - 1);
    for (int start = 0; start < kSlotCount && link.is_connected(); start += kSceneRunLength) {
        request_run(link, mode, start);
        link.progress_set(done_before + transfer.count_received());
    }
    for (int pass = 0; pass < kRepairPasses && transfer.count_received() < kSlotCount; ++pass) {
        for (int s = 0; s < kSlotCount && link.is_connected();) {
            if (transfer[s].received.load(kRelaxed) != 0) {
                ++s;
                continue;
            }
            request_run(link, mode, s);
            s += run_length_at(s, kSlotCount);
        }
        link.progress_set(done_before + transfer.count_received());
    }
    if (!link.is_connected() || transfer.count_received() < kModeCompleteReads)
        return false;
    for (int s = 0; s < kSlotCount; ++s)
        values[s] = transfer.value(s);
    return true;
}

void save_scene(LinkEngine& link)
{
    const std::string name = link.job_parameters().file_name;
    if (name.empty())
        return say(link, text::kEnterFileName);
    auto& state = link.state();
    PresetFile file;
    if (file.prepare_scene(PresetFile::kValuesPerMode) != presets::kFileOk)
        return say(link, msg::kMachineSceneSaveFailed);
    store_current_mode_name(link);
    link.sleep(500);
    link.progress_show(text::tr(msg::kReadAllScenariosProgress), kSceneReadSteps);
    std::vector<int> values(kSlotCount);
    for (int mode = 1; mode <= kModeCount; ++mode) {
        // A mode that is incomplete, or cannot be stored, fails the whole save.
        if (!read_stored_mode(link, mode, values) || file.store_mode(mode - 1, values) != presets::kFileOk)
            return say(link, msg::kMachineSceneSaveFailed);
    }
    std::vector<std::uint8_t> names;
    for (int m = 0; m < kModeCount; ++m) {
        const auto entry = state.mode_names.raw(m);
        names.insert(names.end(), entry.begin(), entry.end());
    }
    file.set_name_block(names);
    file.set_device_type(state.identity.device_type.load(kRelaxed));
    say(link, file.write_scene(name) == presets::kFileOk ? msg::kMachineSceneSaved : msg::kMachineSceneSaveFailed);
}

// ---- whole-machine scenes: loading ----

// Every check before the first byte goes to the device, so a bad file never leaves the
// amplifier half loaded.
bool read_loadable_scene(LinkEngine& link, const std::string& name, PresetFile& file)
{
    if (name.empty()) {
        say(link, text::kEnterFileName);
        return false;
    }
    const auto r = file.read_scene(name, kModeCount - 1);
    if (r != presets::kFileOk || file.values_per_mode() != PresetFile::kValuesPerMode ||
        file.value_count() < PresetFile::kValuesPerMode * kModeCount ||
        file.device_type() != link.state().identity.device_type.load(kRelaxed)) {
        say(link, text::kWrongFileVersion);
        return false;
    }
    if (file.lock_flag() != 0) {
        say(link, text::kDataHasPassword);
        return false;
    }
    return true;
}

int count_acknowledged(const ParamTable& transfer) { return kSceneLoadEnd - count_pending(transfer, kSceneLoadEnd); }

bool send_mode_runs(LinkEngine& link, int mode)
{
    const ParamTable& transfer = link.state().transfer;
    const double done_before = double{kSceneModeSteps} * (mode - 1);
    auto show = [&] { link.progress_set(done_before + std::min(count_acknowledged(transfer), kSceneModeSteps)); };
    for (int start = 0; start < kSceneLoadEnd && link.is_connected(); start += kSceneRunLength) {
        send_run(link, mode, start, run_length_at(start, kSceneLoadEnd));
        show();
    }
    for (int pass = 0; pass < kRepairPasses && count_acknowledged(transfer) < kSceneLoadEnd; ++pass) {
        for (int s = 0; s < kSceneLoadEnd && link.is_connected();) {
            if (transfer[s].pending.load(kRelaxed) == 0) {
                ++s;
                continue;
            }
            const int length = run_length_at(s, kSceneLoadEnd);
            send_run(link, mode, s, length);
            s += length;
        }
        show();
    }
    return link.is_connected() && count_acknowledged(transfer) >= kModeCompleteAcks;
}

// The amplifier keeps 20 bytes of the 25 a file holds: a Chinese name is cut before a
// character that would not fit whole.
void send_mode_name(LinkEngine& link, int mode, const std::vector<std::uint8_t>& name_block)
{
    std::array<std::uint8_t, 1 + kStoredNameBytes> payload{};
    payload[0] = static_cast<std::uint8_t>(mode);
    const std::size_t from = static_cast<std::size_t>(mode - 1) * PresetFile::kNameEntryLength;
    const std::span<const std::uint8_t> entry =
        from < name_block.size() ? std::span<const std::uint8_t>(name_block).subspan(from) : std::span<const std::uint8_t>{};
    const std::size_t whole = text::whole_characters(entry.first(std::min<std::size_t>(entry.size(), PresetFile::kNameEntryLength)),
                                                     kStoredNameBytes, text::language_index());
    for (std::size_t i = 0; i < whole; ++i)
        payload[1 + i] = entry[i];
    link.send_and_wait(cmd::kTransferName, payload, link.timing().batch_wait);
}

bool mark_mode_complete(LinkEngine& link, int mode)
{
    SlotRecord& marker = link.state().transfer[slot::kModeComplete];
    marker.value.store(1, kRelaxed);
    marker.pending.store(1, std::memory_order_release);
    for (int attempt = 0; attempt < kMarkerAttempts && marker.pending.load(std::memory_order_acquire) != 0; ++attempt)
        send_run(link, mode, slot::kModeComplete, 1);
    return marker.pending.load(std::memory_order_acquire) == 0;
}

bool load_stored_mode(LinkEngine& link, const PresetFile& file, int mode)
{
    ParamTable& transfer = link.state().transfer;
    transfer.clear();
    const auto first = file.all_mode_values().begin() + static_cast<std::ptrdiff_t>(mode - 1) * file.values_per_mode();
    for (int s = 0; s < kSlotCount; ++s)
        transfer[s].value.store(static_cast<std::uint16_t>(first[s]), kRelaxed);
    for (int s = 0; s < kSceneLoadEnd; ++s)
        transfer[s].pending.store(1, std::memory_order_release);
    if (!send_mode_runs(link, mode))
        return false;
    send_mode_name(link, mode, file.name_block());
    if (!mark_mode_complete(link, mode))
        return false;
    link.sleep(500);
    return true;
}

void select_current_mode(LinkEngine& link)
{
    auto& recall = link.state().markers.recall;
    const int current = active_mode(link);
    if (current < 1 || current > kModeCount)
        return;  // never reported: there is nothing to select again
    const std::array<std::uint8_t, 1> mode{static_cast<std::uint8_t>(current)};
    recall.store(0, kRelaxed);
    for (int attempt = 0; attempt < kRecallAttempts && recall.load(std::memory_order_acquire) == 0; ++attempt)
        link.send_and_wait(cmd::kRecall, mode, kRecallWaitMs);
}

void load_scene(LinkEngine& link)
{
    PresetFile file;
    if (!read_loadable_scene(link, link.job_parameters().file_name, file))
        return;
    link.progress_show(text::tr(msg::kUpdateAllScenariosProgress), kSceneLoadSteps);
    for (int mode = 1; mode <= kModeCount; ++mode)
        if (!load_stored_mode(link, file, mode))
            return say(link, msg::kMachineSceneLoadFailed);
    link.sleep(2000);
    select_current_mode(link);
    link.sleep(1000);
    link.state().table.clear_all_marks();
    link.full_read_back();
    link.mode_name_refresh(active_mode(link));
    link.post(linkmsg::kTableRefreshed, 0);
    say(link, msg::kMachineSceneLoaded);
}

}  // namespace

// Every channel parameter of the six outputs but the mutes: all equaliser band records,
// both crossover filters, the limiter, output level and delay. A partial load brings the
// tonal tuning of a mode file over while the amplifier keeps its inputs, routing, mutes,
// mode register and other device-owned state.
std::vector<int> default_partial_slots()
{
    std::vector<int> slots;
    for (int c = 0; c < kOutputChannels; ++c)
        for (int p = 0; p < kChannelParams; ++p)
            if (p != param::kOutputMute)
                slots.push_back(kChannelSlots[c][p]);
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    return slots;
}

void run_file_job(LinkEngine& link, int k)
{
    switch (k) {
    case job::kSaveModeFile: save_mode_file(link); break;
    case job::kLoadModeFile: load_mode_file(link); break;
    case job::kLoadPartialFile: load_partial_mode_file(link); break;
    case job::kSaveScene: save_scene(link); break;
    case job::kLoadScene: load_scene(link); break;
    default: break;
    }
}

}  // namespace qrt::link
