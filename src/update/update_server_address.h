// Where the update server is: the environment (QRT812_UPDATE_HOST, QRT812_UPDATE_PORT)
// over the settings file ("Update" settings, keys "Host" and "Port") over the built-in
// host and port 24502.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qrt::update {

inline constexpr const char* kHostVariable = "QRT812_UPDATE_HOST";
inline constexpr const char* kPortVariable = "QRT812_UPDATE_PORT";
inline constexpr const char* kSettingsBase = "Update";
inline constexpr const char* kHostKey = "Host";
inline constexpr const char* kPortKey = "Port";

struct UpdateServerAddress {
    std::string host;
    std::uint16_t port = 0;
};

// The address with every override applied. A port that is not 1..65535 is passed over
// for the next source, as is an empty host.
UpdateServerAddress configured_update_server();

std::optional<std::uint16_t> parse_port(std::string_view text);

}  // namespace qrt::update
