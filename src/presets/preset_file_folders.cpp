// Where mode files and settings are looked for: the program's data folder and the per-user one.
#include "presets/preset_file.h"

#include "platform/settings.h"
#include "platform/utf8_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <set>
#include <system_error>

namespace qrt::presets {

namespace {

namespace fs = std::filesystem;

// Ends in a slash because it is joined straight to the program folder and then to the file name,
// with no separator added between them.
constexpr const char* kDataFolder = "FileData/";
// Used as both the settings base and the key when the language is read.
constexpr const char* kLanguage = "Language";

// The error_code overloads keep this from throwing, so a path that cannot be checked counts as not
// found; a folder bearing the name does not count either.
bool file_found(const std::string& path)
{
    std::error_code ec;
    const fs::path p = platform::utf8_path(path);
    return fs::exists(p, ec) && !fs::is_directory(p, ec);
}

// The same name in the per-user folder, or empty when there is no such folder.
std::string in_fallback(const std::string& name)
{
    // An empty result lets callers skip the per-user place altogether rather than look up the bare
    // name a second time.
    const std::string folder = platform::fallback_folder();
    return folder.empty() ? std::string() : folder + name;
}

}  // namespace

// Only kFileCannotOpen moves the search on: a file that exists but is corrupt (6) ends it there,
// even when a good copy sits further along.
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
    // The completed name is looked up in both places, so "bass" and "bass.jib" find the same file.
    const std::string full = complete_name(name, kModeExtension);
    if (file_found(full))
        return true;
    const std::string fallback = in_fallback(full);
    return !fallback.empty() && file_found(fallback);
}

FileResult PresetFile::delete_mode_file(const std::string& name)
{
    if (name.empty())
        return kFileEmptyName;
    // The fallback copy is deleted only when none is found under the name as given.
    std::string target = complete_name(name, kModeExtension);
    if (!file_found(target)) {
        target = in_fallback(target);
        if (target.empty() || !file_found(target))
            return kFileCannotOpen;
    }
    std::error_code ec;
    fs::remove(platform::utf8_path(target), ec);
    // fs::remove reports no error for a file that has already gone, so a file removed by someone
    // else after the check still gives kFileOk.
    return ec ? kFileCannotCreate : kFileOk;
}

namespace {

// u8string yields char8_t; copying its bytes gives a std::string that compares and joins like the
// rest of the UTF-8 names.
std::string utf8_string(const fs::path& p)
{
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

bool has_mode_extension(const fs::path& p)
{
    std::string ext = utf8_string(p.extension());
    // The cast to unsigned char keeps tolower defined for bytes above 127; "Song.JIB" then
    // matches.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == PresetFile::kModeExtension;
}

// Mode files of one folder in name order.
void add_mode_files(const fs::path& folder, std::vector<PresetFile::FoundFile>& out)
{
    std::error_code ec;
    std::vector<PresetFile::FoundFile> here;
    // A missing or unreadable folder gives an empty listing instead of an exception.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (has_mode_extension(p) && it->is_regular_file(ec))
            here.push_back({utf8_string(p.stem()) + PresetFile::kModeExtension, utf8_string(p)});
    }
    // Byte order of UTF-8, so capitals come first ("Z.jib" before "a.jib"); the order of the
    // folders is kept.
    std::sort(here.begin(), here.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    out.insert(out.end(), here.begin(), here.end());
}

}  // namespace

std::vector<PresetFile::FoundFile> PresetFile::find_mode_files()
{
    std::vector<FoundFile> found;
    std::set<fs::path> seen;
    std::error_code ec;
    const std::string fallback = platform::fallback_folder();
    // Search order: current folder, program data folder, per-user folder; an empty per-user folder
    // is skipped just below.
    for (const std::string& folder : {std::string("."), platform::program_folder() + kDataFolder, fallback}) {
        if (folder.empty() || !platform::folder_exists(folder))
            continue;
        // The current folder may be one of the other two: list it once.
        const fs::path canonical = fs::weakly_canonical(platform::utf8_path(folder), ec);
        if (!seen.insert(ec ? platform::utf8_path(folder) : canonical).second)
            continue;
        add_mode_files(platform::utf8_path(folder), found);
    }
    return found;
}

int PresetFile::creation_error(const std::string& path)
{
    // An empty path has no reason of its own, so ENOENT stands for it.
    if (path.empty())
        return ENOENT;
    const std::string full = complete_name(path, kModeExtension);
    // An existing file is only checked for write access and never opened, so its contents stay
    // untouched.
    if (file_found(full))
        return access(full.c_str(), W_OK) == 0 ? 0 : errno;
    // O_EXCL makes the probe fail rather than open a file created in the meantime; it is closed
    // and unlinked straight away.
    const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(full.c_str());
    return 0;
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

// -1 is the default handed to the platform layer, which is how an absent setting shows.
int PresetFile::read_language_setting() { return platform::read_setting_number(kLanguage, kLanguage, -1); }

}  // namespace qrt::presets
