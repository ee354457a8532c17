// The layers hold by folder: code outside src/gui includes no Qt header and nothing under
// gui/, the platform folder stands on nothing else of ours, and no two core folders lean
// on each other in a circle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* const kCoreFolders[] = {"platform", "link", "text", "dsp", "presets", "update", "sim", "cli"};

struct Include {
    fs::path file;
    int line = 0;
    std::string text;
};

// Every #include line of the sources in src/<folder>.
std::vector<Include> includes_of(const std::string& folder)
{
    static const std::regex include_line(R"(^\s*#\s*include\s*[<"][^>"]+[>"])");
    std::vector<Include> found;
    const fs::path dir = fs::path(QRT_SOURCE_DIR) / "src" / folder;
    if (!fs::exists(dir))
        return found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h")
            continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (std::regex_search(line, include_line))
                found.push_back({entry.path(), n, line});
    }
    return found;
}

// The project folder a quoted include names ("link/frame.h" -> "link"); empty for others.
std::string folder_named(const std::string& include)
{
    static const std::regex quoted(R"#(#\s*include\s*"([a-z_]+)/)#");
    std::smatch m;
    return std::regex_search(include, m, quoted) ? m[1].str() : std::string();
}

}  // namespace

TEST(CoreLayer, NoCodeOutsideTheGuiIncludesQtOrTheGui)
{
    const std::regex qt_include(R"(#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)[^>"]*[>"])");
    size_t scanned = 0;
    for (const char* folder : kCoreFolders) {
        for (const Include& inc : includes_of(folder)) {
            EXPECT_FALSE(std::regex_search(inc.text, qt_include)) << inc.file << ":" << inc.line << ": " << inc.text;
            EXPECT_NE(folder_named(inc.text), "gui") << inc.file << ":" << inc.line << ": " << inc.text;
            ++scanned;
        }
    }
    EXPECT_GT(scanned, 100u);
}

TEST(CoreLayer, PlatformStandsOnNothingElseAndNoFoldersIncludeEachOther)
{
    std::map<std::string, std::set<std::string>> uses;
    for (const char* folder : kCoreFolders)
        for (const Include& inc : includes_of(folder)) {
            const std::string other = folder_named(inc.text);
            if (!other.empty() && other != folder)
                uses[folder].insert(other);
        }
    EXPECT_TRUE(uses["platform"].empty()) << "platform includes " << *uses["platform"].begin();
    for (const auto& [folder, others] : uses)
        for (const std::string& other : others)
            EXPECT_FALSE(uses[other].count(folder)) << folder << " and " << other << " include each other";
}
