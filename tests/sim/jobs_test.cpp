// Device, file and firmware jobs run by the real link engine against the simulated
// amplifier, on an accelerated clock: what reaches the device and what the user is told.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../link/recording_host.h"
#include "link/file_jobs.h"
#include "link/firmware_upgrade.h"
#include "link/link_engine.h"
#include "presets/zb_file_data.h"
#include "sim/loopback_transport.h"
#include "sim/simulated_amplifier.h"
#include "text/shared_rows.h"
#include "text/window_rows.h"

namespace qrt::link {
namespace {

namespace fs = std::filesystem;
namespace msg = text::link_messages;
using presets::CZB_FileData;
using sim::SlotValues;
using std::chrono::milliseconds;

constexpr unsigned kClockFactor = 20;  // a 10 s factory reset takes half a second
// Real time, checked by wait_for against steady_clock, not the accelerated clock.
constexpr auto kTimeout = std::chrono::seconds(30);

// Values that differ per slot and per seed, so that every mode and every file is distinct.
// Slot 0 (identity), the active mode, the mode register and controller presence keep the
// device's own.
SlotValues pattern(int seed)
{
    // Starting from the defaults and from s = 1 is what leaves the skipped slots as the device has
    // them. Example: s = 2, seed = 3 gives (26 + 303) % 30011 = 329, and each seed step adds 101,
    // so neighbouring seeds differ in every patterned slot.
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
    // Logs the title and copies the hook under the lock, then calls the hook outside it. The hook
    // may then call log() or read the device state without deadlocking on the non-recursive mutex.
    // The answer is still the recording host's.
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
    // The show entry goes into the shared log before the base records it, keeping one ordering
    // across boxes, shows and hides.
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
    // Replaces any earlier hook; only boxes opened afterwards see the new one.
    void on_box(std::function<void(const std::string&)> hook)
    {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }
    // Returns a copy taken under the lock, because the engine's worker appends from another
    // thread.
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
    // True once any show call used the title, whether or not a hide followed.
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
    // Remembers the caller's language and forces English, so that every tr() expectation below
    // compares English text. The directory name joins the fixture's address and the test's name,
    // so tests never share a scratch folder.
    void SetUp() override
    {
        language_ = text::language_index();
        text::set_language_index(text::kEnglish);
        dir_ = fs::temp_directory_path() /
               ("qrt_jobs_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    // Stops the engine first, so its worker no longer runs while the scratch files and language go
    // away. The error_code overload of remove_all reports failure instead of throwing.
    void TearDown() override
    {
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
        ASSERT_TRUE(amp.load_state(path("amp.json"), &error)) << error;
    }

    // The engine shares the fixture's state, host and clock, and talks to amp through a loopback.
    // Waiting for the idle loop keeps later jobs from being queued during connection.
    void connect()
    {
        link = std::make_unique<LinkEngine>(state, host, clock);
        link->set_transport(std::make_unique<sim::LoopbackTransport>(amp));
        ASSERT_TRUE(link->start());
        ASSERT_TRUE(wait_for([&] { return link->in_idle_loop(); }));
    }

    // Queues job k with the given parameters and waits until the dispatcher is done with it.
    void run_job(int k, const JobParameters& p = {})
    {
        link->set_job_parameters(p);
        const auto done = link->jobs_completed();
        link->queue_job(k);
        ASSERT_TRUE(wait_for([&] { return link->jobs_completed() > done; })) << "job " << k;
    }

    // Polls every real millisecond. The predicate is tested before the deadline, so a condition
    // that turns true just in time still counts.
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

    // Stores straight into the slot's value and leaves its pending flag as it is; write_value is
    // the path used when a value must reach the device.
    void set_mode_register(int mode) { state.table[slot::kModeRegister].value.store(static_cast<std::uint16_t>(mode)); }

    static std::string tr(const text::TextRow& row) { return text::tr(row); }

    // Declaration order matters: amp takes clock, so clock is built first. link is destroyed
    // first, before the state, host, amp and clock it refers to.
    platform::FastClock clock{kClockFactor};
    sim::SimulatedAmplifier amp{1, clock};
    DeviceState state;
    JobHost host;
    std::unique_ptr<LinkEngine> link;

private:
    fs::path dir_;
    int language_ = text::kEnglish;
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT needs a void function. The file name is
// returned so the call can sit inline where a path is wanted.
std::string write_mode_file(const std::string& name, const SlotValues& v, int type = sim::kSimDeviceType,
                            std::uint8_t lock = 0)
{
    CZB_FileData file;
    file.set_device_type(type);
    file.set_lock_flag(lock);
    EXPECT_EQ(file.write_mode_file(name, std::vector<int>(v.begin(), v.end())), presets::kFileOk);
    return name;
}

// A scene of pattern(1..8) named "Stage k".
std::string write_scene_file(const std::string& name, int type = sim::kSimDeviceType, std::uint8_t lock = 0)
{
    // The name block starts zero-filled, and each name is copied at its entry's offset. Example:
    // "Stage 3" starts at 2 * kNameEntryLength, and the bytes after it stay zero.
    CZB_FileData file;
    EXPECT_EQ(file.prepare_scene(kSlotCount), presets::kFileOk);
    std::vector<std::uint8_t> names(CZB_FileData::kNameBlockLength);
    for (int m = 1; m <= kModeCount; ++m) {
        const SlotValues v = pattern(m);
        EXPECT_EQ(file.store_mode(m - 1, std::vector<int>(v.begin(), v.end())), presets::kFileOk);
        const std::string text = "Stage " + std::to_string(m);
        std::copy(text.begin(), text.end(), names.begin() + (m - 1) * CZB_FileData::kNameEntryLength);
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
    set_mode_register(3);
    run_job(job::kRecallMode);

    // Only slots below kInputSource are compared with pattern(3).
    EXPECT_EQ(amp.active_mode(), 3);
    const SlotValues expected = pattern(3);
    for (int s = 1; s < slot::kInputSource; ++s)
        ASSERT_EQ(state.table.value(s), expected[s]) << "slot " << s;
    EXPECT_EQ(state.table[slot::kModeRegister].pending.load(), 0);
    EXPECT_TRUE(host.showed(tr(msg::kRecallProgress)));
    EXPECT_TRUE(host.box_texts().empty());
}

TEST_F(JobsTest, UnacknowledgedRecallSaysSoInTheCurrentLanguageAndKeepsTheRequest)
{
    text::set_language_index(text::kSimplifiedChinese);
    seed_amplifier(1);
    connect();
    set_mode_register(3);
    // -1 shows whether the hook ever ran, since no box leaves both at -1.
    int register_at_box = -1, pending_at_box = -1;
    host.on_box([&](const std::string&) {
        register_at_box = state.table.value(slot::kModeRegister);
        pending_at_box = state.table[slot::kModeRegister].pending.load();
    });
    // Counted before the job, so recall frames sent while connecting do not count.
    const auto recalls = amp.frames_received(cmd::kRecall);
    // The simulated device stops answering from now on.
    amp.set_silent_after(0);
    run_job(job::kRecallMode);

    EXPECT_EQ(host.box_texts(), std::vector<std::string>{"调用模式失败!"});
    // The register and its pending flag are sampled while the worker is blocked in the box. The
    // flag still being 1 is what keeps the request.
    EXPECT_EQ(register_at_box, 0x0603);
    EXPECT_EQ(pending_at_box, 1);
    EXPECT_EQ(amp.frames_received(cmd::kRecall) - recalls, 3u);
    EXPECT_FALSE(host.showed(tr(msg::kRecallProgress)));
}

TEST_F(JobsTest, ModeInformationThenNameStoreReachTheDevice)
{
    seed_amplifier(1);
    connect();
    set_mode_register(5);
    run_job(job::kModeInfo);
    // Mode names are stored zero-based: mode 5 is name 4.
    EXPECT_EQ(state.mode_names.name(4), "Stage 5");
    EXPECT_EQ(state.table.value(slot::kModeRegister), 5);

    const std::string renamed = "Front stage";
    // Copies the new name byte by byte and zero-fills the rest; a name longer than the buffer
    // would be cut at its size.
    for (std::size_t i = 0; i < state.last_mode_name.size(); ++i)
        state.last_mode_name[i].store(i < renamed.size() ? static_cast<std::uint8_t>(renamed[i]) : 0);
    // Marks the mode register as pending for the store job.
    state.table[slot::kModeRegister].pending.store(1);
    run_job(job::kStoreModeName);

    EXPECT_EQ(amp.mode_name(5), renamed);
    EXPECT_EQ(state.mode_names.name(4), renamed);  // names refreshed from the device
    EXPECT_EQ(state.table[slot::kModeRegister].pending.load(), 0);
    EXPECT_EQ(host.box_texts(), std::vector<std::string>{tr(text::kSaveSucceeded)});
}

// One case: the job, whether the device stays silent, and the box text expected.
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
    // Waits until slot 40 reaches the device, so the store request runs after the device already
    // holds 4321.
    ASSERT_TRUE(wait_for([&] { return amp.slot(40) == 4321; }));
    if (c.silent)
        amp.set_silent_after(0);
    run_job(c.job);

    const std::vector<std::string> expected = c.box ? std::vector<std::string>{tr(*c.box)} : std::vector<std::string>{};
    EXPECT_EQ(host.box_texts(), expected);
    if (c.job == job::kModesStoreRequest) {
        EXPECT_EQ(amp.mode_values(2)[40], 4321);
    }
}

// An answered recall-request case expects no box at all, while every silent case expects a failure
// text.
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
    amp.set_no_ack(!c.acknowledged);
    // Measured on the accelerated clock, in simulated milliseconds.
    const std::uint32_t start = clock.tick_ms();
    run_job(c.job);
    const std::uint32_t elapsed = clock.tick_ms() - start;

    if (c.job == job::kFactoryReset) {
        // The device gets its time whatever it answered.
        EXPECT_GE(elapsed, 10000u);
        EXPECT_TRUE(host.box_texts().empty());
        EXPECT_EQ(amp.active_mode(), 1);
        const SlotValues defaults = sim::device_defaults();
        for (int s = 1; s < slot::kInputSource; ++s)
            ASSERT_EQ(state.table.value(s), defaults[s]) << "slot " << s;
        EXPECT_TRUE(host.showed(tr(msg::kFactoryResetProgress)));
    } else {
        // Deleting mode 4 empties its name and returns slot 100 to the device default. Name index
        // 3 is the zero-based view of the same mode.
        EXPECT_EQ(amp.mode_name(4), "");
        EXPECT_EQ(amp.mode_values(4)[100], sim::device_defaults()[100]);
        EXPECT_EQ(state.mode_names.name(3), "");  // names refreshed from the device
        EXPECT_EQ(host.box_texts(),
                  std::vector<std::string>{tr(c.acknowledged ? text::kDeleteSucceeded : text::kWriteDataFailed)});
    }
    // Whatever the outcome, the last logged event is a hide.
    EXPECT_EQ(host.log().back(), "hide");
}

INSTANTIATE_TEST_SUITE_P(Jobs, DeviceActions,
                         ::testing::Values(DeviceAction{job::kFactoryReset, true}, DeviceAction{job::kFactoryReset, false},
                                           DeviceAction{job::kDeleteMode, true}, DeviceAction{job::kDeleteMode, false}));

TEST_F(JobsTest, FactoryResetShowsAHundredStepsOfProgress)
{
    // No seed_amplifier: the device keeps the state it was constructed with.
    connect();
    run_job(job::kFactoryReset);
    const auto progress = host.progress();
    std::size_t at = 0;
    while (at < progress.size() && !(progress[at].call == "show" && progress[at].title == tr(msg::kFactoryResetProgress)))
        ++at;
    ASSERT_LT(at, progress.size());
    EXPECT_EQ(progress[at].value, 100);
    std::vector<double> steps;
    // Collects the run of set calls after the reset's show. Only the last hundred are checked, so
    // with 103 sets, steps[3..102] must read 0..99.
    for (std::size_t i = at + 1; i < progress.size() && progress[i].call == "set"; ++i)
        steps.push_back(progress[i].value);
    ASSERT_GE(steps.size(), 100u);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(steps[steps.size() - 100 + k], k);
}

TEST_F(JobsTest, QueuedJobsRunInAscendingOrderEachFollowedByHiding)
{
    seed_amplifier(1);
    connect();
    link->set_paused(true);
    // At factor 20, a second of device time is about 50 ms of real time.
    clock.sleep_ms(1000);  // the worker finishes its iteration and waits
    // Queued in the reverse of the order the log must show.
    for (int k : {job::kDeleteMode, job::kModesStoreRequest, job::kRefreshAfterRecall})
        link->queue_job(k);
    const auto done = link->jobs_completed();
    link->set_paused(false);
    ASSERT_TRUE(wait_for([&] { return link->jobs_completed() >= done + 3; }));

    const auto log = host.log();
    // Gives log.size() for an absent entry, so the ASSERT_LT checks that the delete box appeared.
    auto find = [&](const std::string& entry) {
        return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
    };
    const std::size_t recall = find("show:" + tr(msg::kRecallProgress));
    const std::size_t stored = find("box:" + tr(text::kSaveSucceeded));
    const std::size_t deleted = find("box:" + tr(text::kDeleteSucceeded));
    ASSERT_LT(deleted, log.size());
    EXPECT_LT(recall, stored);
    EXPECT_LT(stored, deleted);
    // At least one hide must fall between the recall progress and the store box.
    EXPECT_NE(std::find(log.begin() + static_cast<std::ptrdiff_t>(recall), log.begin() + static_cast<std::ptrdiff_t>(stored), "hide"),
              log.begin() + static_cast<std::ptrdiff_t>(stored));
    // The hide comes right after each box, with nothing logged in between.
    EXPECT_EQ(log[stored + 1], "hide");
    EXPECT_EQ(log[deleted + 1], "hide");
}

}  // namespace
}  // namespace qrt::link
