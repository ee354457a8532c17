// The amplifier's WiFi module: its text commands ("Get_IP:", "Set_HotSSID:", ...) and
// replies, reached through command 87 frames or UDP datagrams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qrt::sim {

inline constexpr std::size_t kMaxWifiValue = 64;  // keeps every reply inside one short frame

struct WifiSettings {
    std::uint32_t ip = 0x7F000001;   // 127.0.0.1: the simulator is local by default
    std::uint32_t link_ip = 0;       // 0: not joined to a router
    unsigned wifi_mode = 1;
    unsigned tcp_port = 1010;
    unsigned udp_port = 1010;
    std::string route_ssid;
    std::string route_pw;
    std::string hot_ssid = "QRT812-XE";
    std::string hot_pw = "12345678";
};

class WifiModule {
public:
    // The reply text (without line end) or nothing for a text the module does not know.
    // own_ip replaces the module's address for "Get_IP:" (the address the asker reaches).
    std::optional<std::string> reply(std::string_view text, std::optional<std::uint32_t> own_ip = std::nullopt);

    const WifiSettings& settings() const { return settings_; }
    WifiSettings& settings() { return settings_; }

private:
    std::optional<std::string> get(std::string_view word, std::optional<std::uint32_t> own_ip) const;
    void set(std::string_view word, std::string_view value);
    void restore_defaults();

    WifiSettings settings_;
};

// Hex digits as the module writes addresses and modes.
std::string hex_text(std::uint32_t value, int min_digits);
// The module's number reading: hex digits count, blanks shift in a 0, others are skipped.
std::uint32_t read_hex(std::string_view text);

}  // namespace qrt::sim
