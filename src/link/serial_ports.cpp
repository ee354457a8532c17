// Finding serial ports: the system's tty devices, and the Windows port-name rule.
#include "link/serial_ports.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace qrt::link {

namespace {

// Only COM numbers 1..255 are kept.
constexpr int kMaxPortNumber = 255;
// Digits are scanned only below index 20, so at most 17 digits after "COM" count.
constexpr std::size_t kNameDigitLimit = 20;  // characters of a port name looked at

// "ttyUSB10" sorts after "ttyUSB2".
bool natural_less(const std::string& a, const std::string& b)
{
    // This splits a name into the text before its trailing digit run and that run's number. A name
    // with no trailing digits gets -1, so "ttyS" sorts before "ttyS0". The pairs compare prefix
    // first, then number: ("ttyUSB",2) comes before ("ttyUSB",10).
    const auto split = [](const std::string& s) {
        std::size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1])))
            --i;
        const long n = i < s.size() ? std::strtol(s.c_str() + i, nullptr, 10) : -1;
        return std::make_pair(s.substr(0, i), n);
    };
    return split(a) < split(b);
}

std::vector<std::string> dev_entries(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> found;
    std::error_code ec;
    // With the error_code overload, a missing folder such as /dev/serial/by-id gives no entries
    // instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // An empty prefix matches every entry.
        if (name.compare(0, prefix.size(), prefix) == 0)
            found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end(), natural_less);
    return found;
}

// Most /dev/ttyS* nodes exist whether or not a UART is behind them; the driver knows.
bool is_real_uart(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct serial_struct info {};
    // A failing TIOCGSERIAL (not a serial driver) and a PORT_UNKNOWN type both count as no UART.
    const bool real = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return real;
}

void add_once(std::vector<std::string>& ports, const std::string& path)
{
    std::error_code ec;
    // Resolving links makes a device found both through /dev/serial/by-id and in /dev appear once,
    // under its real path. If resolution fails, the path is kept as given.
    const auto resolved = std::filesystem::canonical(path, ec);
    const std::string real = ec ? path : resolved.string();
    if (std::find(ports.begin(), ports.end(), real) == ports.end())
        ports.push_back(real);
}

}  // namespace

std::vector<std::string> list_serial_ports()
{
    std::vector<std::string> ports;
    // The by-id devices are added first, so they lead the list.
    for (const auto& link : dev_entries("/dev/serial/by-id", ""))
        add_once(ports, link);
    for (const char* prefix : {"ttyUSB", "ttyACM"})
        for (const auto& path : dev_entries("/dev", prefix))
            add_once(ports, path);
    for (const auto& path : dev_entries("/dev", "ttyS"))
        if (is_real_uart(path))
            add_once(ports, path);
    return ports;
}

std::vector<int> parse_com_port_names(std::span<const std::string> names)
{
    std::vector<int> numbers;
    for (const auto& name : names) {
        if (name.compare(0, 3, "COM") != 0)
            continue;
        int number = 0;
        for (std::size_t i = 3; i < name.size() && i < kNameDigitLimit; ++i) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            if (!std::isdigit(c))
                break;
            // The clamp keeps number * 10 + 9 inside int. Any clamped value is far above 255 and
            // is skipped below. Example: "COM12" gives 1, then 12.
            number = std::min(number * 10 + (c - '0'), INT_MAX / 10 - 10);  // no overflow
        }
        // "COM" alone and "COM0" give 0 and are skipped. "COM12x" stops at 'x' and gives 12.
        if (number < 1 || number > kMaxPortNumber)
            continue;
        if (std::find(numbers.begin(), numbers.end(), number) == numbers.end())
            numbers.push_back(number);
    }
    return numbers;
}

}  // namespace qrt::link
