// Device, file and firmware jobs run by the real link engine against the simulated
// amplifier, on an accelerated clock: what reaches the device and what the user is told.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/channel_slots.h"
#include "link/file_jobs.h"
#include "link/firmware_upgrade.h"
#include "link/link_engine.h"
#include "presets/crafted_preset.h"
#include "presets/preset_file.h"
#include "recording_host.h"
#include "sim/loopback_transport.h"
#include "sim/simulated_amplifier.h"
#include "text/shared_rows.h"
#include "text/window_rows.h"

namespace qrt::link {
namespace {

namespace fs = std::filesystem;
namespace msg = text::link_messages;
using presets::PresetFile;
using sim::SlotValues;
using std::chrono::milliseconds;

// A 10 s factory reset takes a second. Sanitizers slow the answers down so much that
// a faster clock would see a silent device; QRT_JOBS_CLOCK_FACTOR overrides.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr unsigned kDefaultClockFactor = 4;
#else
// The default speed-up of the test clock when no sanitizer is detected.
constexpr unsigned kDefaultClockFactor = 10;
#endif

// The environment value is parsed with atoi. When it is unset, non-numeric (atoi gives 0) or not
// positive, the default is used; for example, "abc" gives the default.
unsigned clock_factor()
{
    const char* text = std::getenv("QRT_JOBS_CLOCK_FACTOR");
    const int factor = text ? std::atoi(text) : 0;
    return factor > 0 ? static_cast<unsigned>(factor) : kDefaultClockFactor;
}
// A real-time bound for every wait_for, separate from the accelerated device clock.
constexpr auto kTimeout = std::chrono::seconds(30);

// Values that differ per slot and per seed, so that every mode and every file is distinct.
// Slot 0 (identity), the active mode, the mode register and controller presence keep the
// device's own.
SlotValues pattern(int seed)
{
    // Starts from the device defaults, so the kept slots carry the device's own values.
    SlotValues v = sim::device_defaults();
    for (int s = 1; s < kSlotCount; ++s)
        if (s != slot::kActiveMode && s != slot::kModeRegister && s != slot::kControllerPresence)
            v[s] = static_cast<std::uint16_t>((s * 13 + seed * 101) % 30011);
    return v;
}

// The recording host, plus one ordered log of boxes and progress shows and hides, and a
// hook that runs inside every message box (the worker is blocked there).
class JobHost : public fakes::RecordingHost {
public:
    // The log entry and a copy of the hook are taken under the lock. The hook then runs outside
    // it, so it can read the table or the host without deadlocking, while the worker waits for the
    // answer.
    platform::Answer message_box(const std::string& t, const std::string& c, platform::Buttons b) override
    {
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard lock(mutex_);
            log_.push_back("box:" + t);
            hook = hook_;
        }
        if (hook)
            hook(t);
        return RecordingHost::message_box(t, c, b);
    }
    // Progress calls go into the same ordered log as boxes, so tests can check that a hide follows
    // a box.
    void progress_show(const std::string& title, double total) override
    {
        add("show:" + title);
        RecordingHost::progress_show(title, total);
    }
    void progress_hide() override
    {
        add("hide");
        RecordingHost::progress_hide();
    }
    // Runs under the mutex because message_box reads the hook on the worker thread.
    void on_box(std::function<void(const std::string&)> hook)
    {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }
    // Returns a copy under the lock, so the test can read it while the worker keeps appending.
    std::vector<std::string> log() const
    {
        std::lock_guard lock(mutex_);
        return log_;
    }
    std::vector<std::string> box_texts() const
    {
        std::vector<std::string> out;
        for (const auto& b : boxes())
            out.push_back(b.text);
        return out;
    }
    // True if any progress show had exactly this title, wherever it came in the sequence.
    bool showed(const std::string& title) const
    {
        for (const auto& p : progress())
            if (p.call == "show" && p.title == title)
                return true;
        return false;
    }

private:
    void add(std::string entry)
    {
        std::lock_guard lock(mutex_);
        log_.push_back(std::move(entry));
    }
    // Mutable so that the const log() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
    std::function<void(const std::string&)> hook_;
};

class JobsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        language_ = text::language_index();
        text::set_language_index(text::kEnglish);
        // The directory name joins this fixture's address and the test's name, so cases of one
        // suite and repeated runs do not share files.
        dir_ = fs::temp_directory_path() /
               ("qrt_jobs_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        // The engine is stopped before the directory is removed, so the worker no longer reaches
        // files or the host. The error_code form of remove_all does not throw.
        if (link)
            link->stop();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        text::set_language_index(language_);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Modes k = 1..8 hold pattern(k + offset) and the name prefix + k; the live slots are
    // the active mode's.
    void seed_amplifier(int active, int offset = 0, const std::string& prefix = "Stage ")
    {
        // Each mode k is stored with pattern(k + offset) and a name of prefix + k. The live slots
        // get pattern(active + offset), so they match the active mode's stored values.
        nlohmann::json j;
        j["device_type"] = sim::kSimDeviceType;
        j["active_mode"] = active;
        j["protected_mask"] = 0;
        j["slots"] = pattern(active + offset);
        j["modes"] = nlohmann::json::array();
        for (int m = 1; m <= kModeCount; ++m)
            j["modes"].push_back({{"name", prefix + std::to_string(m)}, {"values", pattern(m + offset)}});
        std::ofstream(path("amp.json")) << j.dump();
        std::string error;
        // An ASSERT here returns only from this helper; the test continues after a failed load.
        ASSERT_TRUE(amp.load_state(path("amp.json"), &error)) << error;
    }

    // kind: the timing profile of the line the amplifier sits behind.
    void connect(TransportKind kind = TransportKind::Serial)
    {
        // The engine works on the fixture's shared table, host and accelerated clock. The loopback
        // transport puts the simulated amplifier behind a line with the timing of kind.
        link = std::make_unique<LinkEngine>(state, host, clock);
        link->set_transport(std::make_unique<sim::LoopbackTransport>(amp, kind));
        ASSERT_TRUE(link->start());
        // Waits until start-up traffic is over and the engine sits in its idle loop, so each test
        // starts from a settled table.
        ASSERT_TRUE(wait_for([&] { return link->in_idle_loop(); }));
    }

    // Queues job k with the given parameters and waits until the dispatcher is done with it.
    void run_job(int k, const JobParameters& p = {})
    {
        // Parameters are set before queuing, and the completion count is read before queuing, so
        // any growth means the dispatcher has finished a job after this call.
        link->set_job_parameters(p);
        const auto done = link->jobs_completed();
        link->queue_job(k);
        ASSERT_TRUE(wait_for([&] { return link->jobs_completed() > done; })) << "job " << k;
    }

    // Holds the dispatcher back: jobs queued now wait until resume().
    void pause()
    {
        // The one-second sleep runs on the accelerated clock and gives the worker time to finish
        // its current iteration before jobs are queued.
        link->set_paused(true);
        clock.sleep_ms(1000);  // the worker finishes its iteration and waits
    }
    void resume_and_wait(std::uint64_t jobs)
    {
        // Counts from the moment before unpausing and waits for at least the given number of
        // further completions.
        const auto done = link->jobs_completed();
        link->set_paused(false);
        ASSERT_TRUE(wait_for([&] { return link->jobs_completed() >= done + jobs; }));
    }

    // What a mode information answer arriving late (to a query made long before) does.
    void late_mode_information(int mode)
    {
        // Hands the amplifier a mode information frame for the mode. Its answer then reaches the
        // engine and rewrites the table's mode register, which the wait confirms.
        const std::uint8_t payload[] = {static_cast<std::uint8_t>(mode)};
        const auto frame = build_frame(cmd::kModeInfo, payload);
        amp.receive(frame.data(), frame.size());
        ASSERT_TRUE(wait_for([&] { return state.table.value(slot::kModeRegister) == mode; }));
    }

    // Polls every real millisecond and checks the predicate first, so a true predicate returns at
    // once. It gives false once the deadline has passed.
    static bool wait_for(const std::function<bool()>& pred, std::chrono::milliseconds timeout = kTimeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(milliseconds(1));
        }
        return true;
    }

    // Stores the value directly and leaves the slot's pending counter untouched, unlike
    // table.write_value, whose value the amplifier is then seen to receive.
    void set_mode_register(int mode) { state.table[slot::kModeRegister].value.store(static_cast<std::uint16_t>(mode)); }

    static std::string tr(const text::TextRow& row) { return text::tr(row); }

    // The clock is declared before the amplifier that is built on it. link is declared last, so it
    // is destroyed before state, host, amp and clock.
    platform::FastClock clock{clock_factor()};
    sim::SimulatedAmplifier amp{1, clock};
    DeviceState state;
    JobHost host;
    std::unique_ptr<LinkEngine> link;

private:
    fs::path dir_;
    int language_ = text::kEnglish;
};

// Returns the name as given; the file on disk gets .jib appended, as the tests that open
// "saved.jib" and "corrupt.jib" show.
std::string write_mode_file(const std::string& name, const SlotValues& v, int type = sim::kSimDeviceType,
                            std::uint8_t lock = 0)
{
    PresetFile file;
    file.set_device_type(type);
    file.set_lock_flag(lock);
    EXPECT_EQ(file.write_mode_file(name, std::vector<int>(v.begin(), v.end())), presets::kFileOk);
    return name;
}

// A scene of pattern(1..8) named "Stage k".
std::string write_scene_file(const std::string& name, int type = sim::kSimDeviceType, std::uint8_t lock = 0)
{
    // The scene holds pattern(m) for all eight modes.
    PresetFile file;
    EXPECT_EQ(file.prepare_scene(kSlotCount), presets::kFileOk);
    // Zero-filled, so each "Stage k" copied to its entry offset is followed by zeros.
    std::vector<std::uint8_t> names(PresetFile::kNameBlockLength);
    for (int m = 1; m <= kModeCount; ++m) {
        const SlotValues v = pattern(m);
        EXPECT_EQ(file.store_mode(m - 1, std::vector<int>(v.begin(), v.end())), presets::kFileOk);
        const std::string text = "Stage " + std::to_string(m);
        // Mode m's name starts at (m - 1) · kNameEntryLength; for example, mode 3 starts at 2 ·
        // kNameEntryLength.
        std::copy(text.begin(), text.end(), names.begin() + (m - 1) * PresetFile::kNameEntryLength);
    }
    file.set_name_block(names);
    file.set_device_type(type);
    file.set_lock_flag(lock);
    EXPECT_EQ(file.write_scene(name), presets::kFileOk);
    return name;
}

// ---- device jobs ----

TEST_F(JobsTest, RecallMakesTheRegisteredModeActiveAndRefreshesTheTable)
{
    seed_amplifier(1);
    connect();
    // The register alone chooses the mode: the value is not marked pending, and the job reads it
    // when it runs.
    set_mode_register(3);
    run_job(job::kRecallMode);

    EXPECT_EQ(amp.active_mode(), 3);
    const SlotValues expected = pattern(3);
    // Only slots below kInputSource are compared, and slot 0 is skipped.
    for (int s = 1; s < slot::kInputSource; ++s)
        ASSERT_EQ(state.table.value(s), expected[s]) << "slot " << s;
    // A confirmed recall leaves the register with nothing pending.
    EXPECT_EQ(state.table[slot::kModeRegister].pending.load(), 0);
    EXPECT_TRUE(host.showed(tr(msg::kRecallProgress)));
    EXPECT_TRUE(host.box_texts().empty());
}

TEST_F(JobsTest, UnacknowledgedRecallSaysSoInTheCurrentLanguageAndKeepsTheRequest)
{
    // The failure box must come out in the language set at the time of the job, here simplified
    // Chinese.
    text::set_language_index(text::kSimplifiedChinese);
    seed_amplifier(1);
    connect();
    set_mode_register(3);
    int register_at_box = -1, pending_at_box = -1;
    // The worker is blocked inside the box, so the hook records the register and its pending count
    // as they stand while the user is told.
    host.on_box([&](const std::string&) {
        register_at_box = state.table.value(slot::kModeRegister);
        pending_at_box = state.table[slot::kModeRegister].pending.load();
    });
    const auto recalls = amp.frames_received(cmd::kRecall);
    // The amplifier goes silent at once, so no recall is answered.
    amp.set_silent_after(0);
    run_job(job::kRecallMode);

    EXPECT_EQ(host.box_texts(), std::vector<std::string>{"调用模式失败!"});
    EXPECT_EQ(register_at_box, 0x0603);
    EXPECT_EQ(pending_at_box, 1);
    // Three recall frames arrive before the job gives up.
    EXPECT_EQ(amp.frames_received(cmd::kRecall) - recalls, 3u);
    // No recall progress window is shown for a recall that was never answered.
    EXPECT_FALSE(host.showed(tr(msg::kRecallProgress)));
    EXPECT_FALSE(link->last_mode_job().confirmed);
}

TEST_F(JobsTest, ModeInformationThenNameStoreReachTheDevice)
{
    seed_amplifier(1);
    connect();
    set_mode_register(5);
    // Names are kept zero-based, so mode 5's name is at index 4.
    run_job(job::kModeInfo);
    EXPECT_EQ(state.mode_names.name(4), "Stage 5");
    EXPECT_EQ(state.table.value(slot::kModeRegister), 5);

    const std::string renamed = "Front stage";
    // The new name is written into last_mode_name byte by byte, and the remaining bytes are
    // zeroed.
    for (std::size_t i = 0; i < state.last_mode_name.size(); ++i)
        state.last_mode_name[i].store(i < renamed.size() ? static_cast<std::uint8_t>(renamed[i]) : 0);
    // The register is marked pending here, before the store name job is queued.
    state.table[slot::kModeRegister].pending.store(1);
    run_job(job::kStoreModeName);

    EXPECT_EQ(amp.mode_name(5), renamed);
    EXPECT_EQ(state.mode_names.name(4), renamed);  // names refreshed from the device
    EXPECT_EQ(state.table[slot::kModeRegister].pending.load(), 0);
    EXPECT_EQ(host.box_texts(), std::vector<std::string>{tr(text::kSaveSucceeded)});
}

// A job's mode (and name) are fixed when it is queued. A mode information answer that
// arrives afterwards, as late ones do on a slow line, rewrites the mode register and the
// name bytes, but never what a queued job acts on; and the job reports success only once
// the amplifier shows the result.
struct QueuedModeJob {
    // The job number to queue.
    int job;
    // The target mode, from 1 to 8.
    int mode;
    // The name for the store name job; the other jobs use "".
    const char* name;
    bool by_register;  // queued by mode register and name bytes, then the flag
};

class QueuedModeJobs : public JobsTest, public ::testing::WithParamInterface<QueuedModeJob> {};

TEST_P(QueuedModeJobs, ActOnTheQueuedModeWhateverArrivesLater)
{
    const auto c = GetParam();
    seed_amplifier(1);
    connect();
    pause();
    // The register path sets the register and the name bytes before queue_job. The other path
    // passes the target to queue_mode_job directly.
    if (c.by_register) {
        set_mode_register(c.mode);
        const std::string name = c.name;
        for (std::size_t i = 0; i < state.last_mode_name.size(); ++i)
            state.last_mode_name[i].store(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
        link->queue_job(c.job);
    } else {
        ASSERT_TRUE(link->queue_mode_job(c.job, {c.mode, c.name}));
    }
    // A late answer for mode 1 arrives after queuing and before the job runs. It rewrites the
    // register and the name bytes, and the job must still act on c.mode.
    late_mode_information(1);
    resume_and_wait(1);

    std::vector<std::string> boxes;
    switch (c.job) {
    case job::kRecallMode:
        EXPECT_EQ(amp.active_mode(), c.mode);
        EXPECT_EQ(state.table.value(slot::kActiveMode), c.mode);
        break;
    case job::kModeInfo:
        EXPECT_EQ(state.table.value(slot::kModeRegister), c.mode);
        break;
    case job::kStoreModeName:
        EXPECT_EQ(amp.mode_name(c.mode), c.name);
        EXPECT_EQ(state.mode_names.name(c.mode - 1), c.name);
        boxes.push_back(tr(text::kSaveSucceeded));
        break;
    case job::kDeleteMode:
        EXPECT_EQ(amp.mode_name(c.mode), "");
        boxes.push_back(tr(text::kDeleteSucceeded));
        break;
    }
    // Mode 1 keeps its name in every case, so no store or delete was redirected by the late
    // answer.
    EXPECT_EQ(amp.mode_name(1), "Stage 1");
    EXPECT_EQ(host.box_texts(), boxes);
    const ModeJobOutcome outcome = link->last_mode_job();
    EXPECT_EQ(outcome.job, c.job);
    EXPECT_EQ(outcome.mode, c.mode);
    // The outcome records the queued job and mode and reports it confirmed, which means the
    // amplifier showed the result.
    EXPECT_TRUE(outcome.confirmed);
}

INSTANTIATE_TEST_SUITE_P(Jobs, QueuedModeJobs,
                         ::testing::Values(QueuedModeJob{job::kRecallMode, 3, "", true},
                                           QueuedModeJob{job::kRecallMode, 3, "", false},
                                           QueuedModeJob{job::kModeInfo, 6, "", false},
                                           QueuedModeJob{job::kStoreModeName, 3, "Front stage", true},
                                           QueuedModeJob{job::kStoreModeName, 4, "Rear", false},
                                           QueuedModeJob{job::kDeleteMode, 5, "", true},
                                           QueuedModeJob{job::kDeleteMode, 5, "", false}));

// Nothing is queued while paused, so the later check sees only what queue_mode_job accepted.
TEST_F(JobsTest, OnlyStoredModeJobsTakeATargetAndOnlyModesOneToEight)
{
    seed_amplifier(1);
    connect();
    pause();
    // A factory reset takes no target, and modes 0 and 9 fall outside 1 to 8, so all three calls
    // are refused.
    EXPECT_FALSE(link->queue_mode_job(job::kFactoryReset, {1, {}}));
    EXPECT_FALSE(link->queue_mode_job(job::kRecallMode, {0, {}}));
    EXPECT_FALSE(link->queue_mode_job(job::kDeleteMode, {9, {}}));
    // No job number from 1 to kCount - 1 is left queued by the refused calls.
    for (int k = 1; k < job::kCount; ++k)
        EXPECT_FALSE(link->job_queued(k)) << k;
}

TEST_F(JobsTest, NameRefreshWaitsAsLongAsTheLineAllowsAnswers)
{
    seed_amplifier(2);
    // Later than 500 ms, as the slow serial line's timing allows.
    amp.set_latency_ms(650);
    // The slow serial timing lets an answer take 650 ms.
    connect(TransportKind::SerialSlow);
    // Each name query was answered before the next went out: none asked twice, and the
    // register ends on the active mode with no answer still on its way to change it.
    EXPECT_EQ(amp.frames_received(cmd::kModeInfo), static_cast<std::uint64_t>(kModeCount + 1));
    // Waits until the amplifier has nothing in flight, so no late answer can change the register
    // after it is read.
    ASSERT_TRUE(amp.wait_delivered(kTimeout));
    EXPECT_EQ(state.table.value(slot::kModeRegister), 2);
    for (int m = 1; m <= kModeCount; ++m)
        EXPECT_EQ(state.mode_names.name(m - 1), "Stage " + std::to_string(m));
}

// One acknowledged job: whether the amplifier stays silent, and the one box expected.
struct AcknowledgedJob {
    int job;
    bool silent;
    const text::TextRow* box;  // nullptr: no message
};

class AcknowledgedJobs : public JobsTest, public ::testing::WithParamInterface<AcknowledgedJob> {};

TEST_P(AcknowledgedJobs, ReportWhatTheDeviceAnswered)
{
    const auto c = GetParam();
    seed_amplifier(2);
    connect();
    set_mode_register(2);
    // Something the store request (command 33) should keep in the active mode.
    state.table.write_value(40, 4321);
    // The test waits until the write has reached the amplifier before the job runs.
    ASSERT_TRUE(wait_for([&] { return amp.slot(40) == 4321; }));
    // Silence starts before the job, so its request gets no answer.
    if (c.silent)
        amp.set_silent_after(0);
    run_job(c.job);

    // When box is null, no box at all is expected, not even one for success.
    const std::vector<std::string> expected = c.box ? std::vector<std::string>{tr(*c.box)} : std::vector<std::string>{};
    EXPECT_EQ(host.box_texts(), expected);
    if (c.job == job::kModesStoreRequest) {
        // The store request copied the live slot 40 into mode 2's stored values.
        EXPECT_EQ(amp.mode_values(2)[40], 4321);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, AcknowledgedJobs,
    ::testing::Values(AcknowledgedJob{job::kModesRecallRequest, false, nullptr},
                      AcknowledgedJob{job::kModesRecallRequest, true, &msg::kRecallFailed},
                      AcknowledgedJob{job::kModesStoreRequest, false, &text::kSaveSucceeded},
                      AcknowledgedJob{job::kModesStoreRequest, true, &text::kSaveFailed},
                      AcknowledgedJob{job::kStoreModeName, true, &text::kSaveFailed}));

struct DeviceAction {
    int job;
    bool acknowledged;
};

class DeviceActions : public JobsTest, public ::testing::WithParamInterface<DeviceAction> {};

TEST_P(DeviceActions, FactoryResetAndDeleteActOnTheDeviceAndReport)
{
    const auto c = GetParam();
    seed_amplifier(2);
    connect();
    set_mode_register(4);
    // The acknowledgement is turned off for the unacknowledged cases.
    amp.set_no_ack(!c.acknowledged);
    // Elapsed time is read on the engine's accelerated clock, in device milliseconds.
    const std::uint32_t start = clock.tick_ms();
    run_job(c.job);
    const std::uint32_t elapsed = clock.tick_ms() - start;

    if (c.job == job::kFactoryReset) {
        // The device gets its time whatever it answered.
        EXPECT_GE(elapsed, 10000u);
        // A reset the device never acknowledged is reported; it may still have happened.
        const std::vector<std::string> boxes =
            c.acknowledged ? std::vector<std::string>{} : std::vector<std::string>{tr(text::kWriteDataFailed)};
        // The amplifier returns to mode 1 and the table to the defaults whether or not the reset
        // was acknowledged.
        EXPECT_EQ(host.box_texts(), boxes);
        EXPECT_EQ(amp.active_mode(), 1);
        const SlotValues defaults = sim::device_defaults();
        for (int s = 1; s < slot::kInputSource; ++s)
            ASSERT_EQ(state.table.value(s), defaults[s]) << "slot " << s;
        // Shown at 0 of 100, then advanced 0..99 step by step.
        const auto progress = host.progress();
        // Finds the first factory reset show, whose value is the total of 100. The record after it
        // is skipped, and the next hundred records must carry 0 to 99 in order.
        std::size_t at = 0;
        while (at < progress.size() && !(progress[at].call == "show" && progress[at].title == tr(msg::kFactoryResetProgress)))
            ++at;
        // Checks that the indices from at up to at + 101 all exist before they are read.
        ASSERT_LT(at + 101, progress.size());
        EXPECT_EQ(progress[at].value, 100);
        for (int k = 0; k < 100; ++k)
            EXPECT_EQ(progress[at + 2 + k].value, k);
    } else {
        EXPECT_EQ(amp.mode_name(4), "");
        // Deleting mode 4 also returns its stored slot 100 to the device default.
        EXPECT_EQ(amp.mode_values(4)[100], sim::device_defaults()[100]);
        EXPECT_EQ(state.mode_names.name(3), "");  // names refreshed from the device
        EXPECT_EQ(host.box_texts(),
                  std::vector<std::string>{tr(c.acknowledged ? text::kDeleteSucceeded : text::kWriteDataFailed)});
        EXPECT_EQ(link->last_mode_job().confirmed, c.acknowledged);
    }
    // Every case ends its log with a hide, after any box.
    EXPECT_EQ(host.log().back(), "hide");
}

INSTANTIATE_TEST_SUITE_P(Jobs, DeviceActions,
                         ::testing::Values(DeviceAction{job::kFactoryReset, true}, DeviceAction{job::kFactoryReset, false},
                                           DeviceAction{job::kDeleteMode, true}, DeviceAction{job::kDeleteMode, false}));

TEST_F(JobsTest, QueuedJobsRunInAscendingOrderEachFollowedByHiding)
{
    seed_amplifier(1);
    connect();
    // Pausing first makes sure all three jobs wait together and the dispatcher chooses their
    // order.
    link->set_paused(true);
    clock.sleep_ms(1000);  // the worker finishes its iteration and waits
    // They are queued out of order; running in ascending job number puts the refresh after recall
    // first, then the store, then the delete.
    for (int k : {job::kDeleteMode, job::kModesStoreRequest, job::kRefreshAfterRecall})
        link->queue_job(k);
    const auto done = link->jobs_completed();
    link->set_paused(false);
    ASSERT_TRUE(wait_for([&] { return link->jobs_completed() >= done + 3; }));

    const auto log = host.log();
    // The index of the first matching entry, or log.size() if there is none. This is why checking
    // deleted against the size catches a missing delete box.
    auto find = [&](const std::string& entry) {
        return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
    };
    const std::size_t recall = find("show:" + tr(msg::kRecallProgress));
    const std::size_t stored = find("box:" + tr(text::kSaveSucceeded));
    const std::size_t deleted = find("box:" + tr(text::kDeleteSucceeded));
    ASSERT_LT(deleted, log.size());
    EXPECT_LT(recall, stored);
    EXPECT_LT(stored, deleted);
    // A hide comes between the refresh's progress show and the store box.
    EXPECT_NE(std::find(log.begin() + static_cast<std::ptrdiff_t>(recall), log.begin() + static_cast<std::ptrdiff_t>(stored), "hide"),
              log.begin() + static_cast<std::ptrdiff_t>(stored));
    // Each box is immediately followed by a hide.
    EXPECT_EQ(log[stored + 1], "hide");
    EXPECT_EQ(log[deleted + 1], "hide");
}

// ---- mode files ----

bool loaded_by_mode_file(int s)
{
    // True for slots a mode file writes to the device. Identity, the two device-owned slots, the
    // active mode, the mode register, controller presence, the action register and the last slot
    // keep the device's values.
    return s != slot::kIdentity && s != slot::kDeviceOwnedA && s != slot::kDeviceOwnedB && s != slot::kActiveMode &&
           s != slot::kModeRegister && s != slot::kControllerPresence && s != slot::kDeviceAction && s != kSlotCount - 1;
}

TEST_F(JobsTest, ModeFileSavedFromTheDeviceAndLoadedBack)
{
    seed_amplifier(1);
    connect();
    JobParameters p;
    p.file_name = path("saved");
    // Saved under a name without an extension; the file is read back as saved.jib.
    run_job(job::kSaveModeFile, p);
    PresetFile saved;
    ASSERT_EQ(saved.read_mode_file(path("saved.jib")), presets::kFileOk);
    EXPECT_EQ(saved.device_type(), sim::kSimDeviceType);
    const SlotValues device = amp.slot_values();
    for (int s = 0; s < kSlotCount; ++s) {
        // The controller presence slot is left out of the comparison.
        if (s != slot::kControllerPresence) {
            ASSERT_EQ(saved.mode_values()[s], device[s]) << "slot " << s;
        }
    }

    // A different file: its device-owned values, the last slot and a delete request
    // left in the action register must not reach the device.
    SlotValues other = pattern(7);
    // Non-zero values in the excluded slots make any leak onto the device visible.
    other[slot::kModeRegister] = 0x0605;
    other[slot::kActiveMode] = 5;
    other[slot::kDeviceAction] = 0xB503;
    p.file_name = write_mode_file(path("other"), other);
    run_job(job::kLoadModeFile, p);

    EXPECT_TRUE(host.box_texts().empty());
    EXPECT_TRUE(host.showed(tr(msg::kUpdateSceneDataProgress)));
    const SlotValues after = amp.slot_values();
    for (int s = 0; s < kSlotCount; ++s) {
        // After the load, every slot either equals the file or keeps the device's value, and each
        // loaded slot has also been read back into the table.
        ASSERT_EQ(after[s], loaded_by_mode_file(s) ? other[s] : device[s]) << "slot " << s;
        if (loaded_by_mode_file(s)) {
            ASSERT_EQ(state.table.value(s), other[s]) << "slot " << s;  // read back
        }
    }
    // The active mode and the other modes' names are unchanged, so only the live slots were
    // written.
    EXPECT_EQ(amp.active_mode(), 1);
    EXPECT_EQ(amp.mode_name(3), "Stage 3");
    // The last post to the host reports the progress window hidden.
    EXPECT_EQ(host.posts().back(), (fakes::RecordingHost::Message{platform::kMsgLink, linkmsg::kProgressHidden, 0}));
}

TEST_F(JobsTest, ShortModeFileOfOlderFirmwareLoadsWhatItHolds)
{
    seed_amplifier(1);
    connect();
    const SlotValues file = pattern(7);
    presets::crafted::Crafted crafted;
    crafted.device_type = sim::kSimDeviceType;
    // A file holding only 1000 values is crafted and written raw, with its extension in the given
    // name.
    crafted.value_count = 1000;
    crafted.values.assign(file.begin(), file.begin() + 1000);
    const auto bytes = presets::crafted::encode_file(presets::crafted::craft_raw(crafted));
    std::ofstream(path("old.jib"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
    JobParameters p;
    p.file_name = path("old.jib");
    run_job(job::kLoadModeFile, p);

    EXPECT_TRUE(host.box_texts().empty());
    const SlotValues before = pattern(1), after = amp.slot_values();
    for (int s = 1; s < kSlotCount; ++s) {
        if (s != slot::kControllerPresence && s != slot::kActiveMode && s != slot::kModeRegister) {
            // Slots from 1000 on, which the file does not hold, keep the device's pattern(1);
            // below that, only slots a mode file loads take the file's value.
            ASSERT_EQ(after[s], s < 1000 && loaded_by_mode_file(s) ? file[s] : before[s]) << "slot " << s;
        }
    }
}

TEST_F(JobsTest, ModeFileSaveRefusedWithoutNameOrFromAProtectedMode)
{
    seed_amplifier(1);
    connect();
    // No file name in the parameters, so the job asks for one.
    run_job(job::kSaveModeFile);
    EXPECT_EQ(host.box_texts().back(), tr(text::kEnterFileName));

    // Saving from a protected active mode is refused, and no file is created.
    amp.protect_active_mode();
    JobParameters p;
    p.file_name = path("secret");
    run_job(job::kSaveModeFile, p);
    EXPECT_EQ(host.box_texts().back(), tr(text::kSaveFailed));
    EXPECT_FALSE(fs::exists(path("secret.jib")));
}

TEST_F(JobsTest, ModeFileLoadsRefuseBadFilesBeforeSendingAnything)
{
    seed_amplifier(2);
    connect();
    write_mode_file(path("corrupt"), pattern(5));
    {
        // One byte at offset 1000 is overwritten; the result is refused with the same box as a
        // missing file.
        std::fstream f(path("corrupt.jib"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(1000);
        f.put('\x5A');
    }
    // Empty name, missing file, damaged file, locked file (lock flag 1) and a foreign device type,
    // each with the box it should produce.
    const std::pair<std::string, const text::TextRow*> cases[] = {
        {"", &text::kEnterFileName},
        {path("missing"), &text::kNoFiles},
        {path("corrupt"), &text::kNoFiles},
        {write_mode_file(path("locked"), pattern(5), sim::kSimDeviceType, 1), &text::kDataHasPassword},
        {write_mode_file(path("foreign"), pattern(5), 0x0777), &text::kWrongFileVersion},
    };
    const SlotValues before = amp.slot_values();
    // The full and the partial load are both given each case and must refuse it the same way.
    for (int k : {job::kLoadModeFile, job::kLoadPartialFile}) {
        for (const auto& [name, row] : cases) {
            JobParameters p;
            p.file_name = name;
            p.partial_slots = default_partial_slots();
            run_job(k, p);
            EXPECT_EQ(host.box_texts().back(), tr(*row)) << "job " << k << " " << name;
        }
    }
    const SlotValues after = amp.slot_values();
    // After all ten refusals, no slot on the amplifier has changed.
    for (int s = 0; s < kSlotCount; ++s) {
        if (s != slot::kControllerPresence) {
            ASSERT_EQ(after[s], before[s]) << "slot " << s;
        }
    }

    // A partial load of a foreign file also drops a queued store request.
    const auto stores = amp.frames_received(cmd::kModesStore);
    JobParameters p;
    p.file_name = path("foreign");
    link->set_job_parameters(p);
    // Pausing lets the partial load and the store request be queued together before either runs.
    link->set_paused(true);
    clock.sleep_ms(1000);
    const auto done = link->jobs_completed();
    link->queue_job(job::kLoadPartialFile);
    link->queue_job(job::kModesStoreRequest);
    link->set_paused(false);
    ASSERT_TRUE(wait_for([&] { return link->jobs_completed() > done; }));
    // More clock time for the worker, so a store request still queued would have been sent by now.
    clock.sleep_ms(2000);
    EXPECT_FALSE(link->job_queued(job::kModesStoreRequest));
    EXPECT_EQ(amp.frames_received(cmd::kModesStore), stores);
}

TEST_F(JobsTest, PartialLoadWritesOnlyTheListedSlots)
{
    const std::vector<int> defaults = default_partial_slots();
    // One entry per output channel for every channel parameter but one. binary_search relies on
    // the list being sorted.
    EXPECT_EQ(defaults.size(), static_cast<std::size_t>(kOutputChannels * (kChannelParams - 1)));
    for (int c = 0; c < kOutputChannels; ++c) {
        EXPECT_FALSE(std::binary_search(defaults.begin(), defaults.end(), 2 + c)) << "mute " << c;
        EXPECT_TRUE(std::binary_search(defaults.begin(), defaults.end(), 26 + c)) << "level " << c;
    }

    seed_amplifier(1);
    connect();
    SlotValues file = pattern(9);
    // A non-zero action register in the file must not reach the device, though the slot is also
    // listed below.
    file[slot::kDeviceAction] = 0xB502;
    JobParameters p;
    p.file_name = write_mode_file(path("tonal"), file);
    p.partial_slots = defaults;
    // Appended: the out-of-range slots -1, kSlotCount and 70000, and the action register. The
    // expected values come from the defaults alone, so all four must be ignored.
    p.partial_slots.insert(p.partial_slots.end(), {-1, kSlotCount, 70000, slot::kDeviceAction});
    run_job(job::kLoadPartialFile, p);

    EXPECT_TRUE(host.box_texts().empty());
    const SlotValues before = pattern(1), after = amp.slot_values();
    for (int s = 1; s < kSlotCount; ++s) {
        if (s == slot::kControllerPresence || s == slot::kActiveMode)
            continue;
        const bool listed = std::binary_search(defaults.begin(), defaults.end(), s);
        // Listed slots take the file's value and all others keep pattern(1).
        ASSERT_EQ(after[s], listed ? file[s] : before[s]) << "slot " << s;
    }
    // A partial load leaves the stored modes' names alone.
    EXPECT_EQ(amp.mode_name(2), "Stage 2");
}

// ---- whole-machine scenes ----

TEST_F(JobsTest, SceneOfAllModesSavedAndLoadedBack)
{
    seed_amplifier(3);
    connect();
    JobParameters p;
    p.file_name = path("machine");
    run_job(job::kSaveScene, p);
    // A successful save gives exactly one box.
    ASSERT_EQ(host.box_texts(), std::vector<std::string>{tr(msg::kMachineSceneSaved)});
    PresetFile saved;
    ASSERT_EQ(saved.read_scene(path("machine.jis"), 0), presets::kFileOk);
    for (int m = 1; m <= kModeCount; ++m) {
        const SlotValues stored = amp.mode_values(m);
        for (int s = 0; s < kSlotCount; ++s)
            ASSERT_EQ(saved.all_mode_values()[(m - 1) * kSlotCount + s], stored[s]) << "mode " << m << " slot " << s;
        const auto* name = saved.name_block().data() + (m - 1) * PresetFile::kNameEntryLength;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name)), "Stage " + std::to_string(m));
    }

    // The amplifier is reseeded with other values and "Other" names while the link runs, so
    // anything the load does not write stays visibly different.
    seed_amplifier(3, 40, "Other ");
    run_job(job::kLoadScene, p);
    EXPECT_EQ(host.box_texts().back(), tr(msg::kMachineSceneLoaded));
    EXPECT_TRUE(host.showed(tr(msg::kUpdateAllScenariosProgress)));
    for (int m = 1; m <= kModeCount; ++m) {
        const SlotValues stored = amp.mode_values(m), expected = pattern(m), untouched = pattern(m + 40);
        for (int s = 1; s < kSlotCount; ++s) {
            // The mode complete slot must read 1, slots below kSceneLoadEnd take the file's
            // values, and the rest keep the reseeded pattern(m + 40).
            const std::uint16_t want = s == slot::kModeComplete ? 1 : s < kSceneLoadEnd ? expected[s] : untouched[s];
            ASSERT_EQ(stored[s], want) << "mode " << m << " slot " << s;
        }
        EXPECT_EQ(amp.mode_name(m), "Stage " + std::to_string(m));
        EXPECT_EQ(state.mode_names.name(m - 1), "Stage " + std::to_string(m));
    }
    // The active mode stays 3, and the table's slot 100 shows the value loaded into mode 3.
    EXPECT_EQ(amp.active_mode(), 3);
    EXPECT_EQ(state.table.value(100), pattern(3)[100]);
}

struct SceneFailure {
    int job;
    bool silent;
    int device_type;
    std::uint8_t lock;
    const text::TextRow* box;
};

class SceneFailures : public JobsTest, public ::testing::WithParamInterface<SceneFailure> {};

TEST_P(SceneFailures, AreReportedAndLeaveNoFileOrHalfLoadedDevice)
{
    const auto c = GetParam();
    seed_amplifier(1);
    connect();
    JobParameters p;
    p.file_name = path("machine");
    // Only the load cases need a file; it carries the case's device type and lock flag.
    if (c.job == job::kLoadScene)
        write_scene_file(p.file_name, c.device_type, c.lock);
    if (c.silent)
        amp.set_silent_after(0);
    run_job(c.job, p);

    EXPECT_EQ(host.box_texts().back(), tr(*c.box));
    if (c.job == job::kSaveScene) {
        // A failed save leaves no file behind.
        EXPECT_FALSE(fs::exists(path("machine.jis")));
    } else if (!c.silent) {
        // A refused load sends no transfer writes; the silent case is not checked here.
        EXPECT_EQ(amp.frames_received(cmd::kTransferWrite), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, SceneFailures,
    ::testing::Values(SceneFailure{job::kSaveScene, true, 0, 0, &msg::kMachineSceneSaveFailed},
                      SceneFailure{job::kLoadScene, false, 0x0777, 0, &text::kWrongFileVersion},
                      SceneFailure{job::kLoadScene, false, sim::kSimDeviceType, 1, &text::kDataHasPassword},
                      SceneFailure{job::kLoadScene, true, sim::kSimDeviceType, 0, &msg::kMachineSceneLoadFailed}));

// ---- firmware upgrade ----

struct UpgradeCase {
    // The upgrade job to queue.
    int job;
    // The package kind, which also indexes package_path and block_size.
    int kind;
    std::size_t size;
    int block_size;
    bool wrong_address;
    // The number of chunks the amplifier must count, retries included.
    std::uint64_t chunks;
};

class Upgrades : public JobsTest, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(Upgrades, StreamThePackageAndPadTheLastBlock)
{
    const auto c = GetParam();
    connect();
    std::vector<std::uint8_t> image(c.size);
    // i · 7 + 3 makes neighbouring bytes differ, so a shifted or repeated block shows up in the
    // comparison.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    JobParameters p;
    p.package_path[c.kind] = path("package.bin");
    p.block_size[c.kind] = c.block_size;
    ASSERT_TRUE(write_upgrade_package(p.package_path[c.kind], c.kind, image));
    // Makes the next chunk's address come back wrong.
    if (c.wrong_address)
        amp.fail_next_chunk_address();
    run_job(c.job, p);

    EXPECT_EQ(host.box_texts(), std::vector<std::string>{tr(text::kUpgradeSucceeded)});
    const auto fw = amp.firmware();
    EXPECT_EQ(fw.kind, c.kind);
    EXPECT_TRUE(fw.complete);
    EXPECT_EQ(fw.chunks, c.chunks);
    const auto received = amp.firmware_image(c.kind);
    const std::size_t block = static_cast<std::size_t>(effective_block_size(c.block_size));
    // The image is padded up to whole blocks; for example, 1000 bytes with 512-byte blocks arrive
    // as 1024.
    ASSERT_EQ(received.size(), (c.size + block - 1) / block * block);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), received.begin()));
    // Every padding byte after the image is 0xFF.
    EXPECT_TRUE(std::all_of(received.begin() + static_cast<std::ptrdiff_t>(c.size), received.end(),
                            [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_TRUE(host.showed(tr(text::kUpgradeDeviceProgress)));
    // The running flag is back to 0 after a successful upgrade.
    EXPECT_EQ(link->job_flag(job::kUpgradeRunning).load(), 0);
}

// A wrong confirmation restarts the block: 1 wasted chunk, then 2 + 2.
INSTANTIATE_TEST_SUITE_P(Jobs, Upgrades,
                         ::testing::Values(UpgradeCase{job::kUpgradeDsp1, 1, 1000, 512, true, 5},
                                           UpgradeCase{job::kUpgradeComm, 3, 300, 0, false, 2},
                                           UpgradeCase{job::kUpgradeDsp5, 5, 256, 256, false, 1}));

TEST_F(JobsTest, UpgradeRefusesMissingAndForeignPackagesBeforeSendingAnything)
{
    connect();
    JobParameters p;
    p.package_path[1] = path("none.bin");
    run_job(job::kUpgradeDsp1, p);
    std::string open_failed = tr(msg::kOpenFileFailed);
    // The box text is the open failure row with %s replaced by the package path.
    open_failed.replace(open_failed.find("%s"), 2, p.package_path[1]);
    EXPECT_EQ(host.box_texts().back(), open_failed);

    p.package_path[2] = path("dsp.bin");
    ASSERT_TRUE(write_upgrade_package(p.package_path[2], 1, std::vector<std::uint8_t>(600, 0x11)));
    // The panel job is given a kind 1 package and refuses it as not a panel package.
    run_job(job::kUpgradePanel, p);
    EXPECT_EQ(host.box_texts().back(), tr(text::kNotPanelPackage));

    // The right kind, but written with a repeated symbol in its alphabet: damaged.
    auto damaged = encode_upgrade_package(5, std::vector<std::uint8_t>(600, 0x11), 3);
    damaged[damaged[1] + 4u] = damaged[damaged[1] + 9u];
    p.package_path[5] = path("dsp5.bin");
    std::ofstream(p.package_path[5], std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    // The damaged kind 5 package is refused as not a DSP5 package.
    run_job(job::kUpgradeDsp5, p);
    EXPECT_EQ(host.box_texts().back(), tr(text::kNotDsp5Package));
    // None of the refusals sent an upgrade start, and the running flag was never left set.
    EXPECT_EQ(amp.frames_received(cmd::kUpgradeStart), 0u);
    EXPECT_EQ(link->job_flag(job::kUpgradeRunning).load(), 0);
}

class UpgradeFaults : public JobsTest {
protected:
    void SetUp() override
    {
        JobsTest::SetUp();
        connect();
        params.package_path[4] = path("dsp4.bin");
        // 40 · 256 bytes of 0x5A for the kind 4 package.
        ASSERT_TRUE(write_upgrade_package(params.package_path[4], 4, std::vector<std::uint8_t>(40 * 256, 0x5A)));
    }
    JobParameters params;
};

TEST_F(UpgradeFaults, TenUnconfirmedChunksFail)
{
    // Confirmations stop after the start handshake: the same chunk goes out ten times.
    std::thread drop([&] {
        // The thread waits until the amplifier reports a kind 4 upgrade, which means the start was
        // answered, and only then drops every frame.
        wait_for([&] { return amp.firmware().kind == 4; });
        amp.set_drop_probability(1.0);
    });
    run_job(job::kUpgradeDsp4, params);
    drop.join();
    EXPECT_EQ(host.box_texts().back(), tr(text::kUpgradeFailed));
    // The unconfirmed chunk went out ten times, and the received image holds only 256 bytes.
    EXPECT_EQ(amp.firmware().chunks, 10u);
    EXPECT_EQ(amp.firmware_image(4).size(), 256u);
    EXPECT_FALSE(amp.firmware().complete);
}

TEST_F(UpgradeFaults, ClearingTheUpgradeFlagInterrupts)
{
    // Answers are delayed by 100 ms, so the flag can be cleared while chunks are still being sent.
    amp.set_latency_ms(100);
    const auto done = link->jobs_completed();
    link->set_job_parameters(params);
    link->queue_job(job::kUpgradeDsp4);
    ASSERT_TRUE(wait_for([&] { return amp.firmware().chunks >= 3; }));
    // Clearing the running flag from the test thread stops the job between chunks.
    link->job_flag(job::kUpgradeRunning).store(0);
    ASSERT_TRUE(wait_for([&] { return link->jobs_completed() > done; }));
    EXPECT_EQ(host.box_texts().back(), tr(text::kUpgradeInterrupted));
    EXPECT_FALSE(amp.firmware().complete);
    // Fewer than 40 chunks arrived, so the upgrade was stopped part way.
    EXPECT_LT(amp.firmware().chunks, 40u);
}

TEST_F(JobsTest, UpgradeStartNotAcknowledgedFails)
{
    connect();
    JobParameters p;
    p.package_path[1] = path("dsp1.bin");
    ASSERT_TRUE(write_upgrade_package(p.package_path[1], 1, std::vector<std::uint8_t>(256, 1)));
    // Silence from the start means no upgrade start is ever answered.
    amp.set_silent_after(0);
    run_job(job::kUpgradeDsp1, p);
    EXPECT_EQ(host.box_texts().back(), tr(text::kUpgradeFailed));
    // The start went out 12 times, and no chunk followed the unanswered handshake.
    EXPECT_EQ(amp.frames_received(cmd::kUpgradeStart), 12u);
    EXPECT_EQ(amp.frames_received(cmd::kUpgradeChunk), 0u);
}

}  // namespace
}  // namespace qrt::link
