// qrt812 against the in-process simulated amplifier (--simulate): the commands a user
// scripts, end to end through the real link engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "presets/crafted_preset.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
using qrt::clitest::Result;

namespace {

using CliDeviceTest = qrt::clitest::CliFixture;

}  // namespace

TEST_F(CliDeviceTest, ReadGetAndSet)
{
    // A full read prints JSON holding all 1934 values of the active mode.
    const Result read = run("--simulate read");
    ASSERT_EQ(read.status, 0) << read.err;
    const json doc = json::parse(read.out);
    ASSERT_EQ(doc["values"].size(), 1934u);
    EXPECT_EQ(doc["values"][0], 0x0FFF);  // the device's own identity value, read back
    EXPECT_EQ(doc["active_mode"], 1);
    EXPECT_NE(doc["device_type"], 0);

    const Result get = run("get 12 1554 --simulate");
    ASSERT_EQ(get.status, 0) << get.err;
    // One "slot=value" line per requested slot, in the order given.
    EXPECT_EQ(get.out, "12=6000\n1554=7\n");

    const Result set = run("--simulate set 26=5410 1554=3");
    EXPECT_EQ(set.status, 0) << set.err;

    // Slot past the last value, a value out of range, a pair without "=", and get with no slots:
    // each is a usage error, status 2.
    for (const char* bad : {"--simulate set 2000=1", "--simulate set 12=70000", "--simulate set 12", "--simulate get"}) {
        const Result r = run(bad);
        EXPECT_EQ(r.status, 2) << bad << ": " << r.err;
    }

    // Slots a write cannot set are refused before connecting, by number.
    for (const char* slot : {"0", "1562", "1563", "1566"}) {
        // A valid pair comes first, so the refusal is shown to be about this slot alone, and the
        // message names it.
        const Result r = run(std::string("--simulate set 12=1 ") + slot + "=5");
        EXPECT_EQ(r.status, 2) << slot << ": " << r.err;
        EXPECT_NE(r.err.find("slot " + std::string(slot) + " is "), std::string::npos) << r.err;
    }
    // The last value given for a slot is the one written and checked.
    const Result twice = run("--simulate set 146=1 146=2");
    EXPECT_EQ(twice.status, 0) << twice.err;
}

TEST_F(CliDeviceTest, SaveAFileAndLoadIt)
{
    const Result save = run("--simulate save " + path("amp.jib"));
    ASSERT_EQ(save.status, 0) << save.err;
    // The saved mode file has a fixed size of 8514 bytes.
    EXPECT_EQ(fs::file_size(path("amp.jib")), 8514u);
    const Result load = run("--simulate load " + path("amp.jib"));
    EXPECT_EQ(load.status, 0) << load.err;

    // --lang en fixes the language of the message being searched for.
    const Result missing = run("--simulate --lang en load " + path("none.jib"));
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("No files。"), std::string::npos) << missing.err;
}

TEST_F(CliDeviceTest, ModesRenameAndScene)
{
    const Result modes = run("--simulate modes");
    ASSERT_EQ(modes.status, 0) << modes.err;
    EXPECT_NE(modes.out.find("1 * "), std::string::npos) << modes.out;

    const Result rename = run("--simulate rename 1 Stage");
    EXPECT_EQ(rename.status, 0) << rename.err;

    const Result scene = run("--simulate scene save " + path("all.jis"));
    ASSERT_EQ(scene.status, 0) << scene.err;
    // A scene file, with all modes, has a fixed size of 63258 bytes.
    EXPECT_EQ(fs::file_size(path("all.jis")), 63258u);
}

TEST_F(CliDeviceTest, APortThatCannotBeOpenedIsNamedWithTheReason)
{
    // The file exists but is no serial port; the missing path instead reports the system's error
    // text.
    write_text("plain-file", "not a port");
    const std::pair<std::string, std::string> cases[] = {
        {path("no-such-port"), "No such file or directory"},
        {path("plain-file"), "not a serial port"},
    };
    for (const auto& [port, reason] : cases) {
        const Result r = run("--serial " + port + " read");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot open " + port + ": " + reason), std::string::npos) << r.err;
    }
}

TEST_F(CliDeviceTest, ASilentAmplifierGivesUpAfterTheTimeout)
{
    // The simulator never answers, so the read ends with status 1 once the 2 s timeout passes.
    const qrt::clitest::SimulatorProcess amp({"--silent-after", "0"});
    ASSERT_FALSE(amp.path().empty());
    const Result r = run("--serial " + amp.path() + " --timeout 2 read");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no amplifier answered on " + amp.path() + " within 2 s"), std::string::npos) << r.err;
}

TEST_F(CliDeviceTest, AProtectedActiveModeIsNotRead)
{
    // In a protected active mode, read and get print nothing and fail, while listing modes still
    // works.
    const qrt::clitest::SimulatorProcess amp({"--protect"});
    ASSERT_FALSE(amp.path().empty());
    for (const std::string command : {"read", "get 12"}) {
        const Result r = run("--lang en --serial " + amp.path() + " " + command);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.out, "") << command;
        EXPECT_NE(r.err.find("Unable to read encrypted mode!"), std::string::npos) << command << ": " << r.err;
    }
    const Result modes = run("--serial " + amp.path() + " modes");
    EXPECT_EQ(modes.status, 0) << modes.err;
}

TEST_F(CliDeviceTest, ShortModeFilesOfOlderFirmwareAreRead)
{
    // A file with 1000 values per mode; file info and response work on it without any device.
    qrt::presets::crafted::Crafted crafted;
    crafted.value_count = 1000;
    crafted.values.assign(1000, 7);
    const auto bytes = qrt::presets::crafted::encode_file(qrt::presets::crafted::craft_raw(crafted));
    write_text("old.jib", std::string(bytes.begin(), bytes.end()));

    const Result info = run("file info " + path("old.jib"));
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("values per mode: 1000"), std::string::npos) << info.out;
    const Result response = run("response " + path("old.jib") + " --channel 2 --width 10");
    EXPECT_EQ(response.status, 0) << response.err;
}
