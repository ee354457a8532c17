// Runs the qrt812 executable the way a user or a script does and checks what it prints
// and writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_fixture.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
using qrt::clitest::Result;
using qrt::clitest::slurp;

namespace {

// Adds to the scratch-folder fixture a source of default settings; calling default_mode also
// leaves d.jib in the scratch folder, which later steps reuse as a known-good file.
class CliTest : public qrt::clitest::CliFixture {
protected:
    // A mode file holding the defaults, as JSON.
    json default_mode()
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void; a failure is recorded and the export still runs.
        EXPECT_EQ(run("file new " + path("d.jib") + " --device-type 4098").status, 0);
        const Result r = run("file export " + path("d.jib"));
        EXPECT_EQ(r.status, 0) << r.err;
        // If the export printed nothing usable, json::parse throws and gtest reports the exception
        // as a failure of the calling test.
        return json::parse(r.out);
    }
};

// A failure is one line on stderr, a non-zero status, and no crash.
void expect_clean_failure(const Result& r)
{
    EXPECT_NE(r.status, 0);
    // run turns any process that did not exit normally, such as one killed by a signal, into -1,
    // so -1 is reported as a crash rather than as an ordinary failure status.
    EXPECT_NE(r.status, -1) << "crashed";
    // Exactly one newline: an empty stderr or a message over several lines both fail.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // rfind starting at position 0 can only match at the very start, so this checks that the
    // message begins with the program's prefix.
    EXPECT_EQ(r.err.rfind("qrt812: ", 0), 0u) << r.err;
}

}  // namespace

TEST_F(CliTest, HelpForEveryCommand)
{
    for (const char* args : {"--help", "file --help", "file info --help", "response --help", "update --help"}) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_NE(r.out.find("Usage"), std::string::npos) << args;
    }
    expect_clean_failure(run("no-such-command"));
}

TEST_F(CliTest, ModeFileRoundTripThroughJson)
{
    json doc = default_mode();
    EXPECT_EQ(doc["kind"], "mode");
    EXPECT_EQ(doc["device_type"], 4098);
    EXPECT_EQ(doc["lock"], 0);
    // ASSERT so the loop below never indexes a values array of the wrong length.
    ASSERT_EQ(doc["values"].size(), 1934u);
    EXPECT_EQ(doc["values"][1554], 7);
    EXPECT_EQ(doc["saved"].get<std::string>().size(), 19u);

    // Gives every slot a different value spread over the 16-bit range, e.g. slot 9 gets 71271 %
    // 65536 = 5735, so a value landing in the wrong slot shows up on export.
    for (int s = 0; s < 1934; ++s)
        doc["values"][s] = (s * 7919) % 65536;
    write_text("in.json", doc.dump());
    ASSERT_EQ(run("file import " + path("in.json") + " -o " + path("out.jib")).status, 0);
    EXPECT_EQ(fs::file_size(path("out.jib")), 8514u);
    const Result back = run("file export " + path("out.jib"));
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(json::parse(back.out)["values"], doc["values"]);

    const Result info = run("file info " + path("out.jib"));
    // The info text pads labels to a fixed column, so the search strings include that padding.
    EXPECT_NE(info.out.find("kind:            mode"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("device type:     4098"), std::string::npos) << info.out;
}

TEST_F(CliTest, SceneFileRoundTripWithNames)
{
    json scene;
    scene["kind"] = "scene";
    scene["device_type"] = 258;
    scene["lock"] = 0;
    scene["values_per_mode"] = 1934;
    for (int m = 0; m < 8; ++m) {
        json values = json::array();
        for (int s = 0; s < 1934; ++s)
            values.push_back((s + 1000 * m) % 65536);
        scene["modes"].push_back({{"name", "Mode " + std::to_string(m + 1)}, {"values", values}});
    }
    write_text("scene.json", scene.dump());
    ASSERT_EQ(run("file import " + path("scene.json") + " -o " + path("all.jis")).status, 0);
    EXPECT_EQ(fs::file_size(path("all.jis")), 63258u);

    const Result back = run("file export " + path("all.jis"));
    ASSERT_EQ(back.status, 0) << back.err;
    const json got = json::parse(back.out);
    EXPECT_EQ(got["kind"], "scene");
    EXPECT_EQ(got["values_per_mode"], 1934);
    EXPECT_EQ(got["modes"], scene["modes"]);

    const Result info = run("file info " + path("all.jis"));
    // The eighth mode's name in the info text shows that all eight were read.
    EXPECT_NE(info.out.find("mode 8:          Mode 8"), std::string::npos) << info.out;
}

// Names travel in the code page of the language: GBK for zh-CN, Windows-1252 for en.
TEST_F(CliTest, SceneNamesUseTheCodePageOfTheLanguage)
{
    json scene;
    scene["kind"] = "scene";
    // This scene carries only kind and modes; the zh-CN import below must still succeed without
    // device_type, lock or values_per_mode.
    const json values(std::vector<int>(1934, 7));
    const std::string long_name = "a一二三四五六七八九十百千万";  // 27 bytes in GBK
    for (int m = 0; m < 8; ++m)
        scene["modes"].push_back({{"name", m == 0 ? "低音炮" : m == 1 ? long_name : "Mode"}, {"values", values}});
    write_text("scene.json", scene.dump());
    const Result imported = run("--lang zh-CN file import " + path("scene.json") + " -o " + path("cn.jis"));
    ASSERT_EQ(imported.status, 0) << imported.err;

    const Result cn = run("--lang zh-CN file export " + path("cn.jis"));
    ASSERT_EQ(cn.status, 0) << cn.err;
    const json got = json::parse(cn.out);
    EXPECT_EQ(got["modes"][0]["name"], "低音炮");
    // One ASCII byte plus twelve two-byte characters is 1 + 24 = 25 bytes, so the cut drops the
    // last character whole instead of splitting it.
    EXPECT_EQ(got["modes"][1]["name"], "a一二三四五六七八九十百千") << "cut to 25 bytes between characters";
    // The same bytes read as Windows-1252 show as other letters, none dropped.
    const Result en = run("--lang en file export " + path("cn.jis"));
    // The three two-byte GBK characters are six bytes, each shown as one Windows-1252 character,
    // so the name reads as six characters.
    EXPECT_EQ(json::parse(en.out)["modes"][0]["name"], "\u00b5\u00cd\u00d2\u00f4\u00c5\u00da");

    // A name the language's code page cannot hold is refused before anything is written
    // or any amplifier is asked.
    expect_clean_failure(run("--lang en file import " + path("scene.json") + " -o " + path("en.jis")));
    // The refused import must not leave even a partial output file.
    EXPECT_FALSE(fs::exists(path("en.jis")));
    // The serial port does not exist, yet the error is about the name, so the name is checked
    // before the port is used.
    const Result rename = run("--serial " + path("no-port") + " --lang en rename 1 低音");
    EXPECT_EQ(rename.status, 2) << rename.err;
    EXPECT_NE(rename.err.find("cannot be stored"), std::string::npos) << rename.err;
}

TEST_F(CliTest, BadInputFailsCleanlyAndWritesNothing)
{
    json mode = default_mode();
    // default_mode wrote d.jib; its bytes are the reference for the cases below.
    const std::string good = slurp(path("d.jib"));

    std::string corrupt = good;
    // Byte 600 takes the value of byte 20, or of byte 21 when byte 20 already matches, so the
    // replacement is a byte the file already uses elsewhere.
    corrupt[600] = corrupt[600] == corrupt[20] ? corrupt[21] : corrupt[20];  // another valid symbol
    write_text("corrupt.jib", corrupt);
    // The start of the file is valid but everything after 3000 bytes is missing.
    write_text("short.jib", good.substr(0, 3000));
    write_text("empty.jib", "");
    fs::copy_file(path("d.jib"), path("scene-named.jis"));

    // Missing, corrupt, cut-off, empty and misnamed files, a missing file argument, and response
    // calls with an out-of-range channel, a --mode option on a mode file, no channel, or a
    // non-numeric width must all fail cleanly.
    for (const std::string& args : std::vector<std::string>{"file info " + path("missing.jib"), "file info " + path("corrupt.jib"),
                                   "file export " + path("short.jib"), "file info " + path("empty.jib"),
                                   "file info " + path("scene-named.jis"), "file info",
                                   "response " + path("d.jib") + " --channel 6",
                                   "response " + path("d.jib") + " --channel 0 --mode 2",
                                   "response " + path("d.jib"), "response " + path("d.jib") + " --channel 0 --width x"}) {
        SCOPED_TRACE(args);
        expect_clean_failure(run(args));
    }

    struct Case { std::string name; std::string json_text; std::string out; };
    json short_values = mode;
    short_values["values"].erase(short_values["values"].begin());
    json big_value = mode;
    big_value["values"][5] = 70000;
    json bad_kind = mode;
    bad_kind["kind"] = "preset";
    const Case cases[] = {
        {"not json", "{\"kind\": ", "a.jib"},
        {"short", short_values.dump(), "b.jib"},
        {"too big", big_value.dump(), "c.jib"},
        {"bad kind", bad_kind.dump(), "d2.jib"},
        {"wrong extension", mode.dump(), "e.jis"},
        {"scene without modes", R"({"kind":"scene","device_type":1})", "f.jis"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text("in.json", c.json_text);
        expect_clean_failure(run("file import " + path("in.json") + " -o " + path(c.out)));
        // A refused import must not create the output file.
        EXPECT_FALSE(fs::exists(path(c.out)));
    }
    // A failed import into an existing file leaves it as it was.
    write_text("in.json", big_value.dump());
    expect_clean_failure(run("file import " + path("in.json") + " -o " + path("d.jib")));
    // Compared byte for byte with the copy read before the import.
    EXPECT_EQ(slurp(path("d.jib")), good);
}

TEST_F(CliTest, ResponseOfFlatAndBoostedChannel)
{
    json mode = default_mode();
    Result flat = run("response " + path("d.jib") + " --channel 2 --width 100");
    ASSERT_EQ(flat.status, 0) << flat.err;
    std::istringstream lines(flat.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "frequency_hz,gain_db");
    int rows = 0;
    double first_f = 0, last_f = 0;
    while (std::getline(lines, line)) {
        double f = 0, g = 1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf", &f, &g), 2) << line;
        if (rows == 0)
            first_f = f;
        last_f = f;
        EXPECT_EQ(g, 0.0) << line;  // defaults: crossovers off, every band at 0 dB
        ++rows;
    }
    EXPECT_EQ(rows, 110);
    EXPECT_DOUBLE_EQ(first_f, 19.0);
    EXPECT_GT(last_f, 20000.0);

    // Band 9 of channel 2 (2000 Hz) raised by 6 dB: the curve peaks near 2 kHz at +6 dB.
    const int base = 146 + 136 * 2 + 4 * 8;
    mode["values"][base + 2] = 560;
    write_text("boost.json", mode.dump());
    ASSERT_EQ(run("file import " + path("boost.json") + " -o " + path("boost.jib")).status, 0);
    // No --width here, so the default frequency spacing is used.
    const Result boosted = run("response " + path("boost.jib") + " --channel 2");
    ASSERT_EQ(boosted.status, 0) << boosted.err;
    std::istringstream b(boosted.out);
    std::getline(b, line);
    double peak_f = 0, peak_g = -100;
    while (std::getline(b, line)) {
        double f = 0, g = 0;
        std::sscanf(line.c_str(), "%lf,%lf", &f, &g);
        if (g > peak_g) {
            peak_g = g;
            peak_f = f;
        }
    }
    EXPECT_NEAR(peak_g, 6.0, 0.05);
    EXPECT_NEAR(peak_f, 2000.0, 20.0);
    // Another channel of the same file is still flat.
    const Result other = run("response " + path("boost.jib") + " --channel 3 --width 10");
    std::istringstream o(other.out);
    std::getline(o, line);
    while (std::getline(o, line))
        EXPECT_EQ(line.substr(line.find(',')), ",0.0000") << line;
}
