// Where mode files and settings are looked for: the program's data folder and the per-user one.
#include "presets/preset_file.h"

#include "platform/settings.h"
#include "platform/utf8_path.h"

#include <system_error>

namespace qrt::presets {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDataFolder = "FileData/";
constexpr const char* kLanguage = "Language";

bool file_found(const std::string& path)
{
    std::error_code ec;
    const fs::path p = platform::utf8_path(path);
    return fs::exists(p, ec) && !fs::is_directory(p, ec);
}

// The same name in the per-user folder, or empty when there is no such folder.
std::string in_fallback(const std::string& name)
{
    const std::string folder = platform::fallback_folder();
    return folder.empty() ? std::string() : folder + name;
}

}  // namespace

FileResult PresetFile::read_mode_file_with_fallback(const std::string& name)
{
    FileResult result = read_mode_file(name);
    if (result != kFileCannotOpen)
        return result;
    result = read_mode_file(platform::program_folder() + kDataFolder + name);
    if (result != kFileCannotOpen)
        return result;
    const std::string fallback = in_fallback(name);
    return fallback.empty() ? result : read_mode_file(fallback);
}

bool PresetFile::mode_file_exists(const std::string& name)
{
    if (name.empty())
        return false;
    const std::string full = complete_name(name, kModeExtension);
    if (file_found(full))
        return true;
    const std::string fallback = in_fallback(full);
    return !fallback.empty() && file_found(fallback);
}

// A file already gone counts as deleted; one that is found but cannot be removed does not.
FileResult PresetFile::delete_mode_file(const std::string& name)
{
    if (name.empty())
        return kFileEmptyName;
    std::string target = complete_name(name, kModeExtension);
    if (!file_found(target)) {
        target = in_fallback(target);
        if (target.empty() || !file_found(target))
            return kFileOk;
    }
    std::error_code ec;
    fs::remove(platform::utf8_path(target), ec);
    return ec ? kFileCannotCreate : kFileOk;
}

std::string PresetFile::program_folder() { return platform::program_folder(); }

std::string PresetFile::fallback_folder() { return platform::fallback_folder(); }

bool PresetFile::folder_exists(const std::string& path) { return platform::folder_exists(path); }

bool PresetFile::create_folder(const std::string& path) { return platform::create_folder(path); }

bool PresetFile::write_setting(const std::string& base, const std::string& key, const std::string& text)
{
    return platform::write_setting(base, key, text);
}

bool PresetFile::write_setting_number(const std::string& base, const std::string& key, int value)
{
    return platform::write_setting_number(base, key, value);
}

int PresetFile::read_language_setting() { return platform::read_setting_number(kLanguage, kLanguage, -1); }

}  // namespace qrt::presets
