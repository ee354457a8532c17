// Conversion of the program's UTF-8 path strings to filesystem paths on every platform.
#pragma once

#include <filesystem>
#include <string>

namespace qrt::platform {

// A narrow path would use the ANSI code page on Windows; the program's strings are UTF-8.
inline std::filesystem::path utf8_path(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace qrt::platform
