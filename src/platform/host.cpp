// Helpers shared by every host.
#include "platform/host.h"

#include <cctype>
#include <cstdio>

namespace qrt::platform {

namespace {

// Length of a "%[flags][width][.precision]f" conversion at text[i] ('%' there), or 0.
std::size_t float_conversion(const std::string& t, std::size_t i)
{
    std::size_t j = i + 1;
    while (j < t.size() && (t[j] == '-' || t[j] == '+' || t[j] == ' ' || t[j] == '0' || t[j] == '#'))
        ++j;
    for (int n = 0; n < 3 && j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])); ++n)
        ++j;
    if (j < t.size() && t[j] == '.') {
        ++j;
        for (int n = 0; n < 3 && j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])); ++n)
            ++j;
    }
    return j < t.size() && t[j] == 'f' ? j + 1 - i : 0;
}

}  // namespace

std::string format_progress(const std::string& title, double value, double total)
{
    // The title is a format with one floating-point conversion; anything else with a '%'
    // is shown as it stands, so a title can never make the formatter read a missing argument.
    const double percent = total > 0 ? value * 100.0 / total : 0.0;
    std::string out;
    bool filled = false;
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (title[i] != '%') {
            out.push_back(title[i]);
            continue;
        }
        if (i + 1 < title.size() && title[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        const std::size_t n = filled ? 0 : float_conversion(title, i);
        if (n == 0) {
            out.push_back('%');
            continue;
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, title.substr(i, n).c_str(), percent);
        out += buf;
        filled = true;
        i += n - 1;
    }
    return out;
}

}  // namespace qrt::platform
