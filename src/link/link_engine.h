// The link engine: one worker thread that owns the whole conversation with the amplifier.
//
// It connects the transport, shakes hands, reads every slot, then loops sending pending
// writes, read requests, tunnelled WiFi commands and queued jobs while watching for the
// device going silent. Answers arrive on the transport's receive thread, are parsed there
// into the shared DeviceState and wake the worker through one semaphore capped at 1.
// Windows talk to it only through the table, the job flags and the pause flag.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "link/answers.h"
#include "link/device_state.h"
#include "link/transport.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/semaphore.h"

namespace qrt::link {

class WifiSettings;

// WPARAM values of message 1025 to the main window.
namespace linkmsg {
inline constexpr int kSlotChanged = 0;      // lparam: slot
inline constexpr int kTableRefreshed = 1;
inline constexpr int kRefreshDone = 2;
inline constexpr int kConnection = 4;       // lparam: 3 connecting, 0 connected, 1 disconnected
inline constexpr int kProgressHidden = 8;
inline constexpr int kWifiChoice = 10;      // lparam: devices found
inline constexpr int kConnecting = 3;
inline constexpr int kConnected = 0;
inline constexpr int kDisconnected = 1;
}  // namespace linkmsg

// Job numbers of the queue (flag index); 0 is the firmware-upgrade-running flag.
namespace job {
inline constexpr int kUpgradeRunning = 0;
inline constexpr int kSaveModeFile = 1;
inline constexpr int kLoadModeFile = 2;
inline constexpr int kRecallMode = 4;
inline constexpr int kRefreshAfterRecall = 5;
inline constexpr int kUpgradeDsp1 = 6;
inline constexpr int kUpgradePanel = 7;
inline constexpr int kUpgradeDsp4 = 8;
inline constexpr int kUpgradeDsp5 = 9;
inline constexpr int kUpgradeComm = 10;
inline constexpr int kLoadPartialFile = 11;
inline constexpr int kModeInfo = 12;
inline constexpr int kStoreModeName = 13;
inline constexpr int kModesRecallRequest = 14;
inline constexpr int kModesStoreRequest = 15;
inline constexpr int kFactoryReset = 16;
inline constexpr int kDeleteMode = 17;
inline constexpr int kSaveScene = 18;
inline constexpr int kLoadScene = 19;
inline constexpr int kCount = 20;
}  // namespace job

struct TimingProfile {
    std::uint32_t readback_wait;  // after each read request batch
    std::uint32_t batch_wait;     // after each write batch of a file load
    std::uint32_t single_wait;    // after each write batch, tunnelled command, device action
    std::uint32_t silence_ms;     // no good frame for this long starts counting misses
    std::uint8_t miss_limit;
};
TimingProfile timing_for(TransportKind kind);

// The jobs that act on one stored mode: recall, mode information, name store, delete.
bool is_mode_job(int k);

// What a stored-mode job acts on, fixed when the job is queued. Mode information answers
// rewrite the mode register and the last name bytes at any time (a late answer to an
// earlier query included), so a job never takes its mode or name from them once queued.
struct ModeJobTarget {
    int mode = 0;      // 1..8
    std::string name;  // name store only: the name, of which the amplifier keeps 20 bytes
};

// What the last stored-mode job did, and whether the amplifier confirmed the result:
// recall - it reports the mode as active; mode information - it answered for that mode;
// name store - it reports the stored name; delete - it reports the mode with an empty
// name. A job shows its success message only when confirmed.
struct ModeJobOutcome {
    int job = 0;
    int mode = 0;
    bool confirmed = false;
};

// Parameters of jobs, set by windows before they raise a job flag.
struct JobParameters {
    std::string file_name;                       // jobs 1, 2, 11, 18, 19
    std::vector<int> partial_slots;              // job 11
    std::array<std::string, 6> package_path{};   // firmware package per kind 1..5
    std::array<int, 6> block_size{0, 256, 256, 256, 256, 256};
};

class LinkEngine final : private LinkSignals, private TransportContext {
public:
    LinkEngine(DeviceState& state, platform::Host& host, platform::Clock& clock = platform::real_clock());
    ~LinkEngine() override;
    LinkEngine(const LinkEngine&) = delete;
    LinkEngine& operator=(const LinkEngine&) = delete;

    // The transport the worker connects; must be set before start. The engine owns it.
    void set_transport(std::unique_ptr<Transport> transport);
    Transport* transport() const { return transport_.get(); }

    // Initialises the table (defaults) and the WiFi requests, starts the worker.
    bool start();
    // Closes the transport, wakes the worker and waits up to 2000 ms for it to end.
    // Returns true when the worker ended in time.
    bool stop();

    // --- what windows use ---
    DeviceState& state() { return state_; }
    // Queues job k. A stored-mode job queued this way acts on the mode register's mode
    // (and, for the name store, the last name bytes) as they stand now; when the register
    // names no mode, on what it holds when the job starts.
    void queue_job(int k);
    // Queues stored-mode job k for target.mode (1..8); false, queueing nothing, for any
    // other job or mode. Queued again before it ran, the job runs once, for the last target.
    bool queue_mode_job(int k, const ModeJobTarget& target);
    bool job_queued(int k) const;
    // The job the worker is running (0: none). A job neither queued, nor running, nor
    // completed was dropped: a lost connection clears the queue.
    int running_job() const { return running_job_.load(std::memory_order_acquire); }
    ModeJobOutcome last_mode_job() const;
    void set_paused(bool paused) { pause_.store(paused, std::memory_order_relaxed); }
    // Ends the connected phase: the worker reports (4, 1), connects again and reads
    // everything back (the status button does this when it resumes a paused link).
    void drop_connection() { connected_.store(false, std::memory_order_release); }
    bool paused() const { return pause_.load(std::memory_order_relaxed); }
    bool is_connected() const { return connected_.load(std::memory_order_acquire); }
    bool is_running() const { return run_.load(std::memory_order_acquire); }
    // Connected, refreshed, and serving writes and jobs.
    bool in_idle_loop() const { return idle_.load(std::memory_order_acquire); }
    // Guarded by a mutex: windows fill it, the job reads it.
    void set_job_parameters(const JobParameters& p);
    JobParameters job_parameters() const;
    WifiSettings& wifi();

    // --- what jobs use (worker thread only) ---
    platform::Host& host() override { return host_; }
    platform::Clock& clock() override { return clock_; }
    const TimingProfile& timing() const { return timing_; }
    // Builds and sends one frame, with the loss bookkeeping. false when it was not written.
    bool send_frame(std::uint8_t command, std::span<const std::uint8_t> payload);
    // Waiting flag, frame, wait up to ms when the transport is alive. true when answered.
    bool send_and_wait(std::uint8_t command, std::span<const std::uint8_t> payload, std::uint32_t ms);
    // Up to `attempts` sends of the frame, each waiting up to ms until done() holds:
    // answers that leave done() false (late ones to earlier requests) do not end a wait.
    // True once done() held.
    bool send_until(std::uint8_t command, std::span<const std::uint8_t> payload, std::uint32_t ms, int attempts,
                    const std::function<bool()>& done);
    // How long a query (mode information, a single slot) waits for its answer: 500 ms,
    // longer on a transport whose profile allows slower answers.
    std::uint32_t query_wait() const;
    bool transport_alive() const;
    void sleep(std::uint32_t ms) { clock_.sleep_ms(ms); }
    bool full_read_back();
    bool display_refresh();
    void mode_name_refresh(int finish_mode);
    // Sends every pending slot of the table in write batches (batch wait after each),
    // advancing the progress display; used by file loads.
    void send_all_pending();
    // The target of the stored-mode job being run (worker only).
    const ModeJobTarget& mode_job_target() const { return mode_target_; }
    void record_mode_job(const ModeJobOutcome& outcome);
    // Progress helpers that respect the run flag, as every long operation does.
    void progress_show(const std::string& title, double total);
    void progress_set(double value);
    void progress_hide();  // also posts (8, 0)
    void post(int wparam, std::intptr_t lparam);
    void send_message(int wparam, std::intptr_t lparam);
    // Shown only while the link runs: a failure caused by our own stop is nobody's news.
    void message(const std::string& text, const std::string& caption = {});
    std::atomic<std::int32_t>& job_flag(int k) { return jobs_[k]; }
    // Runs the transport's connect loop again (communication module upgrade).
    bool reconnect_transport();

    // Statistics for benchmarks and tests.
    std::uint64_t frames_sent() const { return frames_sent_.load(std::memory_order_relaxed); }
    std::uint64_t bytes_sent() const { return bytes_sent_.load(std::memory_order_relaxed); }
    // Jobs the dispatcher has finished since start (a caller waits for this to grow).
    std::uint64_t jobs_completed() const { return jobs_completed_.load(std::memory_order_acquire); }
    // Grows with every frame sent or received and every progress step: whoever waits on
    // the link sees it stall when this stops growing, however long the work is.
    std::uint64_t activity() const
    {
        return frames_sent() + frames_received_.load(std::memory_order_relaxed) +
               progress_steps_.load(std::memory_order_relaxed);
    }

private:
    // LinkSignals (receive thread)
    void on_good_frame() override;
    void on_answer() override;
    void on_wifi_reply(std::span<const std::uint8_t> text) override;
    // TransportContext (worker and receive threads)
    bool running() const override { return is_running(); }
    void set_connected(bool c) override { connected_.store(c, std::memory_order_release); }
    bool connected() const override { return is_connected(); }
    void report_disconnected() override;
    bool probe(std::uint32_t wait_ms) override;
    void feed(const std::uint8_t* bytes, std::size_t count) override { parser_.feed(bytes, count); }
    void wifi_reply(std::span<const std::uint8_t> text) override { on_wifi_reply(text); }
    void wake_waiter() override;

    void worker();
    bool connection_cycle();
    enum class Handshake { Done, Restart };
    Handshake handshake();
    void controller_check();
    void idle_loop();
    bool idle_iteration();
    void send_wifi_request();
    void send_pending_batch();
    void send_read_requests();
    void announce_received();
    void run_jobs();
    void idle_poll();
    void presence_write();
    void waited_idle_send_result(bool answered);
    // Write builder: from start, up to n entries; returns the frame's payload (may be a
    // mode information query instead, see the .cpp). Sends it.
    void build_and_send_writes(int start, int n);
    int request_builder(int start, int n, bool use_cursor);
    bool loss_check(std::uint8_t command);
    void run_job(int k);
    void take_job(int k);
    void learn_protection();

    DeviceState& state_;
    platform::Host& host_;
    platform::Clock& clock_;
    std::unique_ptr<Transport> transport_;
    std::unique_ptr<WifiSettings> wifi_;
    FrameParser parser_;
    platform::CappedSemaphore answer_;

    std::atomic<bool> run_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> pause_{false};
    std::atomic<bool> idle_{false};
    std::atomic<std::uint8_t> miss_count_{0};
    std::atomic<std::uint32_t> last_receive_{0};
    std::atomic<std::int32_t> waiting_{0};
    std::array<std::atomic<std::int32_t>, job::kCount> jobs_{};
    TimingProfile timing_{};

    // Worker-only cursors.
    int write_cursor_ = 1;
    int wifi_cursor_ = 0;
    int request_cursor_ = 0;
    int idle_counter_ = 0;
    int presence_counter_ = 0;
    bool reconnect_probing_ = false;

    mutable std::mutex params_mutex_;  // params_, mode targets and the last outcome
    JobParameters params_;
    std::array<ModeJobTarget, job::kCount> queued_targets_{};
    ModeJobOutcome last_mode_job_;
    ModeJobTarget mode_target_;  // worker only
    std::atomic<int> running_job_{0};

    std::thread worker_;
    std::mutex done_mutex_;
    std::condition_variable done_cv_;
    bool worker_done_ = true;

    std::atomic<std::uint64_t> frames_sent_{0};
    std::atomic<std::uint64_t> bytes_sent_{0};
    std::atomic<std::uint64_t> jobs_completed_{0};
    std::atomic<std::uint64_t> frames_received_{0};
    std::atomic<std::uint64_t> progress_steps_{0};
};

// Job bodies, each in the file of its kind; the dispatcher calls them on the worker.
void run_device_job(LinkEngine& link, int k);     // 4, 5, 12..17
void run_file_job(LinkEngine& link, int k);       // 1, 2, 11, 18, 19
void run_upgrade_job(LinkEngine& link, int k);    // 6..10

}  // namespace qrt::link
