// qrt812 against the in-process simulated amplifier (--simulate): the commands a user
// scripts, end to end through the real link engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "cli_fixture.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
using qrt::clitest::Result;

namespace {

using CliDeviceTest = qrt::clitest::CliFixture;

}  // namespace

TEST_F(CliDeviceTest, ReadGetAndSet)
{
    const Result read = run("--simulate read");
    ASSERT_EQ(read.status, 0) << read.err;
    const json doc = json::parse(read.out);
    ASSERT_EQ(doc["values"].size(), 1934u);
    EXPECT_EQ(doc["values"][0], 0x0FFF);  // the device's own identity value, read back
    EXPECT_EQ(doc["active_mode"], 1);
    EXPECT_NE(doc["device_type"], 0);

    const Result get = run("get 12 1554 --simulate");
    ASSERT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.out, "12=6000\n1554=7\n");

    const Result set = run("--simulate set 26=5410 1554=3");
    EXPECT_EQ(set.status, 0) << set.err;

    for (const char* bad : {"--simulate set 2000=1", "--simulate set 12=70000", "--simulate set 12", "--simulate get"}) {
        const Result r = run(bad);
        EXPECT_EQ(r.status, 2) << bad << ": " << r.err;
    }
}

TEST_F(CliDeviceTest, SaveAFileAndLoadIt)
{
    const Result save = run("--simulate save " + path("amp.jib"));
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(fs::file_size(path("amp.jib")), 8514u);
    const Result load = run("--simulate load " + path("amp.jib"));
    EXPECT_EQ(load.status, 0) << load.err;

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
    EXPECT_EQ(fs::file_size(path("all.jis")), 63258u);
}

TEST_F(CliDeviceTest, NoDeviceGivesUpAfterTheTimeout)
{
    const Result r = run("--serial " + path("no-such-port") + " --timeout 2 read");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("no amplifier answered"), std::string::npos) << r.err;
}
