// Parsing of qrt812-sim's command line; every value is checked, nothing is guessed.
#include "sim/sim_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qrt::sim {

namespace {

template <typename T>
bool parse_int(const std::string& text, T lo, T hi, T& out)
{
    T v{};
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// strtod reads the number, the end check rejects trailing text, isfinite rejects inf and nan, and
// the range check keeps 0..1. The empty check is needed: for "" strtod leaves end at the start,
// which is also the end, and yields 0, so "" would otherwise pass as 0. strtod does skip leading
// whitespace, so " 0.5" is accepted.
bool parse_probability(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v) || v < 0.0 || v > 1.0)
        return false;
    out = v;
    return true;
}

// Only decimal digits count. --tcp uses this to decide whether the next argument is its optional
// port: "--tcp 2000" takes 2000, while "--tcp --pty" keeps the default port.
bool is_number(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// "MAJOR.MINOR" as major * 65536 + minor.
bool parse_version(const std::string& text, std::uint32_t& out)
{
    // Splits at the first dot, and both halves must be 0..65535. So "2.7" gives 2*65536+7 =
    // 131079, while "2", "2." and "2.7.1" fail; the last fails because "7.1" has text after its
    // number.
    const auto dot = text.find('.');
    std::uint32_t major = 0, minor = 0;
    if (dot == std::string::npos || !parse_int<std::uint32_t>(text.substr(0, dot), 0, 65535, major)
        || !parse_int<std::uint32_t>(text.substr(dot + 1), 0, 65535, minor))
        return false;
    // major is at most 65535, so shifting it by 16 stays within 32 bits.
    out = (major << 16) | minor;
    return true;
}

bool parse_count(const std::string& text, std::optional<std::uint64_t>& out)
{
    std::uint64_t v = 0;
    // Counts stop at 2^40-1. out becomes engaged only on success, so a bad value leaves any
    // earlier count in place.
    if (!parse_int<std::uint64_t>(text, 0, (std::uint64_t{1} << 40) - 1, v))
        return false;
    out = v;
    return true;
}

}  // namespace

// A string literal with static storage; the caller must not free it.
const char* sim_usage()
{
    return "usage: qrt812-sim [--pty] [--tcp [PORT]] [--any] [--state FILE] [--latency MS]\n"
           "                  [--drop P] [--corrupt P] [--silent-after N] [--no-ack] [--protect] [--seed N]\n"
           "\n"
           "A simulated QRT812-XE amplifier. Runs until interrupted (SIGINT or SIGTERM).\n"
           "  --pty             serve on a pseudo-terminal; its path is printed on one line\n"
           "  --tcp [PORT]      serve frames on TCP PORT (default 1010) of 127.0.0.1 and the\n"
           "                    WiFi module's text commands on UDP PORT\n"
           "  --any             with --tcp: listen on every interface\n"
           "  --state FILE      load the device state from FILE (JSON) and save it on exit\n"
           "  --latency MS      answer MS milliseconds late\n"
           "  --drop P          lose each answer frame with probability P (0..1)\n"
           "  --corrupt P       damage one byte of each answer frame with probability P\n"
           "  --silent-after N  stop answering after N more answer frames\n"
           "  --no-ack          store writes without echoing them\n"
           "  --protect         mark the active mode read-protected\n"
           "  --seed N          seed of the fault generator (default 1)\n"
           "\n"
           "       qrt812-sim --update-server FILE [--port N] [--offer-version MAJOR.MINOR]\n"
           "                  [--rate N] [--cut-after N] [--wrong-size N] [--bad-check-value]\n"
           "                  [--own-machine-id]\n"
           "\n"
           "An update server on UDP and TCP port N (default 24502) of 127.0.0.1. It offers\n"
           "MAJOR.MINOR (default: this build's version with the minor number one higher) to\n"
           "every client of an older version, serves FILE (made by 'qrt812 update sign') and\n"
           "prints each query, download and completion report on standard output.\n"
           "  --rate N            send downloads at N bytes per second (a slow line)\n"
           "  --cut-after N       close each download after N bytes of the file\n"
           "  --wrong-size N      announce N bytes as the file's size\n"
           "  --bad-check-value   send every frame with a wrong check value\n"
           "  --own-machine-id    answer with the asking machine's own identifier\n";
}

// Reads args left to right; a later repeat of an option overwrites the earlier one. The first bad
// option ends parsing with false, and o may by then hold values already read. Rules that link
// several options are checked only after the loop.
bool parse_sim_options(const std::vector<std::string>& args, SimOptions& o, std::string* error)
{
    // Fills *error only when the caller passed one; it always returns false, so `return fail(...)`
    // ends the parse.
    auto fail = [error](const std::string& message) {
        if (error)
            *error = message;
        return false;
    };
    // Checked only after the loop, so the order does not matter: "--port 5 --update-server f" is
    // accepted.
    bool update_switch = false;  // an option that only the update server takes
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // value() advances i past the value so the loop skips it; every caller must check
        // has_value first.
        const bool has_value = i + 1 < args.size();
        auto value = [&]() -> const std::string& { return args[++i]; };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--pty") {
            o.pty = true;
        } else if (a == "--tcp") {
            // The port is optional, and a following argument is taken only if it is all digits. A
            // digit string outside 1..65535, such as "0" or "70000", is an error instead of being
            // left for the next option. value() runs inside the condition, so i moves on only in
            // that case.
            std::uint16_t port = 1010;
            if (has_value && is_number(args[i + 1]) && !parse_int<std::uint16_t>(value(), 1, 65535, port))
                return fail("--tcp: the port must be 1..65535");
            // Engaged even without a port number; the checks after the loop rely on this.
            o.tcp_port = port;
        } else if (a == "--any") {
            o.tcp_any = true;
        } else if (a == "--no-ack") {
            o.no_ack = true;
        } else if (a == "--protect") {
            o.protect = true;
        } else if (a == "--bad-check-value") {
            o.bad_check_value = update_switch = true;
        } else if (a == "--own-machine-id") {
            o.own_machine_id = update_switch = true;
        } else if (a == "--update-server" || a == "--port" || a == "--offer-version" || a == "--cut-after"
                   || a == "--wrong-size" || a == "--rate") {
            if (!has_value)
                return fail(a + ": a value is missing");
            const std::string& v = value();
            bool ok = true;
            // --update-server itself does not mark update_switch; every other option in this group
            // does.
            update_switch = update_switch || a != "--update-server";
            if (a == "--update-server") { ok = !v.empty(); o.update_file = v; }
            else if (a == "--port") ok = parse_int<std::uint16_t>(v, 1, 65535, o.update_port);
            else if (a == "--offer-version") { std::uint32_t version = 0; ok = parse_version(v, version); o.offer_version = version; }
            else if (a == "--cut-after") ok = parse_count(v, o.cut_after);
            else if (a == "--rate") ok = parse_int<std::uint64_t>(v, 1, std::uint64_t{1} << 40, o.rate);
            else ok = parse_count(v, o.wrong_size);
            if (!ok)
                return fail(a + ": bad value \"" + v + "\"");
        } else if (a == "--state" || a == "--latency" || a == "--drop" || a == "--corrupt" || a == "--silent-after"
                   || a == "--seed") {
            if (!has_value)
                return fail(a + ": a value is missing");
            const std::string& v = value();
            bool ok = true;
            if (a == "--state") { ok = !v.empty(); o.state_file = v; }
            else if (a == "--latency") ok = parse_int<std::uint32_t>(v, 0, 600000, o.latency_ms);
            else if (a == "--drop") ok = parse_probability(v, o.drop);
            else if (a == "--corrupt") ok = parse_probability(v, o.corrupt);
            else if (a == "--silent-after") ok = parse_int<long long>(v, 0, 1LL << 62, o.silent_after);
            else ok = parse_int<std::uint32_t>(v, 0, 0xFFFFFFFFu, o.seed);
            if (!ok)
                return fail(a + ": bad value \"" + v + "\"");
        } else {
            // Anything else ends parsing, including a stray value and any short option but -h.
            return fail("unknown option \"" + a + "\"");
        }
    }
    // --help alone passes. Otherwise at least one service must be asked for, so "--latency 5"
    // alone fails here.
    if (!o.help && !o.pty && !o.tcp_port && o.update_file.empty())
        return fail("nothing to serve: give --pty, --tcp and/or --update-server");
    if (update_switch && o.update_file.empty())
        return fail("--port, --offer-version and the update faults need --update-server");
    // tcp_port is engaged by --tcp even without a port, so this tests only whether --tcp was
    // given.
    if (o.tcp_any && !o.tcp_port)
        return fail("--any needs --tcp");
    return true;
}

}  // namespace qrt::sim
