// The update thread against a real update server on the loopback: when it asks, when it
// ends, what a cut, wrong or good download leaves behind, and that it stops at once.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/stat.h>

#include "link/recording_host.h"
#include "text/shared_rows.h"
#include "text/text_row.h"
#include "update/machine_id.h"
#include "update/update_thread.h"
#include "update_fixture.h"

namespace qrt::update::testing {

namespace {

using namespace std::chrono_literals;
using platform::Answer;

// Each test runs a real UpdateThread against the loopback server from UpdateFolder, and records
// boxes and progress calls through host_ and notices through the hooks. The language is forced to
// English so message texts can be compared literally.
class UpdateThreadTest : public UpdateFolder {
protected:
    void SetUp() override
    {
        UpdateFolder::SetUp();
        // Saved so TearDown can restore the process-wide language index and later tests see it
        // unchanged.
        saved_language_ = text::language_index();
        text::set_language_index(text::kEnglish);
    }
    void TearDown() override
    {
        thread_.reset();  // stops it before the server goes
        text::set_language_index(saved_language_);
        UpdateFolder::TearDown();
    }

    // Points the thread at the loopback server and claims version 1.0, so any higher offered
    // version counts as new. The key is the public half of test_secret_key(), so
    // signed_new_program() verifies.
    UpdateOptions options(const sim::UpdateServer& server) const
    {
        UpdateOptions o;
        o.server = {"127.0.0.1", server.port()};
        o.version = file_version(1, 0);
        o.machine = this_machine_id();
        o.key = public_key_of(test_secret_key());
        o.program = program_.string();
        return o;
    }

    // Starts the thread on a clock 100 times faster: a round every 100 ms.
    UpdateThread& start(const UpdateOptions& o)
    {
        // The notice hook runs on the update thread, so notices_ is guarded by mutex_ and the
        // install count is atomic.
        UpdateHooks hooks;
        hooks.notice = [this](const std::string& text) {
            std::lock_guard lock(mutex_);
            notices_.push_back(text);
        };
        hooks.installed = [this] { installed_calls_.fetch_add(1); };
        thread_ = std::make_unique<UpdateThread>(o, host_, hooks, clock_);
        thread_->start();
        return *thread_;
    }

    // Polls every 5 ms and returns false once the timeout passes, so ASSERT_TRUE fails instead of
    // hanging. The 20 s default leaves room for many 100 ms rounds.
    bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Returns a copy taken under the lock, so callers can index it while the thread may still
    // append.
    std::vector<std::string> notices()
    {
        std::lock_guard lock(mutex_);
        return notices_;
    }

    fakes::RecordingHost host_;
    // The factor 100 turns the ten-second pause into the 100 ms round.
    platform::FastClock clock_{100};
    std::unique_ptr<UpdateThread> thread_;
    std::atomic<int> installed_calls_{0};
    std::mutex mutex_;
    std::vector<std::string> notices_;
    int saved_language_ = 0;
};

// The offered version equals the 1.0 in options(), so there is no offer. No box appears, nothing
// is downloaded, and after three queries the thread is still running.
TEST_F(UpdateThreadTest, AnswersWithoutAnOfferNeverAskAndTheThreadGoesOnAsking)
{
    sim::UpdateServerOptions same_version;
    same_version.offered_version = file_version(1, 0);
    auto& server = serve(signed_new_program(), same_version);
    auto& thread = start(options(server));
    ASSERT_TRUE(eventually([&] { return server.queries() >= 3; }));
    EXPECT_TRUE(host_.boxes().empty());
    EXPECT_FALSE(thread.finished());
    EXPECT_EQ(server.downloads(), 0);
}

// With echo_machine set, the answer carries this machine's id. The thread then finishes after
// exactly one query and shows no box.
TEST_F(UpdateThreadTest, AnswerNamingThisMachineEndsTheThreadWithoutAQuestion)
{
    sim::UpdateServerOptions own_machine;
    own_machine.echo_machine = true;
    auto& server = serve(signed_new_program(), own_machine);
    auto& thread = start(options(server));
    ASSERT_TRUE(eventually([&] { return thread.finished(); }));
    EXPECT_EQ(server.queries(), 1);
    EXPECT_TRUE(host_.boxes().empty());
}

// The scripted Cancel answers the single OkCancel box. Nothing is fetched and the program file
// stays byte for byte the same.
TEST_F(UpdateThreadTest, CancelEndsTheThreadAndDownloadsNothing)
{
    auto& server = serve(signed_new_program());
    host_.script_answers({Answer::Cancel});
    auto& thread = start(options(server));
    ASSERT_TRUE(eventually([&] { return thread.finished(); }));
    const auto boxes = host_.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Software update,Whether to update!");
    EXPECT_EQ(boxes[0].caption, "Tip!");
    EXPECT_EQ(boxes[0].buttons, platform::Buttons::OkCancel);
    EXPECT_EQ(server.downloads(), 0);
    EXPECT_EQ(read_bytes(program_), old_program_);
}

// Downloads that must not be installed: each leaves the program as it was and no file
// beside it, and the thread asks again later.
struct BadDownload {
    // Also becomes the test-name suffix through the lambda passed to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    sim::UpdateServerOptions options;
    bool tamper;               // one byte of the program changed after signing
    bool other_key;            // signed, but not with the key the program trusts
    // An empty notice means the case expects no notice at all.
    const char* notice;        // what standard error says, if anything
};

class BadDownloadTest : public UpdateThreadTest, public ::testing::WithParamInterface<BadDownload> {};

TEST_P(BadDownloadTest, LeavesNoFileAndTriesAgain)
{
    const BadDownload& c = GetParam();
    // A freshly generated secret key cannot match the public key from test_secret_key() that
    // options() passes to the thread.
    Bytes file = c.other_key ? signed_new_program(generate_key_pair()->secret_key) : signed_new_program();
    if (c.tamper)
        file[file.size() / 2] ^= 0x01;
    auto& server = serve(file, c.options);
    auto& thread = start(options(server));
    // A second download shows the thread went back to asking after the failure. Stopping it first
    // keeps the checks below from racing a third try.
    ASSERT_TRUE(eventually([&] { return server.downloads() >= 2; }));  // the retry
    thread.stop();
    EXPECT_EQ(read_bytes(program_), old_program_);
    // The message is only built when the check fails, so front() is called only on a non-empty
    // list.
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
    EXPECT_EQ(installed_calls_.load(), 0);
    // One box per download attempt, so two downloads mean at least two boxes.
    EXPECT_GE(host_.boxes().size(), 2u);  // asked again for the second try
    if (*c.notice)
        EXPECT_NE(notices().at(0).find(c.notice), std::string::npos) << notices().at(0);
    else
        EXPECT_TRUE(notices().empty());
    // The progress display was shown for each download and hidden again.
    const auto progress = host_.progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().call, "show");
    EXPECT_EQ(progress.front().title, "Onling_Update:%5.0f %%");
    EXPECT_FALSE(host_.progress_visible());
}

// Builds server options with only cut_after set; the rest keep their defaults.
sim::UpdateServerOptions cut_after(std::uint64_t n)
{
    sim::UpdateServerOptions o;
    o.cut_after = n;
    return o;
}

sim::UpdateServerOptions announced(std::uint64_t n)
{
    sim::UpdateServerOptions o;
    o.announced_size = n;
    return o;
}

// Cut and LongerThanSent end before the file is complete and expect no notice. ShorterThanSent,
// Tampered and OtherKey expect a notice containing "not signed".
INSTANTIATE_TEST_SUITE_P(
    Downloads, BadDownloadTest,
    ::testing::Values(BadDownload{"Cut", cut_after(5000), false, false, ""},
                      BadDownload{"LongerThanSent", announced(100000000), false, false, ""},
                      BadDownload{"ShorterThanSent", announced(4000), false, false, "not signed"},
                      BadDownload{"Tampered", {}, true, false, "not signed"},
                      BadDownload{"OtherKey", {}, false, true, "not signed"}),
    [](const auto& info) { return std::string(info.param.name); });

// The ELF header is altered before signing, so the signature is valid but the machine type is
// wrong. The refusal must come from the machine check.
TEST_F(UpdateThreadTest, SignedProgramForAnotherMachineIsRefused)
{
    Bytes program = read_bytes(UPDATE_PROBE_NEW);
    program[18] ^= 0x7F;  // e_machine
    auto& server = serve(sign_program(program, test_secret_key()));
    auto& thread = start(options(server));
    ASSERT_TRUE(eventually([&] { return !notices().empty(); }));
    thread.stop();
    EXPECT_NE(notices().at(0).find("not a program for this machine"), std::string::npos);
    EXPECT_EQ(read_bytes(program_), old_program_);
    EXPECT_TRUE(leftovers().empty());
}

// The program must end up identical to the new probe with the same permission, setuid, setgid and
// sticky bits (mask 07777). Run again, it must print version 1.1.
TEST_F(UpdateThreadTest, GoodDownloadReplacesTheProgramWhichThenRunsAsTheNewVersion)
{
    const Bytes file = signed_new_program();
    struct stat before{};
    ASSERT_EQ(::stat(program_.c_str(), &before), 0);
    auto& server = serve(file);
    auto& thread = start(options(server));
    ASSERT_TRUE(eventually([&] { return thread.finished(); }));
    EXPECT_TRUE(thread.installed());
    EXPECT_EQ(installed_calls_.load(), 1);
    EXPECT_EQ(read_bytes(program_), read_bytes(UPDATE_PROBE_NEW));
    EXPECT_TRUE(leftovers().empty());
    struct stat after{};
    ASSERT_EQ(::stat(program_.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(program_version_output(), "update_probe 1.1\n");
    // The bar ends full, then goes.
    const auto progress = host_.progress();
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front().call, "show");
    // The value passed to show is the total file size, the bar's maximum. The set before the final
    // hide carries the same size, so the bar reached full.
    EXPECT_EQ(progress.front().value, static_cast<double>(file.size()));
    EXPECT_EQ(progress[progress.size() - 2].call, "set");
    EXPECT_EQ(progress[progress.size() - 2].value, static_cast<double>(file.size()));
    EXPECT_EQ(progress.back().call, "hide");
    // The report reaches the server after the install, so it is waited for. It carries the
    // downloaded byte count and the program file's name.
    ASSERT_TRUE(eventually([&] { return !server.reports().empty(); }));
    EXPECT_EQ(server.reports()[0].byte_count, file.size());
    EXPECT_EQ(server.reports()[0].program_name, "program");
}

// Without a public key, the thread finishes with one notice and never shows a box.
TEST_F(UpdateThreadTest, BuildWithoutAKeyNeverAsks)
{
    auto& server = serve(signed_new_program());
    UpdateOptions o = options(server);
    o.key.reset();
    auto& thread = start(o);
    ASSERT_TRUE(eventually([&] { return thread.finished(); }));
    EXPECT_TRUE(host_.boxes().empty());
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_NE(notices()[0].find("no update key"), std::string::npos);
}

// Uses the real clock, so the first pause really lasts ten seconds. Zero queries prove the stop
// cut it short.
TEST_F(UpdateThreadTest, StopEndsTheTenSecondPauseAtOnce)
{
    auto& server = serve(signed_new_program());
    UpdateHooks hooks;
    UpdateThread thread(options(server), host_, hooks, platform::real_clock());
    thread.start();
    // The first pause lasts ten seconds; a stop that waited for it would miss this.
    auto stopped = std::async(std::launch::async, [&] { thread.stop(); });
    EXPECT_EQ(stopped.wait_for(5s), std::future_status::ready);
    // Ensures the async stop has returned before thread is destroyed, even if the five-second
    // check failed.
    stopped.wait();
    EXPECT_TRUE(thread.finished());
    EXPECT_EQ(server.queries(), 0);
}

}  // namespace

}  // namespace qrt::update::testing
