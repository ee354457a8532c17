// Settings files: a small private-profile (INI) store and the folders it lives in.
//
// A setting lives in program folder + "FileData/" + base + ".ini", section = the
// application name; when that cannot be written, in fallback folder + base + ".ini".
// Reads look in the same two places in the same order.
#pragma once

#include <optional>
#include <string>

namespace qrt::platform {

// The application name used as the INI section, and as the per-user folder name.
inline constexpr const char* kApplicationName = "QRT812-XE";

// Folder of the running executable, with a trailing '/'. Tests may override it.
std::string program_folder();
void set_program_folder_for_tests(const std::string& folder);  // empty = back to the real one

// Per-user fallback folder with a trailing '/': $XDG_CONFIG_HOME/QRT812-XE/, else
// $HOME/.config/QRT812-XE/. Never a relative path; empty if neither variable is usable.
std::string fallback_folder();

bool folder_exists(std::string path);   // a trailing '/' is ignored
bool create_folder(std::string path);   // creates missing parents too; true if it exists afterwards

// Private-profile files: plain "[section]" / "key=value" lines.
std::optional<std::string> ini_read(const std::string& file, const std::string& section,
                                    const std::string& key);
bool ini_write(const std::string& file, const std::string& section, const std::string& key,
               const std::string& value);  // rewrites the file; false when it cannot

// The two-place settings of the program (see the top of this file).
bool write_setting(const std::string& base, const std::string& key, const std::string& text);
bool write_setting_number(const std::string& base, const std::string& key, int value);
// Text under key: the program folder's file first, then the fallback folder's.
std::optional<std::string> read_setting(const std::string& base, const std::string& key);
// Integer under key, or fallback_value when absent or not a number; the program
// folder's file first, then the fallback folder's when the first gave a negative value.
int read_setting_number(const std::string& base, const std::string& key, int fallback_value);

}  // namespace qrt::platform
