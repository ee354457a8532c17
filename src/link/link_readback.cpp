// Reading the amplifier's whole parameter set, refreshing the display from it, and
// refreshing the names of the stored modes.
#include "link/link_engine.h"

#include "link/frame.h"
#include "text/shared_rows.h"

namespace qrt::link {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr int kBulkAttempts = 4;
constexpr int kBulkStarted = 10;     // more than this many values arrived: the stream runs
constexpr int kBulkEnough = 1923;    // more than this: leave the rest to the repair passes
constexpr int kBulkChecks = 300;
constexpr int kRepairPasses = 8;
constexpr int kRequestBatch = 32;
constexpr int kRefreshProgressStep = 38;
constexpr int kQueryAttempts = 3;
}  // namespace

bool LinkEngine::full_read_back()
{
    for (int s = 0; s < kSlotCount; ++s) {
        state_.table[s].retry.store(0, kRelaxed);
        state_.table[s].received.store(0, kRelaxed);
    }
    const std::uint8_t zero[] = {0};
    send_and_wait(cmd::kDeviceInfo, zero, 500);
    learn_protection();
    if (state_.protection.active_mode_protected.load(kRelaxed)) {
        message(text::tr(text::kEncryptedModeUnreadable));
        return true;
    }
    progress_show(text::tr(text::kReadDeviceDataProgress), kSlotCount);

    if (transport_->kind() != TransportKind::Wifi) {
        for (int i = 0; i < kBulkAttempts; ++i) {
            send_frame(cmd::kSendAll, zero);
            clock_.sleep_ms(500);
            if (state_.table.count_received() > kBulkStarted)
                break;
            if (!transport_alive())
                return false;
        }
        int seen = 0;
        for (int i = 0; i < kBulkChecks; ++i) {
            const int n = state_.table.count_received();
            if (n > seen) {
                seen = n;
                progress_set(n);
            }
            if (n > kBulkEnough)
                break;
            clock_.sleep_ms(10);
        }
    }

    request_cursor_ = 0;
    for (int pass = 0; pass < kRepairPasses; ++pass) {
        for (int s = 0; s < kSlotCount; ++s) {
            if (state_.table[s].received.load(std::memory_order_acquire) != 0)
                continue;
            request_builder(s, kRequestBatch, false);
            progress_set(state_.table.count_received());
            if (!is_connected())
                break;
        }
        if (!is_connected()) {
            progress_hide();
            message(text::tr(text::kReadDataFailed));
            return false;
        }
        clock_.sleep_ms(30);
    }
    progress_set(state_.table.count_received());
    clock_.sleep_ms(10);
    progress_hide();
    return true;
}

// Protection is judged when the active mode's number arrives, against the mask the
// device information answer brought. Asking for that number before reading refuses a
// protected mode on the first read-back too, not only once a later one learned it.
void LinkEngine::learn_protection()
{
    const SlotRecord& active = state_.table[slot::kActiveMode];
    std::vector<std::uint8_t> request;
    append_read_entry(request, slot::kActiveMode);
    send_until(cmd::kRead, request, query_wait(), kQueryAttempts,
               [&] { return active.received.load(std::memory_order_acquire) > 0; });
}

bool LinkEngine::display_refresh()
{
    if (!full_read_back())
        return false;
    if (is_running()) {
        progress_hide();
        progress_show(text::tr(text::kUpdateDisplayDataProgress), kSlotCount);
    }
    clock_.sleep_ms(1);
    for (int s = 0; s < kSlotCount; ++s) {
        SlotRecord& r = state_.table[s];
        if (r.received.load(std::memory_order_acquire) > 0) {
            r.received.store(0, kRelaxed);
            post(linkmsg::kSlotChanged, s);
        }
        if (s % kRefreshProgressStep == 1)
            progress_set(s);
    }
    post(linkmsg::kTableRefreshed, 0);
    post(linkmsg::kRefreshDone, 0);
    clock_.sleep_ms(100);
    progress_hide();
    return true;
}

// Each query waits for its own mode's answer, as long as the transport's answers may
// take: an answer that comes after the next query was sent would rewrite the mode
// register under whatever runs next.
void LinkEngine::mode_name_refresh(int finish_mode)
{
    auto& names = state_.mode_names;
    names.clear_received();
    for (int round = 0; round < 3; ++round) {
        for (int m = 1; m <= kModeCount && is_running(); ++m) {
            if (round > 0 && names.received(m))
                continue;
            const std::uint8_t mode[] = {static_cast<std::uint8_t>(m)};
            send_until(cmd::kModeInfo, mode, query_wait(), 1, [&] { return names.received(m); });
            clock_.sleep_ms(10);
        }
    }
    if (finish_mode > 0) {
        names.set_received(finish_mode, false);
        const std::uint8_t mode[] = {static_cast<std::uint8_t>(finish_mode)};
        send_until(cmd::kModeInfo, mode, query_wait(), 1, [&] { return names.received(finish_mode); });
        clock_.sleep_ms(10);
    }
    std::vector<std::uint8_t> active;
    append_read_entry(active, slot::kActiveMode);
    send_frame(cmd::kRead, active);
}

}  // namespace qrt::link
