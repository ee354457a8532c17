// The Windows swap script, line for line.
#include <gtest/gtest.h>

#include "update/windows_update_script.h"

namespace qrt::update {

namespace {

// Expects a short wait, a forced kill and delete of Tool.exe, the download renamed in its place
// (retried if still missing), a start of it, and the batch file deleting itself. All lines end in
// CRLF.
TEST(WindowsUpdateScript, SwapsTheDownloadInAndStartsIt)
{
    const std::string text = windows_update_script("Tool", "C:\\Amp");
    // rfind at position 0 only checks the prefix.
    EXPECT_EQ(text.rfind("ping 1 -n 1 -w 300 2>nul 1>nul \r\ntaskkill /f /im Tool.exe\r\n", 0), 0u);
    EXPECT_EQ(text,
              "ping 1 -n 1 -w 300 2>nul 1>nul \r\n"
              "taskkill /f /im Tool.exe\r\n"
              "del Tool.exe\r\n"
              "ping 1 -n 1 -w 100 2>nul 1>nul \r\n"
              "ren ServerUpDataxsxsxs.exe Tool.exe\r\n"
              "ping 1 -n 1 -w 100 2>nul 1>nul \r\n"
              "if not exist \"C:\\Amp\\Tool.exe\" (ren ServerUpDataxsxsxs.exe Tool.exe )\r\n"
              "start \"\" \"C:\\Amp\\Tool.exe\"\r\n"
              "del UpDown.bat ");
}

}  // namespace

}  // namespace qrt::update
