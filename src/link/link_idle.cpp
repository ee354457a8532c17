// The worker's idle loop: pending writes in batches, single read requests, change
// announcements, queued jobs, the idle poll and the presence write.
#include "link/link_engine.h"

#include "link/frame.h"
#include "link/wifi_settings.h"

namespace qrt::link {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr int kRetryLimit = 10;  // a slot is given up after its 11th transmission
constexpr int kWifiRetryLimit = 9;  // a tunnelled WiFi command is given up after its 9th retry
constexpr int kIdlePollAt = 15;
constexpr int kPresenceEvery = 40;
constexpr std::uint8_t kModeInfoRequest = 0x05;  // high byte of slot 1563: ask for mode information

// Steps one slot forward and wraps from the last slot to 0, so kSlotCount steps from any start
// visit each slot exactly once.
int next_slot(int s) { return s + 1 >= kSlotCount ? 0 : s + 1; }
}  // namespace

void LinkEngine::idle_loop()
{
    // Leaves the connected phase once silence misses reach the profile's limit, the link drops,
    // the engine stops, or an iteration reports it cannot go on.
    while (miss_count_.load(kRelaxed) < timing_.miss_limit && is_connected() && is_running()) {
        if (!idle_iteration())
            break;
    }
}

bool LinkEngine::idle_iteration()
{
    clock_.sleep_ms(10);
    // Nothing is sent while paused; the check after the wait catches a drop or stop that happened
    // during the pause.
    while (paused() && is_running())
        clock_.sleep_ms(10);
    if (!is_connected() || !is_running())
        return false;
    // WiFi commands are tunnelled only over a transport that is not itself WiFi.
    if (transport_->kind() != TransportKind::Wifi)
        send_wifi_request();
    send_pending_batch();
    send_read_requests();
    announce_received();
    run_jobs();
    idle_poll();
    presence_write();
    clock_.sleep_ms(40);
    return true;
}

void LinkEngine::send_wifi_request()
{
    const int index = wifi_->next_pending(wifi_cursor_);
    if (index >= 0) {
        // add_retry counts this attempt; past the limit the command is given up without being
        // sent.
        if (wifi_->add_retry(index) > kWifiRetryLimit) {
            wifi_->give_up(index);
        } else {
            const std::string text = wifi_->text(index);
            const bool answered = send_and_wait(
                cmd::kWifiText, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                timing_.single_wait);
            waited_idle_send_result(answered);
        }
        // Any tunnelled command, sent or given up, restarts the idle count and so delays the idle
        // poll.
        idle_counter_ = 0;
    }
    wifi_->show_confirmations(host_);
}

void LinkEngine::send_pending_batch()
{
    // The cursor keeps its place after the last batch, so later slots get their turn before the
    // scan wraps; a cursor past the end restarts at 1, and the wrap still reaches slot 0.
    if (write_cursor_ >= kSlotCount)
        write_cursor_ = 1;
    int s = write_cursor_;
    for (int i = 0; i < kSlotCount; ++i, s = next_slot(s)) {
        if (state_.table[s].pending.load(std::memory_order_acquire) > 0) {
            write_cursor_ = s;
            build_and_send_writes(s, kMaxWriteEntries);
            idle_counter_ = 0;
            return;
        }
    }
}

void LinkEngine::build_and_send_writes(int start, int n)
{
    std::vector<std::uint8_t> payload;
    payload.reserve(static_cast<std::size_t>(n) * 4);
    int taken = 0, last = start;
    int s = start;
    for (int i = 0; i < kSlotCount && taken < n; ++i, s = next_slot(s)) {
        SlotRecord& r = state_.table[s];
        if (r.pending.load(std::memory_order_acquire) <= 0)
            continue;
        const std::uint16_t value = r.value.load(kRelaxed);
        // A pending mode register whose high byte is 0x05 becomes a mode information query for the
        // mode in its low byte (value 0x0503 asks about mode 3); this function leaves the
        // register's pending mark set and its cursor on it.
        if (s == slot::kModeRegister && (value >> 8) == kModeInfoRequest) {
            // The mode register asks for mode information instead of being written.
            const std::uint8_t mode[] = {static_cast<std::uint8_t>(value & 0xFF)};
            write_cursor_ = slot::kModeRegister;
            const bool answered = send_and_wait(cmd::kModeInfo, mode, timing_.single_wait);
            waited_idle_send_result(answered);
            return;
        }
        append_write_entry(payload, s, value);
        // fetch_add returns the count before this send: when it was already 10, the entry still
        // goes out as its 11th transmission, and the slot is then cleared so it is not resent.
        const std::uint8_t old = r.retry.fetch_add(1, kRelaxed);
        if (old >= kRetryLimit) {
            r.retry.store(0, kRelaxed);
            r.pending.store(0, kRelaxed);
        }
        ++taken;
        last = s;
    }
    if (taken == 0)
        return;
    // The next batch starts just after the last slot taken.
    write_cursor_ = next_slot(last);
    const bool answered = send_and_wait(cmd::kWrite, payload, timing_.single_wait);
    waited_idle_send_result(answered);
}

void LinkEngine::waited_idle_send_result(bool answered)
{
    // A missing answer is tolerated while the transport lives; once it is dead, the link is marked
    // down, which ends idle_loop.
    if (answered || transport_alive())
        return;
    if (is_running())
        progress_hide();
    connected_.store(false, std::memory_order_release);
}

void LinkEngine::send_read_requests()
{
    // One frame per requested slot, sent without waiting for an answer; the flag is cleared
    // whether or not the frame was written.
    for (int s = 0; s < kSlotCount; ++s) {
        SlotRecord& r = state_.table[s];
        if (r.read_request.load(kRelaxed) <= 0)
            continue;
        std::vector<std::uint8_t> payload;
        append_read_entry(payload, s);
        send_frame(cmd::kRead, payload);
        r.read_request.store(0, kRelaxed);
        clock_.sleep_ms(10);
    }
}

void LinkEngine::announce_received()
{
    // Slot 0 is never announced here; each received mark becomes one slot-changed post and is
    // cleared, so a change is announced once.
    for (int s = 1; s < kSlotCount; ++s) {
        SlotRecord& r = state_.table[s];
        if (r.received.load(std::memory_order_acquire) > 0) {
            r.received.store(0, kRelaxed);
            post(linkmsg::kSlotChanged, s);
        }
    }
}

void LinkEngine::run_jobs()
{
    // Jobs run in index order within one iteration, so several queued jobs can run back to back;
    // index 0 is the upgrade-running flag, not a job.
    for (int k = 1; k < job::kCount; ++k) {
        if (jobs_[k].load(std::memory_order_acquire) < 1)
            continue;
        clock_.sleep_ms(100);
        take_job(k);
        run_job(k);
        if (is_running())
            progress_hide();
        // Counted for every job run, whatever its result.
        jobs_completed_.fetch_add(1, std::memory_order_acq_rel);
        running_job_.store(0, std::memory_order_release);
        idle_counter_ = 0;
    }
}

void LinkEngine::run_job(int k)
{
    // File jobs and upgrades are picked by number; any other index goes to the device job body.
    if (k == job::kSaveModeFile || k == job::kLoadModeFile || k == job::kLoadPartialFile ||
        k == job::kSaveScene || k == job::kLoadScene)
        run_file_job(*this, k);
    else if (k >= job::kUpgradeDsp1 && k <= job::kUpgradeComm)
        run_upgrade_job(*this, k);
    else
        run_device_job(*this, k);
}

void LinkEngine::idle_poll()
{
    // The counter grows once per quiet iteration: from 0, the first poll comes on the 16th
    // iteration; resetting it to 10 afterwards repeats the poll every 6th iteration until a send
    // sets it back to 0.
    if (idle_counter_ < kIdlePollAt) {
        ++idle_counter_;
        return;
    }
    const std::uint8_t polled[] = {0x06, 0x12, 0x06, 0x20, 0x00, 0x0C};  // 1554, 1568, 12
    send_frame(cmd::kRead, polled);
    clock_.sleep_ms(50);
    idle_counter_ = 10;
}

void LinkEngine::presence_write()
{
    // Post-increment: calls with the counter at 0..40 return and the call at 41 writes, so the
    // presence write goes out every 42nd iteration, busy or quiet.
    if (presence_counter_++ <= kPresenceEvery)
        return;
    clock_.sleep_ms(50);
    // The table is set to the value the frame writes.
    state_.table[slot::kControllerPresence].value.store(1, kRelaxed);
    presence_counter_ = 0;
    const std::uint8_t presence[] = {0x06, 0x1C, 0x00, 0x01};
    send_frame(cmd::kWrite, presence);
}

int LinkEngine::request_builder(int start, int n, bool use_cursor)
{
    std::vector<std::uint8_t> payload;
    // Starts at the shared request cursor or at start; a start out of range falls back to slot 0.
    int s = use_cursor ? request_cursor_ : start;
    if (s < 0 || s >= kSlotCount)
        s = 0;
    int taken = 0;
    for (int i = 0; i < kSlotCount; ++i, s = next_slot(s)) {
        SlotRecord& r = state_.table[s];
        if (r.received.load(std::memory_order_acquire) != 0)
            continue;
        append_read_entry(payload, s);
        request_cursor_ = s;
        ++taken;
        // The batch ends at n entries or when the payload reaches twice kMaxReadEntries bytes,
        // whichever comes first.
        if (taken >= n || payload.size() >= 2 * static_cast<std::size_t>(kMaxReadEntries))
            break;
        const std::uint8_t old = r.retry.fetch_add(1, kRelaxed);
        if (old >= kRetryLimit)
            r.retry.store(0, kRelaxed);
    }
    // One frame carries the whole batch and waits the read-back wait; the count is returned
    // whether or not an answer came.
    if (taken > 0)
        send_and_wait(cmd::kRead, payload, timing_.readback_wait);
    return taken;
}

void LinkEngine::send_all_pending()
{
    int cursor = 0;
    // Every slot is given up after 11 transmissions, so this ends; the cap only guards
    // against a mode-information request the device keeps ignoring.
    for (int round = 0; round < 11 * kSlotCount; ++round) {
        if (!is_connected() || !is_running())
            return;
        int first = -1;
        // Each round looks for the first pending slot at or after where the previous batch left
        // off.
        for (int i = 0, s = cursor; i < kSlotCount; ++i, s = next_slot(s)) {
            if (state_.table[s].pending.load(std::memory_order_acquire) > 0) {
                first = s;
                break;
            }
        }
        if (first < 0)
            return;
        write_cursor_ = first;
        // Batches in a file load wait the longer batch wait.
        const TimingProfile saved = timing_;
        // build_and_send_writes waits single_wait, so the batch wait is swapped in for this call
        // and restored after it.
        timing_.single_wait = timing_.batch_wait;
        build_and_send_writes(first, kMaxWriteEntries);
        timing_ = saved;
        cursor = write_cursor_;
        int pending = 0;
        // Progress counts the slots with no pending write, recounted after each batch.
        for (int s = 0; s < kSlotCount; ++s)
            pending += state_.table[s].pending.load(kRelaxed) > 0 ? 1 : 0;
        progress_set(kSlotCount - pending);
    }
}

}  // namespace qrt::link
