// Device jobs run by the link worker: recall, mode information, name store, the modes
// window's commands 32/33, factory reset and delete mode.
#include <array>
#include <cstdint>
#include <span>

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
constexpr int kResetSteps = 100;             // the device needs about 10 s to restore itself
constexpr std::uint32_t kResetStepMs = 100;

void say(LinkEngine& link, const text::TextRow& row) { link.message(text::tr(row)); }

std::uint8_t mode_register_low(LinkEngine& link)
{
    return static_cast<std::uint8_t>(link.state().table.value(slot::kModeRegister) & 0xFF);
}

int active_mode(LinkEngine& link) { return link.state().table.value(slot::kActiveMode) & 0xFF; }

// Up to three sends of one frame, each waiting for the answer that sets marker.
bool send_until_marked(LinkEngine& link, std::uint8_t command, std::span<const std::uint8_t> payload,
                       std::atomic<std::int32_t>& marker)
{
    for (int attempt = 0; attempt < kAttempts && marker.load(std::memory_order_acquire) == 0; ++attempt)
        link.send_and_wait(command, payload, kAnswerWaitMs);
    return marker.load(std::memory_order_acquire) != 0;
}

void show_recall_progress(LinkEngine& link)
{
    link.progress_show(text::tr(text::link_messages::kRecallProgress), 100);
}

void recall_mode(LinkEngine& link)
{
    auto& state = link.state();
    SlotRecord& reg = state.table[slot::kModeRegister];
    reg.value.fetch_or(0x0600, kRelaxed);
    reg.pending.store(1, std::memory_order_release);
    state.markers.recall.store(0, kRelaxed);
    const std::array<std::uint8_t, 1> mode{mode_register_low(link)};
    for (int attempt = 0; attempt < kAttempts && state.markers.recall.load(std::memory_order_acquire) == 0;
         ++attempt) {
        link.send_and_wait(cmd::kRecall, mode, kAnswerWaitMs);
        link.sleep(100);  // the device switches modes before it answers anything else
    }
    if (state.markers.recall.load(std::memory_order_acquire) == 0) {
        say(link, text::link_messages::kRecallFailed);
        return;
    }
    reg.pending.store(0, kRelaxed);
    reg.value.store(0, kRelaxed);
    show_recall_progress(link);
    link.sleep(200);
    link.display_refresh();
    link.post(linkmsg::kTableRefreshed, 0);
}

void refresh_after_recall(LinkEngine& link)
{
    show_recall_progress(link);
    link.display_refresh();
    link.post(linkmsg::kTableRefreshed, 0);
}

void mode_information(LinkEngine& link)
{
    auto& marker = link.state().markers.mode_info;
    marker.store(0, kRelaxed);
    link.sleep(10);
    const std::array<std::uint8_t, 1> mode{mode_register_low(link)};
    send_until_marked(link, cmd::kModeInfo, mode, marker);
}

void store_mode_name(LinkEngine& link)
{
    if (store_current_mode_name(link)) {
        link.mode_name_refresh(0);
        say(link, text::kSaveSucceeded);
    } else {
        say(link, text::kSaveFailed);
    }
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

// Jobs 16 and 17 write the device action register with a fixed entry. The retry count
// and pending mark of slot 1566 are kept as the idle link keeps them; an attempt that got
// no answer at all is repeated as well. Returns whether any attempt was answered.
bool write_device_action(LinkEngine& link, const std::array<std::uint8_t, 4>& entry)
{
    SlotRecord& action = link.state().table[slot::kDeviceAction];
    bool answered = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::uint8_t retries = action.retry.load(kRelaxed);
        if (retries > 9) {
            action.retry.store(0, kRelaxed);
            action.pending.store(0, kRelaxed);
        } else {
            action.retry.store(static_cast<std::uint8_t>(retries + 1), kRelaxed);
        }
        answered = link.send_and_wait(cmd::kWrite, entry, link.timing().single_wait) || answered;
        if (answered && action.pending.load(std::memory_order_acquire) == 0)
            break;
    }
    return answered;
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
    write_device_action(link, {0x83, 0x4F, 0xD7, 0xF3});
    link.progress_show(text::tr(text::link_messages::kFactoryResetProgress), 100);
    // The full wait even when the device did not answer: it may be resetting already.
    for (int step = 0; step < kResetSteps && link.is_running(); ++step) {
        link.progress_set(step);
        link.sleep(kResetStepMs);
    }
    refresh_after_device_action(link);
    link.progress_hide();
}

void delete_mode(LinkEngine& link)
{
    link.sleep(100);
    const std::uint8_t mode = mode_register_low(link);
    const bool answered = write_device_action(link, {0x06, 0x1E, 0xB5, mode});
    link.sleep(500);
    refresh_after_device_action(link);
    // A delete the device never answered is not reported as done.
    say(link, answered ? text::kDeleteSucceeded : text::kWriteDataFailed);
    link.progress_hide();
}

}  // namespace

bool store_current_mode_name(LinkEngine& link)
{
    auto& state = link.state();
    std::array<std::uint8_t, 21> payload{};
    payload[0] = mode_register_low(link);
    for (std::size_t i = 0; i < 20; ++i)
        payload[i + 1] = state.last_mode_name[i].load(kRelaxed);
    state.markers.name_stored.store(0, kRelaxed);
    return send_until_marked(link, cmd::kStoreName, payload, state.markers.name_stored);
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
