// Link engine: start and stop, the worker's connection cycle, handshake, controller check,
// frame sending with loss detection, and the hooks the parser and transports call.
#include "link/link_engine.h"

#include <algorithm>
#include <system_error>

#include "link/frame.h"
#include "link/wifi_settings.h"
#include "link/wifi_transport.h"
#include "text/shared_rows.h"
#include "text/window_rows.h"

namespace qrt::link {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr std::uint16_t kHandshakeTypeCode = 0x1002;  // a device reporting this needs no slot 0 check
constexpr int kHandshakeAttempts = 12;
constexpr std::uint32_t kQueryWaitMs = 500;

// The mode register's mode and the last name bytes, for a job queued without a target.
ModeJobTarget target_from_register(const DeviceState& state)
{
    ModeJobTarget t;
    t.mode = state.table.value(slot::kModeRegister) & 0xFF;
    for (std::size_t i = 0; i < kStoredNameBytes; ++i) {
        const std::uint8_t b = state.last_mode_name[i].load(kRelaxed);
        if (b == 0)
            break;
        t.name.push_back(static_cast<char>(b));
    }
    return t;
}
}  // namespace

bool is_mode_job(int k)
{
    return k == job::kRecallMode || k == job::kModeInfo || k == job::kStoreModeName || k == job::kDeleteMode;
}

TimingProfile timing_for(TransportKind kind)
{
    switch (kind) {
    case TransportKind::Wifi: return {1000, 2000, 1000, 3000, 14};
    case TransportKind::SerialSlow: return {100, 500, 1000, 3000, 14};
    default: return {100, 800, 200, 1500, 4};
    }
}

LinkEngine::LinkEngine(DeviceState& state, platform::Host& host, platform::Clock& clock)
    : state_(state), host_(host), clock_(clock), wifi_(std::make_unique<WifiSettings>()), parser_(state, this)
{
    timing_ = timing_for(TransportKind::Hid);
}

LinkEngine::~LinkEngine()
{
    stop();
}

void LinkEngine::set_transport(std::unique_ptr<Transport> transport)
{
    transport_ = std::move(transport);
}

WifiSettings& LinkEngine::wifi()
{
    return *wifi_;
}

bool LinkEngine::start()
{
    if (worker_.joinable() || !transport_)
        return false;
    state_.initialise();
    wifi_->clear();
    for (auto& j : jobs_)
        j.store(0, kRelaxed);
    run_.store(true, std::memory_order_release);
    {
        std::lock_guard lock(done_mutex_);
        worker_done_ = false;
    }
    try {
        worker_ = std::thread(&LinkEngine::worker, this);
    } catch (const std::system_error&) {
        run_.store(false);
        worker_done_ = true;
        host_.message_box(text::tr(text::link_messages::kSendThreadFailed), "", platform::Buttons::Ok);
        return false;
    }
    return true;
}

bool LinkEngine::stop()
{
    // The run flag first: a worker that sees the connection gone already knows why, and
    // does not report a failure of its own.
    run_.store(false, std::memory_order_release);
    connected_.store(false, std::memory_order_release);
    if (transport_)
        transport_->close();
    if (!worker_.joinable())
        return true;
    answer_.release();
    bool in_time;
    {
        std::unique_lock lock(done_mutex_);
        in_time = done_cv_.wait_for(lock, clock_.real_duration(2000), [this] { return worker_done_; });
    }
    // Every wait of the worker is bounded, so it ends; joining even when late keeps the
    // engine from being destroyed under a running thread.
    worker_.join();
    return in_time;
}

void LinkEngine::queue_job(int k)
{
    if (k < 0 || k >= job::kCount)
        return;
    // A register that names no mode leaves the job to run as it always did, on what the
    // register holds when it starts.
    if (is_mode_job(k) && queue_mode_job(k, target_from_register(state_)))
        return;
    jobs_[k].store(1, std::memory_order_release);
}

bool LinkEngine::queue_mode_job(int k, const ModeJobTarget& target)
{
    if (!is_mode_job(k) || target.mode < 1 || target.mode > kModeCount)
        return false;
    // Target and flag together: the dispatcher takes both under the same lock.
    std::lock_guard lock(params_mutex_);
    queued_targets_[k] = target;
    jobs_[k].store(1, std::memory_order_release);
    return true;
}

ModeJobOutcome LinkEngine::last_mode_job() const
{
    std::lock_guard lock(params_mutex_);
    return last_mode_job_;
}

void LinkEngine::record_mode_job(const ModeJobOutcome& outcome)
{
    std::lock_guard lock(params_mutex_);
    last_mode_job_ = outcome;
}

// Clears job k's flag before it runs, so that a window may queue it again meanwhile; a
// stored-mode job takes the target queued with it. A flag set without a target (only
// queue_mode_job and queue_job set targets) leaves the job the mode register.
void LinkEngine::take_job(int k)
{
    std::lock_guard lock(params_mutex_);
    running_job_.store(k, std::memory_order_release);
    jobs_[k].store(0, std::memory_order_release);
    if (is_mode_job(k)) {
        mode_target_ = queued_targets_[k];
        queued_targets_[k] = {};
        if (mode_target_.mode == 0)
            mode_target_ = target_from_register(state_);
    }
}

bool LinkEngine::job_queued(int k) const
{
    return k >= 0 && k < job::kCount && jobs_[k].load(std::memory_order_acquire) >= 1;
}

void LinkEngine::set_job_parameters(const JobParameters& p)
{
    std::lock_guard lock(params_mutex_);
    params_ = p;
}

JobParameters LinkEngine::job_parameters() const
{
    std::lock_guard lock(params_mutex_);
    return params_;
}

// ---- messages and progress ----

void LinkEngine::post(int wparam, std::intptr_t lparam)
{
    host_.post(platform::kMsgLink, wparam, lparam);
}

void LinkEngine::send_message(int wparam, std::intptr_t lparam)
{
    // Connection messages are synchronous, and only while the link is meant to run.
    if (is_running())
        host_.send(platform::kMsgLink, wparam, lparam);
}

void LinkEngine::message(const std::string& text, const std::string& caption)
{
    if (is_running())
        host_.message_box(text, caption, platform::Buttons::Ok);
}

void LinkEngine::progress_show(const std::string& title, double total)
{
    if (!is_running())
        return;
    progress_steps_.fetch_add(1, kRelaxed);
    host_.progress_show(title, total);
    host_.progress_set(0);
}

void LinkEngine::progress_set(double value)
{
    progress_steps_.fetch_add(1, kRelaxed);
    host_.progress_set(value);
}

void LinkEngine::progress_hide()
{
    host_.progress_hide();
    post(linkmsg::kProgressHidden, 0);
}

// ---- sending ----

bool LinkEngine::transport_alive() const
{
    return transport_ && transport_->alive();
}

bool LinkEngine::loss_check(std::uint8_t command)
{
    if (command == cmd::kWifiText)
        return false;
    const std::uint32_t now = clock_.tick_ms();
    if (now - last_receive_.load(kRelaxed) < timing_.silence_ms)
        return false;
    // Over WiFi a silent module is first reconnected and probed; the probe's own frames
    // come back here and must not probe again.
    if (transport_ && transport_->kind() == TransportKind::Wifi && !reconnect_probing_) {
        if (auto* wifi = dynamic_cast<WifiTransport*>(transport_.get())) {
            reconnect_probing_ = true;
            wifi->reconnect_probe(*this);
            reconnect_probing_ = false;
        }
    }
    const std::uint8_t old = miss_count_.fetch_add(1, kRelaxed);
    if (old >= timing_.miss_limit) {
        connected_.store(false, std::memory_order_release);
        miss_count_.store(0, kRelaxed);
        return true;
    }
    return false;
}

bool LinkEngine::send_frame(std::uint8_t command, std::span<const std::uint8_t> payload)
{
    const auto frame = build_frame(command, payload);
    loss_check(command);
    if (!transport_)
        return false;
    const bool written = transport_->send(frame);
    frames_sent_.fetch_add(1, kRelaxed);
    bytes_sent_.fetch_add(frame.size(), kRelaxed);
    return written;
}

bool LinkEngine::send_and_wait(std::uint8_t command, std::span<const std::uint8_t> payload, std::uint32_t ms)
{
    // A permit left by an answer that came after an earlier timeout must not count.
    answer_.reset();
    waiting_.store(1, std::memory_order_release);
    send_frame(command, payload);
    bool answered = true;  // a dead transport is not waited for
    if (transport_alive())
        answered = answer_.wait(clock_, ms);
    waiting_.store(0, std::memory_order_release);
    return answered;
}

bool LinkEngine::send_until(std::uint8_t command, std::span<const std::uint8_t> payload, std::uint32_t ms,
                            int attempts, const std::function<bool()>& done)
{
    for (int attempt = 0; attempt < attempts && !done() && is_running(); ++attempt) {
        answer_.reset();
        waiting_.store(1, std::memory_order_release);
        const std::uint32_t start = clock_.tick_ms();
        send_frame(command, payload);
        // Every answer releases the semaphore; one that leaves done() false only ends
        // this round of the wait, not the attempt.
        while (!done() && transport_alive() && is_running()) {
            const std::uint32_t elapsed = clock_.tick_ms() - start;
            if (elapsed >= ms || !answer_.wait(clock_, ms - elapsed))
                break;
        }
        waiting_.store(0, std::memory_order_release);
    }
    return done();
}

std::uint32_t LinkEngine::query_wait() const
{
    return std::max(kQueryWaitMs, timing_.single_wait);
}

// ---- hooks of the parser and the transports ----

void LinkEngine::on_good_frame()
{
    frames_received_.fetch_add(1, kRelaxed);
    miss_count_.store(0, kRelaxed);
    last_receive_.store(clock_.tick_ms(), kRelaxed);
}

void LinkEngine::on_answer()
{
    if (waiting_.load(std::memory_order_acquire))
        answer_.release();
}

void LinkEngine::on_wifi_reply(std::span<const std::uint8_t> text)
{
    wifi_->parse_reply(text);
}

void LinkEngine::wake_waiter()
{
    on_answer();
}

void LinkEngine::report_disconnected()
{
    send_message(linkmsg::kConnection, linkmsg::kDisconnected);
}

bool LinkEngine::probe(std::uint32_t wait_ms)
{
    state_.table[slot::kIdentity].received.store(0, kRelaxed);
    const std::uint8_t slot0[] = {0x00, 0x00};
    send_and_wait(cmd::kRead, slot0, wait_ms);
    return state_.table[slot::kIdentity].received.load(std::memory_order_acquire) > 0;
}

bool LinkEngine::reconnect_transport()
{
    connected_.store(false, std::memory_order_release);
    return transport_ && transport_->connect(*this);
}

// ---- the worker ----

void LinkEngine::worker()
{
    send_message(linkmsg::kConnection, linkmsg::kConnecting);
    clock_.sleep_ms(500);
    send_message(linkmsg::kConnection, linkmsg::kConnecting);
    while (is_running()) {
        if (!connection_cycle())
            break;
    }
    connected_.store(false, std::memory_order_release);
    {
        std::lock_guard lock(done_mutex_);
        worker_done_ = true;
    }
    done_cv_.notify_all();
}

// One connection: connect, handshake, controller check, refresh, idle loop.
// Returns false when the run flag dropped.
bool LinkEngine::connection_cycle()
{
    timing_ = timing_for(transport_->kind());
    last_receive_.store(clock_.tick_ms(), kRelaxed);
    miss_count_.store(0, kRelaxed);
    if (!transport_->connect(*this) || !is_running())
        return false;
    connected_.store(true, std::memory_order_release);
    if (handshake() == Handshake::Restart)
        return is_running();

    clock_.sleep_ms(20);
    state_.table.clear_received_marks();
    state_.table.clear_pending_marks();
    controller_check();
    if (!is_running())
        return false;

    send_message(linkmsg::kConnection, linkmsg::kConnected);
    connected_.store(true, std::memory_order_release);
    clock_.sleep_ms(100);
    display_refresh();
    mode_name_refresh(state_.table.value(slot::kActiveMode) & 0xFF);
    {
        // Jobs queued for the last connection are dropped with their targets.
        std::lock_guard lock(params_mutex_);
        for (int k = 1; k < job::kCount; ++k) {
            jobs_[k].store(0, kRelaxed);
            queued_targets_[k] = {};
        }
    }
    clock_.sleep_ms(100);

    idle_.store(true, std::memory_order_release);
    idle_loop();
    idle_.store(false, std::memory_order_release);

    connected_.store(false, std::memory_order_release);
    if (is_running())
        send_message(linkmsg::kConnection, linkmsg::kDisconnected);
    return is_running();
}

LinkEngine::Handshake LinkEngine::handshake()
{
    const std::uint8_t zero[] = {0};
    const std::uint8_t slot0[] = {0x00, 0x00};
    int attempts = 0;
    while (state_.table.value(slot::kIdentity) != kIdentityReady) {
        send_and_wait(cmd::kDeviceInfo, zero, 500);
        send_frame(cmd::kRead, slot0);
        clock_.sleep_ms(40);
        if (!is_running())
            return Handshake::Restart;
        if (state_.table.value(slot::kIdentity) == kIdentityReady)
            break;
        if (++attempts >= kHandshakeAttempts) {
            clock_.sleep_ms(2000);
            return Handshake::Restart;
        }
        if (state_.identity.device_type.load(kRelaxed) == kHandshakeTypeCode)
            break;
        if (!transport_alive() || miss_count_.load(kRelaxed) >= timing_.miss_limit - 2)
            return Handshake::Restart;
        if (!is_connected())
            break;
    }
    return Handshake::Done;
}

// Another controller (a phone) attached to the amplifier reports itself in slot 1564;
// the console waits while it is there.
void LinkEngine::controller_check()
{
    const std::uint8_t presence[] = {0x06, 0x1C};
    while (is_running() && is_connected() && miss_count_.load(kRelaxed) <= timing_.miss_limit) {
        int present = 0;
        for (int i = 0; i < 10 && is_running(); ++i) {
            send_and_wait(cmd::kRead, presence, 200);
            clock_.sleep_ms(100);
            if (state_.table.value(slot::kControllerPresence) > 1)
                ++present;
        }
        if (present < 2)
            return;
        message(text::tr(text::kMobilePhoneConnected));
        clock_.sleep_ms(2000);
    }
}

}  // namespace qrt::link
