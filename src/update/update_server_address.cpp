// Choosing the update server's host and port.
#include "update/update_server_address.h"

#include <charconv>
#include <cstdlib>

#include "platform/settings.h"
#include "update/release_config.h"
#include "update/update_protocol.h"

namespace qrt::update {

namespace {

// An unset or empty variable gives nullopt, so it never overrides another source.
std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

}  // namespace

std::optional<std::uint16_t> parse_port(std::string_view text)
{
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "80x" fails the end check, "-1", " 80" and "" fail in
    // from_chars, and "0" or "70000" fail the range.
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

UpdateServerAddress configured_update_server()
{
    // The built-in values come first, then the settings file, then the environment; each later
    // source that is present wins.
    UpdateServerAddress address{default_update_host(), kDefaultPort};
    if (auto host = platform::read_setting(kSettingsBase, kHostKey); host && !host->empty())
        address.host = *host;
    if (auto host = environment(kHostVariable))
        address.host = *host;
    // Settings first, then the environment; a bad port keeps the earlier value, e.g. setting
    // "8080" with variable "abc" gives 8080.
    for (const auto& text : {platform::read_setting(kSettingsBase, kPortKey), environment(kPortVariable)})
        if (auto port = text ? parse_port(*text) : std::nullopt)
            address.port = *port;
    return address;
}

}  // namespace qrt::update
