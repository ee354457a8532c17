// INI settings files and the program / per-user folders they are kept in.
#include "platform/settings.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace qrt::platform {
namespace fs = std::filesystem;

namespace {

// Both program_folder and set_program_folder_for_tests take this lock, so a read never sees a
// half-assigned override.
std::mutex g_folder_mutex;
std::string g_program_folder_override;

// An empty path stays empty rather than becoming "/".
std::string with_slash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    return path;
}

// A lone "/" is kept so the root stays a valid path, while "a//" becomes "a".
std::string without_slash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// An all-blank line gives an empty string.
std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A missing or unreadable file yields no lines, so reads find nothing and ini_write starts a new
// file. The '\r' is dropped so CRLF files, which ini_write produces, parse like LF ones.
std::vector<std::string> read_lines(const std::string& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// After trimming, "[]" also counts as a header, with an empty name.
bool is_section_line(const std::string& line, std::string* name)
{
    const std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return false;
    if (name)
        *name = trim(t.substr(1, t.size() - 2));
    return true;
}

// Splits "key=value"; keys compare without case, as private-profile files do.
bool split_entry(const std::string& line, std::string& key, std::string& value)
{
    // Only the first '=' splits, so "a=b=c" gives key a and value "b=c". A line with an empty key
    // is not an entry.
    const auto eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
    return !key.empty();
}

bool same_name(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string program_folder()
{
    {
        std::lock_guard lock(g_folder_mutex);
        if (!g_program_folder_override.empty())
            return with_slash(g_program_folder_override);
    }
    std::error_code ec;
    // This reads the running executable's path through /proc. When that fails the current
    // directory is used, and if that also fails the result is empty.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return with_slash(fs::current_path(ec).string());
    return with_slash(exe.parent_path().string());
}

void set_program_folder_for_tests(const std::string& folder)
{
    std::lock_guard lock(g_folder_mutex);
    g_program_folder_override = folder;
}

std::string fallback_folder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {  // the XDG rules ignore relative values
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // A relative or unset HOME returns empty, which the write and read functions treat as
        // having no fallback.
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.config";
    }
    // For example, HOME=/home/u with no usable XDG_CONFIG_HOME gives "/home/u/.config/QRT812-XE/".
    return with_slash(base) + kApplicationName + "/";
}

bool folder_exists(std::string path)
{
    std::error_code ec;
    path = without_slash(std::move(path));
    return !path.empty() && fs::is_directory(path, ec);
}

bool create_folder(std::string path)
{
    std::error_code ec;
    path = without_slash(std::move(path));
    if (path.empty())
        return false;
    // Errors are ignored here. Success is judged by checking for the directory afterwards, so a
    // folder that already existed also counts.
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

std::optional<std::string> ini_read(const std::string& file, const std::string& section,
                                    const std::string& key)
{
    bool in_section = false;
    // Entries before the first header belong to no section and are skipped. A repeated header
    // re-enters its section, and the first matching key wins.
    for (const auto& line : read_lines(file)) {
        std::string name;
        if (is_section_line(line, &name)) {
            in_section = same_name(name, section);
            continue;
        }
        std::string k, v;
        if (in_section && split_entry(line, k, v) && same_name(k, key))
            return v;
    }
    return std::nullopt;
}

bool ini_write(const std::string& file, const std::string& section, const std::string& key,
               const std::string& value)
{
    // The whole file is rewritten from these lines, so other sections and comments are kept, minus
    // any '\r'.
    std::vector<std::string> lines = read_lines(file);
    const std::string entry = key + "=" + value;
    bool in_section = false, written = false;
    // This is where a missing key goes. It starts after the section header, moves past each
    // non-blank line of the section, and is moved to the next header if one follows. For example,
    // with [A], x=1, "", [B], adding y to A inserts at index 3, before [B]; without [B] it inserts
    // at index 2, right after x=1.
    std::size_t insert_at = lines.size();
    for (std::size_t i = 0; i < lines.size() && !written; ++i) {
        std::string name;
        if (is_section_line(lines[i], &name)) {
            if (in_section) {  // end of our section without the key
                insert_at = i;
                break;
            }
            in_section = same_name(name, section);
            if (in_section)
                insert_at = i + 1;
            continue;
        }
        std::string k, v;
        if (in_section) {
            // Only the first matching line is replaced, and the loop stops once it is written.
            if (split_entry(lines[i], k, v) && same_name(k, key)) {
                lines[i] = entry;
                written = true;
            } else if (!trim(lines[i]).empty()) {
                insert_at = i + 1;
            }
        }
    }
    if (!written) {
        // not in_section here means the section was never found, so a new header and the entry go
        // at the end of the file.
        if (!in_section && insert_at == lines.size()) {
            lines.push_back("[" + section + "]");
            insert_at = lines.size();
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), entry);
    }

    // Write beside the file and rename, so a failed write never leaves half a file.
    const std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        for (const auto& l : lines)
            out << l << "\r\n";
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    // filesystem::rename replaces an existing target.
    fs::rename(tmp, file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

bool write_setting(const std::string& base, const std::string& key, const std::string& text)
{
    // The program folder's FileData file is tried first. If that folder cannot be created or the
    // write fails, the per-user file gets the value instead.
    const std::string data_folder = program_folder() + "FileData/";
    if (create_folder(data_folder) && ini_write(data_folder + base + ".ini", kApplicationName, key, text))
        return true;
    const std::string fallback = fallback_folder();
    if (fallback.empty() || !create_folder(fallback))
        return false;
    return ini_write(fallback + base + ".ini", kApplicationName, key, text);
}

bool write_setting_number(const std::string& base, const std::string& key, int value)
{
    return write_setting(base, key, std::to_string(value));
}

namespace {

int read_number(const std::string& file, const std::string& key, int fallback_value)
{
    const auto text = ini_read(file, kApplicationName, key);
    if (!text)
        return fallback_value;
    // Private-profile integers read the leading decimal digits and ignore the rest.
    errno = 0;
    char* end = nullptr;
    // strtol skips leading whitespace and accepts a sign. "42abc" gives 42, while "abc" or an
    // empty value stops at the start and gives fallback_value. So does anything outside the 32-bit
    // int range.
    const long v = std::strtol(text->c_str(), &end, 10);
    if (end == text->c_str() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return fallback_value;
    return static_cast<int>(v);
}

}  // namespace

std::optional<std::string> read_setting(const std::string& base, const std::string& key)
{
    // Any text found in the program folder's file wins, even an empty value.
    if (auto text = ini_read(program_folder() + "FileData/" + base + ".ini", kApplicationName, key))
        return text;
    const std::string fallback = fallback_folder();
    if (fallback.empty())
        return std::nullopt;
    return ini_read(fallback + base + ".ini", kApplicationName, key);
}

int read_setting_number(const std::string& base, const std::string& key, int fallback_value)
{
    // The second file is read only when the first result is negative. With fallback_value -1 and
    // no entry in the first file, that always leads to the second file.
    int v = read_number(program_folder() + "FileData/" + base + ".ini", key, fallback_value);
    if (v < 0) {
        const std::string fallback = fallback_folder();
        if (!fallback.empty())
            v = read_number(fallback + base + ".ini", key, fallback_value);
    }
    return v;
}

}  // namespace qrt::platform
