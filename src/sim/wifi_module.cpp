// Replies of the simulated WiFi module: each reply repeats the command word.
#include "sim/wifi_module.h"

#include <array>
#include <cstdio>

namespace qrt::sim {

namespace {

// Each word keeps its colon and is matched as a prefix of the cleaned text, so whatever follows a
// Set word becomes its value.
constexpr std::array<std::string_view, 9> kGetWords = {
    "Get_IP:", "Get_LinkIP:", "Get_WiFiMode:", "Get_TCPPort:", "Get_UDPPort:",
    "Get_RouteSSID:", "Get_RoutePW:", "Get_HotSSID:", "Get_HotPW:"};
constexpr std::array<std::string_view, 7> kSetWords = {
    "Set_WiFiMode:", "Set_RouteSSID:", "Set_RoutePW:", "Set_HotSSID:", "Set_HotPW:",
    "Set_Restore:", "Set_Restart:"};

// Datagrams end with a zero byte and typed commands may end with a line end.
std::string_view clean(std::string_view text)
{
    // A zero byte ends the text wherever it is, then trailing CR and LF go: "Get_IP:\r\n" followed
    // by a zero byte becomes "Get_IP:".
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

template <std::size_t N>
std::string_view find_word(std::string_view text, const std::array<std::string_view, N>& words)
{
    // The first word in array order that starts text wins; an empty view means none matched.
    for (auto w : words)
        if (text.substr(0, w.size()) == w)
            return w;
    return {};
}

// Stored values are cut to kMaxWifiValue bytes.
std::string clip(std::string_view value) { return std::string(value.substr(0, kMaxWifiValue)); }

}  // namespace

std::string hex_text(std::uint32_t value, int min_digits)
{
    char buf[16];
    // Uppercase and zero-padded: 0x7F000001 with 8 digits gives "7F000001", 10 with 1 digit gives
    // "A".
    std::snprintf(buf, sizeof buf, "%0*X", min_digits, static_cast<unsigned>(value));
    return buf;
}

std::uint32_t read_hex(std::string_view text)
{
    std::uint32_t v = 0;
    for (char c : text) {
        int d = -1;
        // "1 2" reads as 0x102 and "0x1F" as 0x1F, since x is skipped; beyond eight digits the
        // earliest ones shift out of the 32 bits.
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c == ' ') d = 0;
        if (d >= 0)
            v = v << 4 | static_cast<std::uint32_t>(d);
    }
    return v;
}

std::optional<std::string> WifiModule::reply(std::string_view text, std::optional<std::uint32_t> own_ip)
{
    text = clean(text);
    if (const auto w = find_word(text, kGetWords); !w.empty())
        return get(w, own_ip);
    // A Set reply is only its command word; "Set_Restart:" matches but changes no setting.
    if (const auto w = find_word(text, kSetWords); !w.empty()) {
        set(w, text.substr(w.size()));
        return std::string(w);
    }
    return std::nullopt;
}

std::optional<std::string> WifiModule::get(std::string_view word, std::optional<std::uint32_t> own_ip) const
{
    const WifiSettings& s = settings_;
    const std::string w(word);
    // Only the address is padded to eight digits; the link address and mode use as few digits as
    // needed.
    if (word == "Get_IP:") return w + hex_text(own_ip.value_or(s.ip), 8);
    if (word == "Get_LinkIP:") return w + hex_text(s.link_ip, 1);
    if (word == "Get_WiFiMode:") return w + hex_text(s.wifi_mode, 1);
    if (word == "Get_TCPPort:") return w + std::to_string(s.tcp_port);
    if (word == "Get_UDPPort:") return w + std::to_string(s.udp_port);
    if (word == "Get_RouteSSID:") return w + s.route_ssid;
    if (word == "Get_RoutePW:") return w + s.route_pw;
    if (word == "Get_HotSSID:") return w + s.hot_ssid;
    if (word == "Get_HotPW:") return w + s.hot_pw;
    return std::nullopt;
}

void WifiModule::set(std::string_view word, std::string_view value)
{
    WifiSettings& s = settings_;
    if (word == "Set_WiFiMode:") s.wifi_mode = read_hex(value);
    else if (word == "Set_RouteSSID:") s.route_ssid = clip(value);
    else if (word == "Set_RoutePW:") s.route_pw = clip(value);
    else if (word == "Set_HotSSID:") s.hot_ssid = clip(value);
    else if (word == "Set_HotPW:") s.hot_pw = clip(value);
    else if (word == "Set_Restore:") restore_defaults();
}

void WifiModule::restore_defaults()
{
    // The addresses belong to the network, not to the module's settings.
    WifiSettings fresh;
    // Every other field returns to the WifiSettings defaults, including ports and the hotspot name
    // and password.
    fresh.ip = settings_.ip;
    fresh.link_ip = settings_.link_ip;
    settings_ = fresh;
}

}  // namespace qrt::sim
