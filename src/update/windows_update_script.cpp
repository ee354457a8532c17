// Text of the Windows swap script.
#include "update/windows_update_script.h"

#include <array>

namespace qrt::update {

std::string windows_update_script(const std::string& program_name, const std::string& folder)
{
    const std::string exe = program_name + ".exe";
    const std::string path = "\"" + folder + "\\" + exe + "\"";
    const std::string rename = std::string("ren ") + kWindowsDownloadName + " " + exe;
    // "ping" to a bad address is the batch language's short sleep; the trailing blanks
    // are part of the lines.
    const std::array<std::string, 9> lines = {
        "ping 1 -n 1 -w 300 2>nul 1>nul ",
        "taskkill /f /im " + exe,
        "del " + exe,
        "ping 1 -n 1 -w 100 2>nul 1>nul ",
        rename,
        "ping 1 -n 1 -w 100 2>nul 1>nul ",
        "if not exist " + path + " (" + rename + " )",
        "start \"\" " + path,
        std::string("del ") + kWindowsScriptName + " ",
    };
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\r\n") + line;
    return text;
}

}  // namespace qrt::update
