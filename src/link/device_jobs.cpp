// Device jobs run by the link worker: recall, mode information, name store, the modes
// window's commands 32/33, factory reset and delete mode.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "link/file_jobs.h"
#include "link/frame.h"
#include "link/link_engine.h"
#include "link/slot_space.h"
#include "text/shared_rows.h"
#include "text/window_rows.h"

namespace qrt::link {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr int kAttempts = 3;
constexpr std::uint32_t kAnswerWaitMs = 2000;
constexpr std::uint16_t kRecallUnderWay = 0x0600;  // high byte of the mode register during a recall
constexpr std::uint16_t kDeleteModeAction = 0xB500;  // + the mode: the device action that deletes it
constexpr std::array<std::uint8_t, 4> kFactoryResetEntry{0x83, 0x4F, 0xD7, 0xF3};
constexpr int kResetSteps = 100;             // the device needs about 10 s to restore itself
constexpr std::uint32_t kResetStepMs = 100;

void say(LinkEngine& link, const text::TextRow& row) { link.message(text::tr(row)); }

int active_mode(LinkEngine& link) { return link.state().table.value(slot::kActiveMode) & 0xFF; }

bool is_set(const std::atomic<std::int32_t>& marker) { return marker.load(std::memory_order_acquire) != 0; }

// Up to three sends of one frame, each waiting for the answer that sets marker.
bool send_until_marked(LinkEngine& link, std::uint8_t command, std::span<const std::uint8_t> payload,
                       std::atomic<std::int32_t>& marker)
{
    return link.send_until(command, payload, kAnswerWaitMs, kAttempts, [&] { return is_set(marker); });
}

void record(LinkEngine& link, int k, int mode, bool confirmed) { link.record_mode_job({k, mode, confirmed}); }

// ---- confirmations: what the device reports after a job acted ----

bool reports_active_mode(LinkEngine& link, int mode)
{
    SlotRecord& active = link.state().table[slot::kActiveMode];
    active.received.store(0, kRelaxed);
    std::vector<std::uint8_t> request;
    append_read_entry(request, slot::kActiveMode);
    return link.send_until(cmd::kRead, request, kAnswerWaitMs, kAttempts, [&] {
        return active.received.load(std::memory_order_acquire) > 0 && (active.value.load(kRelaxed) & 0xFF) == mode;
    });
}

// Answers to earlier queries may still be on their way with the old name; only the
// expected name ends the wait early.
bool reports_mode_name(LinkEngine& link, int mode, const std::string& expected)
{
    auto& names = link.state().mode_names;
    names.set_received(mode, false);
    const std::array<std::uint8_t, 1> payload{static_cast<std::uint8_t>(mode)};
    return link.send_until(cmd::kModeInfo, payload, kAnswerWaitMs, kAttempts, [&] {
        return names.received(mode) && stored_mode_name(names.name(mode - 1)) == expected;
    });
}

// ---- the jobs ----

void show_recall_progress(LinkEngine& link)
{
    link.progress_show(text::tr(text::link_messages::kRecallProgress), 100);
}

void recall_mode(LinkEngine& link)
{
    auto& state = link.state();
    const int mode = link.mode_job_target().mode;
    SlotRecord& reg = state.table[slot::kModeRegister];
    reg.value.store(static_cast<std::uint16_t>(kRecallUnderWay | mode), kRelaxed);
    reg.pending.store(1, std::memory_order_release);
    state.markers.recall.store(0, kRelaxed);
    const std::array<std::uint8_t, 1> payload{static_cast<std::uint8_t>(mode)};
    for (int attempt = 0; attempt < kAttempts && !is_set(state.markers.recall); ++attempt) {
        link.send_until(cmd::kRecall, payload, kAnswerWaitMs, 1, [&] { return is_set(state.markers.recall); });
        link.sleep(100);  // the device switches modes before it answers anything else
    }
    if (!is_set(state.markers.recall)) {
        record(link, job::kRecallMode, mode, false);
        say(link, text::link_messages::kRecallFailed);
        return;
    }
    reg.pending.store(0, kRelaxed);
    reg.value.store(0, kRelaxed);
    show_recall_progress(link);
    link.sleep(200);
    const bool confirmed = reports_active_mode(link, mode);
    link.display_refresh();
    link.post(linkmsg::kTableRefreshed, 0);
    record(link, job::kRecallMode, mode, confirmed);
    if (!confirmed)
        say(link, text::link_messages::kRecallFailed);
}

void refresh_after_recall(LinkEngine& link)
{
    show_recall_progress(link);
    link.display_refresh();
    link.post(linkmsg::kTableRefreshed, 0);
}

void mode_information(LinkEngine& link)
{
    auto& names = link.state().mode_names;
    const int mode = link.mode_job_target().mode;
    link.state().markers.mode_info.store(0, kRelaxed);
    names.set_received(mode, false);
    link.sleep(10);
    const std::array<std::uint8_t, 1> payload{static_cast<std::uint8_t>(mode)};
    const bool answered =
        link.send_until(cmd::kModeInfo, payload, kAnswerWaitMs, kAttempts, [&] { return names.received(mode); });
    record(link, job::kModeInfo, mode, answered);
}

void store_mode_name(LinkEngine& link)
{
    const ModeJobTarget target = link.mode_job_target();
    bool confirmed = false;
    if (store_mode_name_on_device(link, target.mode, target.name)) {
        link.mode_name_refresh(0);
        confirmed = reports_mode_name(link, target.mode, stored_mode_name(target.name));
    }
    record(link, job::kStoreModeName, target.mode, confirmed);
    say(link, confirmed ? text::kSaveSucceeded : text::kSaveFailed);
    link.state().table[slot::kModeRegister].pending.store(0, kRelaxed);
}

// Commands 32 and 33. The marker is cleared first: a stale acknowledgement from an
// earlier request must not count as this one's.
bool modes_request(LinkEngine& link, std::uint8_t command, std::atomic<std::int32_t>& marker)
{
    static constexpr std::array<std::uint8_t, 2> kPayload{1, 1};
    marker.store(0, kRelaxed);
    return send_until_marked(link, command, kPayload, marker);
}

// Jobs 16 and 17 write the device action register with a fixed entry, up to three times
// until the device echoes that very entry. The retry count and pending mark of the
// register are kept as the idle link keeps them. Returns whether the echo came.
bool write_device_action(LinkEngine& link, const std::array<std::uint8_t, 4>& entry)
{
    SlotRecord& action = link.state().table[slot::kDeviceAction];
    auto& echo = link.state().markers.write_echo;
    const std::uint32_t expected = static_cast<std::uint32_t>(entry[0]) << 24 | entry[1] << 16 | entry[2] << 8 | entry[3];
    echo.store(0, kRelaxed);
    auto echoed = [&] { return echo.load(std::memory_order_acquire) == expected; };
    for (int attempt = 0; attempt < kAttempts && !echoed(); ++attempt) {
        const std::uint8_t retries = action.retry.load(kRelaxed);
        if (retries > 9) {
            action.retry.store(0, kRelaxed);
            action.pending.store(0, kRelaxed);
        } else {
            action.retry.store(static_cast<std::uint8_t>(retries + 1), kRelaxed);
        }
        link.send_until(cmd::kWrite, entry, link.timing().single_wait, 1, echoed);
    }
    return echoed();
}

void refresh_after_device_action(LinkEngine& link)
{
    link.display_refresh();
    link.mode_name_refresh(active_mode(link));
    link.post(linkmsg::kTableRefreshed, 0);
}

void factory_reset(LinkEngine& link)
{
    link.sleep(100);
    const bool acknowledged = write_device_action(link, kFactoryResetEntry);
    link.progress_show(text::tr(text::link_messages::kFactoryResetProgress), 100);
    // The full wait even when the device did not answer: it may be resetting already.
    for (int step = 0; step < kResetSteps && link.is_running(); ++step) {
        link.progress_set(step);
        link.sleep(kResetStepMs);
    }
    refresh_after_device_action(link);
    // A reset the device never acknowledged is not reported as done.
    if (!acknowledged)
        say(link, text::kWriteDataFailed);
    link.progress_hide();
}

void delete_mode(LinkEngine& link)
{
    link.sleep(100);
    const int mode = link.mode_job_target().mode;
    const auto action = static_cast<std::uint16_t>(kDeleteModeAction + mode);
    const std::array<std::uint8_t, 4> entry{static_cast<std::uint8_t>(slot::kDeviceAction >> 8),
                                            static_cast<std::uint8_t>(slot::kDeviceAction & 0xFF),
                                            static_cast<std::uint8_t>(action >> 8),
                                            static_cast<std::uint8_t>(action & 0xFF)};
    const bool acknowledged = write_device_action(link, entry);
    link.sleep(500);
    refresh_after_device_action(link);
    // Done when the device names the mode no more: a deleted mode has an empty name.
    const bool confirmed = acknowledged && reports_mode_name(link, mode, "");
    record(link, job::kDeleteMode, mode, confirmed);
    say(link, confirmed ? text::kDeleteSucceeded : text::kWriteDataFailed);
    link.progress_hide();
}

}  // namespace

bool store_mode_name_on_device(LinkEngine& link, int mode, std::string_view name)
{
    auto& state = link.state();
    std::array<std::uint8_t, 1 + kStoredNameBytes> payload{};
    payload[0] = static_cast<std::uint8_t>(mode);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), kStoredNameBytes), payload.begin() + 1);
    state.markers.name_stored.store(0, kRelaxed);
    return send_until_marked(link, cmd::kStoreName, payload, state.markers.name_stored);
}

bool store_current_mode_name(LinkEngine& link)
{
    auto& state = link.state();
    std::string name;
    for (std::size_t i = 0; i < kStoredNameBytes; ++i)
        name.push_back(static_cast<char>(state.last_mode_name[i].load(kRelaxed)));
    return store_mode_name_on_device(link, state.table.value(slot::kModeRegister) & 0xFF, name);
}

void run_device_job(LinkEngine& link, int k)
{
    auto& markers = link.state().markers;
    switch (k) {
    case job::kRecallMode: recall_mode(link); break;
    case job::kRefreshAfterRecall: refresh_after_recall(link); break;
    case job::kModeInfo: mode_information(link); break;
    case job::kStoreModeName: store_mode_name(link); break;
    case job::kModesRecallRequest:
        if (!modes_request(link, cmd::kModesRecall, markers.modes_recall))
            say(link, text::link_messages::kRecallFailed);
        break;
    case job::kModesStoreRequest:
        say(link, modes_request(link, cmd::kModesStore, markers.modes_store) ? text::kSaveSucceeded
                                                                              : text::kSaveFailed);
        break;
    case job::kFactoryReset: factory_reset(link); break;
    case job::kDeleteMode: delete_mode(link); break;
    default: break;
    }
}

}  // namespace qrt::link
