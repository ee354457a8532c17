// The program file an update replaces: where the running program lives, whether this
// user may replace it, and starting it again after the swap.
#pragma once

#include <string>
#include <vector>

namespace qrt::update {

// Absolute path of the running executable, read once before anything can replace it;
// empty when the system does not say.
std::string running_executable();

// Folder of path (no trailing '/'), and its last component.
std::string folder_of(const std::string& path);
std::string file_name_of(const std::string& path);

// The update can be written beside program and renamed over it: a regular file in a
// folder this user may write. A system-wide installation belongs to its package manager.
bool can_replace(const std::string& program);

// Runs program in place of this process with args (args[0] is the program name shown).
// Returns only on failure.
void restart(const std::string& program, const std::vector<std::string>& args);

}  // namespace qrt::update
