// The core library must build without Qt: no core source may include a Qt header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

TEST(CoreLayer, NoCoreSourceIncludesQt)
{
    const std::regex qt_include(R"(#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)[^>"]*[>"])");
    int scanned = 0;
    for (const char* folder : {"platform", "link", "text", "dsp", "presets", "update"}) {
        const fs::path dir = fs::path(QRT_SOURCE_DIR) / "src" / folder;
        if (!fs::exists(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h")
                continue;
            // GUI classes may share a folder with core code; they say so in their name.
            if (entry.path().filename().string().find("_widget") != std::string::npos)
                continue;
            std::ifstream in(entry.path());
            std::string line;
            int n = 0;
            while (std::getline(in, line)) {
                ++n;
                EXPECT_FALSE(std::regex_search(line, qt_include)) << entry.path() << ":" << n << ": " << line;
            }
            ++scanned;
        }
    }
    EXPECT_GT(scanned, 0);
}
