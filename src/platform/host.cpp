// Helpers shared by every host.
#include "platform/host.h"

#include <cstdio>
#include <vector>

namespace qrt::platform {

std::string format_progress(const std::string& title, double value, double total)
{
    const double percent = total > 0 ? value * 100.0 / total : 0.0;
    std::vector<char> buf(title.size() + 64);
    const int n = std::snprintf(buf.data(), buf.size(), title.c_str(), percent);
    if (n < 0)
        return title;
    return std::string(buf.data(), static_cast<std::size_t>(n) < buf.size() ? static_cast<std::size_t>(n) : buf.size() - 1);
}

}  // namespace qrt::platform
