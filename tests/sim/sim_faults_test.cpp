// Fault switches (loss, corruption, silence, no acknowledgements, latency) and the
// state file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "link/default_values.h"
#include "sim_harness.h"

using namespace qrt::link;
using namespace qrt::sim;
using namespace qrt::sim::test;
using namespace std::chrono_literals;

namespace {

// Which of n read requests got an answer through to the PC.
std::vector<bool> answered_pattern(Bench& b, int n)
{
    std::vector<bool> got;
    for (int i = 0; i < n; ++i) {
        const int before = b.pc.good_frames();
        b.send(cmd::kRead, read_entries({12}));
        got.push_back(b.pc.good_frames() > before);
    }
    return got;
}

std::string temp_path(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".json")).string();
}

}  // namespace

// Each case switches on exactly one fault at a probability of one half, so every unanswered
// request can be charged to that one fault's counter.
TEST(SimFaults, DropAndCorruptFollowTheSeed)
{
    struct Case { double drop; double corrupt; };
    for (const Case c : {Case{0.5, 0.0}, Case{0.0, 0.5}}) {
        // Benches a and b share seed 7, so their fault patterns must match, while seed 8 must give
        // a different one.
        Bench a(7), b(7), other(8);
        for (Bench* x : {&a, &b, &other}) {
            x->sim.set_drop_probability(c.drop);
            x->sim.set_corrupt_probability(c.corrupt);
        }
        const auto pa = answered_pattern(a, 64);
        const auto got = std::count(pa.begin(), pa.end(), true);
        // Around 32 of the 64 requests are expected to get through; the bounds 10 and 54 accept a
        // wide spread around that.
        EXPECT_GT(got, 10);
        EXPECT_LT(got, 54);
        EXPECT_EQ(answered_pattern(b, 64), pa);       // same seed, same faults
        // Two seeds could in principle produce the same 64 outcomes, so this check holds for these
        // seeds rather than for every pair.
        EXPECT_NE(answered_pattern(other, 64), pa);
        const auto counters = a.sim.answer_counters();
        // Each lost answer must be counted exactly once by the active fault. For example, 30
        // answered out of 64 means 34 dropped or 34 corrupted.
        EXPECT_EQ(c.drop > 0 ? counters.dropped : counters.corrupted, static_cast<std::uint64_t>(64 - got));
    }
}

TEST(SimFaults, CertainFaultsLetNothingThrough)
{
    for (bool corrupt : {false, true}) {
        Bench b;
        (corrupt ? [](Bench& x) { x.sim.set_corrupt_probability(1.0); } : [](Bench& x) { x.sim.set_drop_probability(1.0); })(b);
        // The bulk send and the device info together make 35 answer frames: 33 bulk frames and the
        // 2 device-info frames.
        b.send(cmd::kSendAll);
        b.send(cmd::kDeviceInfo);
        EXPECT_EQ(b.pc.good_frames(), 0);
        EXPECT_EQ(b.pc.state->table.count_received(), 0);
        // A corrupted frame still reaches the sink but fails the PC's parser, so all 35 show up
        // raw. A dropped frame never reaches the sink, so the count is 0.
        EXPECT_EQ(b.raw().size(), corrupt ? 35u : 0u);
    }
}

TEST(SimFaults, SilenceAfterNFramesAndNoAcknowledgements)
{
    Bench b;
    // With a limit of 3, the simulator sends the first three answer frames and then stays silent.
    b.sim.set_silent_after(3);
    b.send(cmd::kDeviceInfo);                        // 2 frames
    b.send(cmd::kRead, read_entries({12}));          // the third
    b.send(cmd::kRead, read_entries({13}));
    EXPECT_EQ(b.pc.good_frames(), 3);
    // A value of -1 switches the silence off again, so the next answer arrives as the fourth good
    // frame.
    b.sim.set_silent_after(-1);
    b.send(cmd::kRead, read_entries({13}));
    EXPECT_EQ(b.pc.good_frames(), 4);

    b.sim.set_no_ack(true);
    // Writing on the PC side marks slot 300 pending, and only an echo from the device would clear
    // that mark.
    b.pc.state->table.write_value(300, 77);
    b.send(cmd::kWrite, write_entries({{300, 77}}));
    EXPECT_EQ(b.sim.slot(300), 77);                  // stored, but never confirmed
    EXPECT_EQ(b.pc.state->table[300].pending.load(), 1);
    EXPECT_EQ(b.pc.good_frames(), 4);
    b.send(cmd::kRead, read_entries({300}));         // other answers still flow
    EXPECT_EQ(b.pc.good_frames(), 5);
}

TEST(SimFaults, LatencyDelaysAnswersAndKeepsTheirOrder)
{
    Bench b;
    // Only the first answer is delayed by 60 ms; latency is read per answer, as the next change
    // shows.
    b.sim.set_latency_ms(60);
    const auto start = std::chrono::steady_clock::now();
    b.send(cmd::kRead, read_entries({12}));
    b.sim.set_latency_ms(0);                         // a later, quicker answer must not overtake
    b.send(cmd::kRead, read_entries({13}));
    // Neither answer is there yet: the second, undelayed answer is held behind the first rather
    // than sent at once.
    EXPECT_EQ(b.pc.good_frames(), 0);
    ASSERT_TRUE(b.pc.wait_good(2, 2s));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
    const auto a = b.answers();
    ASSERT_EQ(a.size(), 2u);
    // Answers to reads come back as write entries, here with the default value 6000 for slots 12
    // and 13, in the order they were requested.
    EXPECT_EQ(a[0].payload, write_entries({{12, 6000}}));
    EXPECT_EQ(a[1].payload, write_entries({{13, 6000}}));
    // The simulator must also report that everything has been delivered before the bench is
    // destroyed.
    EXPECT_TRUE(b.sim.wait_delivered(1s));
}

TEST(SimState, JsonRoundTripKeepsEverything)
{
    // The process id in the name keeps concurrent test processes from sharing one file.
    const std::string path = temp_path("sim-state");
    {
        Bench b;
        // Slot 1933 is the last one accepted; 1934 is refused, as the read tests show.
        b.send(cmd::kWrite, write_entries({{100, 1}, {1933, 0xFFFF}}));
        // This stores 0x1234 in slot 12 of mode 7 without touching the live slots; the check near
        // the end confirms it.
        b.send(cmd::kTransferWrite, {7, 1, 0, 12, 0x12, 0x34});
        b.send(cmd::kStoreName, {2, 'B', 'a', 's', 's'});
        const Bytes gbk{3, 0xC4, 0xA3, 0xCA, 0xBD, 0x31};  // a name in another encoding
        // These name bytes are not ASCII, and the round trip must keep them byte for byte.
        b.send(cmd::kStoreName, gbk);
        b.send(cmd::kRecall, {4});
        // After the recall to mode 4, protecting the active mode sets bit 4, so the mask is 16.
        b.sim.protect_active_mode();
        std::string error;
        ASSERT_TRUE(b.sim.save_state(path, &error)) << error;

        SimulatedAmplifier copy;
        ASSERT_TRUE(copy.load_state(path, &error)) << error;
        EXPECT_EQ(copy.slot_values(), b.sim.slot_values());
        EXPECT_EQ(copy.active_mode(), 4);
        EXPECT_EQ(copy.protected_mask(), 1u << 4);
        for (int m = 1; m <= kModeCount; ++m) {
            EXPECT_EQ(copy.mode_values(m), b.sim.mode_values(m)) << m;
            EXPECT_EQ(copy.mode_name_bytes(m), b.sim.mode_name_bytes(m)) << m;
        }
        EXPECT_EQ(copy.mode_values(1)[1933], 0xFFFF);
        EXPECT_EQ(copy.mode_values(7)[12], 0x1234);
    }
    // The file is read as text after the bench is gone, so it shows exactly what the saver wrote,
    // including its spacing after the colon.
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"name\": \"Bass\""), std::string::npos);
    std::filesystem::remove(path);
}

TEST(SimState, MissingFileIsAFreshDeviceAndBadFilesChangeNothing)
{
    SimulatedAmplifier sim;
    std::string error;
    // A missing file counts as success and leaves the factory defaults in place.
    EXPECT_TRUE(sim.load_state(temp_path("does-not-exist"), &error));
    EXPECT_EQ(sim.slot_values(), device_defaults());

    const std::string path = temp_path("sim-bad");
    ASSERT_TRUE(sim.save_state(path, &error));
    std::ifstream in(path);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    struct Case { std::string from, to, message; };
    // Each case edits a correct file in one place, and the error text must contain the given word;
    // the first case cuts the file in half instead.
    const Case cases[] = {
        {"", "", "not valid JSON"},                                  // truncated below
        {"\"active_mode\": 1", "\"active_mode\": 9", "active_mode"},
        {"\"device_type\": 2066", "\"device_type\": 513", "protection information"},
        {"\"device_type\": 2066", "\"device_type\": \"x\"", "device_type"},
        {"\"slots\": [\n  4095,", "\"slots\": [\n  70000,", "slots"},
        {"\"slots\": [\n  4095,", "\"slots\": [", "1934"},
        {"\"name\": \"Mode3\"", "\"name\": \"this name is far too long\"", "longer than 20"},
    };
    // The file was saved with the old mask, so any load that took even part of a bad file would
    // overwrite this 5.
    sim.set_protected_mask(5);
    for (const auto& c : cases) {
        std::string bad = c.from.empty() ? good.substr(0, good.size() / 2) : good;
        if (!c.from.empty()) {
            const auto at = bad.find(c.from);
            // The search text must appear verbatim, so these cases depend on the saver's layout;
            // for example, slot 0 is written first as 4095, which is 0x0FFF.
            ASSERT_NE(at, std::string::npos) << c.from;
            bad.replace(at, c.from.size(), c.to);
        }
        std::ofstream(path, std::ios::trunc) << bad;
        error.clear();
        EXPECT_FALSE(sim.load_state(path, &error)) << c.to;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Besides the cause, the error must name the file it came from.
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(sim.protected_mask(), 5u);  // nothing of a bad file was taken
    }
    std::filesystem::remove(path);
}
