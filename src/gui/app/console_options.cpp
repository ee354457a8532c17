// Parsing qrt812-console's options and opening the transport they name.
#include "gui/app/console_options.h"

#include "link/hid_backend.h"
#include "link/hid_transport.h"
#include "link/serial_transport.h"
#include "link/wifi_transport.h"
#include "sim/demo_tuning.h"
#include "sim/loopback_transport.h"
#include "sim/simulated_amplifier.h"

namespace qrt::gui {

// Turns the console's command-line arguments into a ConsoleOptions and then into the transport it
// names. parse_console_options walks the arguments once, taking the following argument as the
// value of --serial, --tcp and --screenshot, and refuses unknown options and a second transport.
// make_console_transport then builds the USB, serial, WiFi or loopback transport; for the loopback
// it also creates the simulated amplifier, which the caller keeps alive. Both report failure
// through the error string, returning nullopt or nullptr.
std::string console_usage()
{
    return "usage: qrt812-console [--simulate | --serial PORT | --tcp HOST[:PORT] | --wifi | --hid] [--screenshot FILE.png]\n"
           "  --hid              the amplifier on USB (the default)\n"
           "  --serial PORT      the amplifier on a serial port, e.g. /dev/ttyUSB0\n"
           "  --tcp HOST[:PORT]  the amplifier's WiFi module at a known address (port 1010)\n"
           "  --wifi             find WiFi modules on the local networks and choose one\n"
           "  --simulate         a simulated amplifier inside the console\n"
           "  --screenshot FILE  save the window as PNG once connected, then exit\n"
           "  --help             this text\n"
           "  --version          the program's name and version";
}

std::optional<ConsoleOptions> parse_console_options(const std::vector<std::string>& args, std::string& error)
{
    ConsoleOptions o;
    // Counts transport flags, not kinds, so even "--hid --hid" is refused.
    int transports = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            // A missing or empty value, or one starting with "--", is refused: "--serial --hid"
            // gives "--serial needs a value".
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return false;
            }
            // ++i consumes the value so the loop does not read it as an option.
            out = args[++i];
            return true;
        };
        // --help only sets a flag; parsing goes on, so a bad option after it still fails.
        if (a == "--help" || a == "-h") {
            o.show_help = true;
        } else if (a == "--wifi") {
            o.kind = ConsoleOptions::Kind::Wifi;
            ++transports;
        } else if (a == "--simulate" || a == "--hid") {
            o.kind = a == "--hid" ? ConsoleOptions::Kind::Hid : ConsoleOptions::Kind::Simulate;
            ++transports;
        } else if (a == "--serial") {
            if (!value(o.serial_port)) return std::nullopt;
            o.kind = ConsoleOptions::Kind::Serial;
            ++transports;
        } else if (a == "--tcp") {
            if (!value(o.tcp_target)) return std::nullopt;
            o.kind = ConsoleOptions::Kind::Tcp;
            ++transports;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot_file)) return std::nullopt;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // No transport flag leaves the default, Kind::Hid.
    if (transports > 1) {
        error = "choose one transport: --hid, --serial PORT, --tcp HOST[:PORT], --wifi or --simulate";
        return std::nullopt;
    }
    return o;
}

std::unique_ptr<link::Transport> make_console_transport(const ConsoleOptions& options, link::LinkEngine& engine,
                                                       std::unique_ptr<sim::SimulatedAmplifier>& simulator,
                                                       std::string& error)
{
    switch (options.kind) {
    case ConsoleOptions::Kind::Hid:
        return std::make_unique<link::HidTransport>(link::make_hidapi_backend());
    case ConsoleOptions::Kind::Serial: {
        link::SerialOptions serial;
        serial.port = options.serial_port;
        return std::make_unique<link::SerialTransport>(serial);
    }
    case ConsoleOptions::Kind::Tcp: {
        link::WifiOptions wifi;
        if (!link::parse_wifi_target(options.tcp_target, wifi)) {
            error = "--tcp: cannot use '" + options.tcp_target + "' (HOST[:PORT])";
            return nullptr;
        }
        return std::make_unique<link::WifiTransport>(engine.wifi(), wifi);
    }
    case ConsoleOptions::Kind::Wifi:
        // Default WifiOptions with engine.wifi(): the discovery path the Wifi kind stands for.
        return std::make_unique<link::WifiTransport>(engine.wifi(), link::WifiOptions{});
    case ConsoleOptions::Kind::Simulate:
        // The amplifier is stored in the caller's pointer, which then owns it, before *simulator
        // is handed to the loopback transport.
        simulator = std::make_unique<sim::SimulatedAmplifier>();
        sim::apply_demo_tuning(*simulator);  // something worth looking at on the graph
        return std::make_unique<sim::LoopbackTransport>(*simulator);
    }
    // Reached only if kind holds a value outside the enum's five.
    return nullptr;
}

}  // namespace qrt::gui
