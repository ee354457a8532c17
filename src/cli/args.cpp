// Argument parsing and file reading helpers of the command line.
#include "cli/args.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

#include "cli/cli.h"

namespace qrt::cli {

// Matches only whole arguments, anywhere in the list, including one that is another option's
// value.
bool wants_help(const std::vector<std::string>& args)
{
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

// Removes the first occurrence of name, given either as two arguments or as name=value, and
// returns its value. It returns nullopt when name is absent.
std::optional<std::string> take_option(std::vector<std::string>& args, const std::string& name)
{
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it == name) {
            if (it + 1 == args.end())
                throw UsageError{name + " needs a value"};
            // The value is copied before erase invalidates the iterators. The function returns
            // straight after erasing, so the loop never advances a stale iterator.
            std::string value = *(it + 1);
            args.erase(it, it + 2);
            return value;
        }
        // rfind at position 0 is a prefix test. "name=" alone yields an empty value.
        if (it->rfind(name + "=", 0) == 0) {
            std::string value = it->substr(name.size() + 1);
            args.erase(it);
            return value;
        }
    }
    return std::nullopt;
}

long parse_int(const std::string& text, long lo, long hi, const std::string& what)
{
    // errno is cleared first so an ERANGE left by an earlier call is not mistaken for overflow
    // here.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Empty text is checked explicitly, since strtol then consumes nothing and leaves end at the
    // terminator. The *end test rejects trailing text such as "12x".
    if (text.empty() || *end != '\0' || errno == ERANGE || v < lo || v > hi)
        throw UsageError{what + " must be a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", not '" + text + "'"};
    return v;
}

std::vector<std::uint8_t> read_file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open '" + path + "'");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() marks a read failure. Reaching end of file only sets eof and fail.
    if (in.bad())
        throw std::runtime_error("cannot read '" + path + "'");
    return bytes;
}

bool isatty_stderr()
{
    return ::isatty(STDERR_FILENO) == 1;
}

bool has_extension(const std::string& path, const std::string& ext)
{
    // Case-insensitive suffix match: "A.BIN" matches ".bin". An empty ext always matches.
    if (path.size() < ext.size())
        return false;
    return std::equal(ext.begin(), ext.end(), path.end() - static_cast<std::ptrdiff_t>(ext.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace qrt::cli
