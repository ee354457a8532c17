// Locating, checking and re-executing the installed program (Linux).
#include "update/installed_program.h"

#include <cstdio>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qrt::update {

std::string running_executable()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string folder_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string file_name_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool can_replace(const std::string& program)
{
    struct stat st{};
    if (program.empty() || ::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Renaming over the file needs the folder, not the file, to be writable; a sticky
    // folder also needs us to own the file.
    const std::string folder = folder_of(program);
    struct stat dir{};
    if (::stat(folder.c_str(), &dir) != 0 || ::access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    return !(dir.st_mode & S_ISVTX) || st.st_uid == ::geteuid();
}

void restart(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);  // what was printed before must not be lost with the old image
    ::execv(program.c_str(), argv.data());
}

}  // namespace qrt::update
