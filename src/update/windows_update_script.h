// The swap on Windows, where a running executable cannot be replaced: a batch file that
// waits for the program to end, swaps the downloaded executable in and starts it.
#pragma once

#include <string>

namespace qrt::update {

inline constexpr const char* kWindowsDownloadName = "ServerUpDataxsxsxs.exe";
inline constexpr const char* kWindowsScriptName = "UpDown.bat";

// The batch text for the program named program_name (without ".exe") in folder
// (no trailing backslash): lines joined by CR LF, none after the last.
std::string windows_update_script(const std::string& program_name, const std::string& folder);

}  // namespace qrt::update
