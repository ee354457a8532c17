// The WiFi module's settings: the table of its text requests, the parser of its answers,
// the devices that answered discovery, and the confirmations shown to the user.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace qrt::link {

inline constexpr int kWifiRequestCount = 18;
inline constexpr int kLastWifiRequest = 16;  // the senders' cursors wrap after this one

// Record indices; 9 and 17 have no command.
namespace wifi {
inline constexpr int kGetIp = 0;
inline constexpr int kGetLinkIp = 1;
inline constexpr int kGetWifiMode = 2;
inline constexpr int kGetTcpPort = 3;
inline constexpr int kGetUdpPort = 4;
inline constexpr int kGetRouteSsid = 5;
inline constexpr int kGetRoutePassword = 6;
inline constexpr int kGetHotSsid = 7;
inline constexpr int kGetHotPassword = 8;
inline constexpr int kSetWifiMode = 10;
inline constexpr int kSetRouteSsid = 11;
inline constexpr int kSetRoutePassword = 12;
inline constexpr int kSetHotSsid = 13;
inline constexpr int kSetHotPassword = 14;
inline constexpr int kSetRestore = 15;
inline constexpr int kSetRestart = 16;
}  // namespace wifi

// The command word of a record ("Get_IP:" for 0), or nullptr for 9, 17 and out of range.
const char* wifi_command_word(int index);

// What one answer was: the record it answered (-1: none) and the value it carried.
struct WifiReply {
    int index = -1;
    std::uint32_t value = 0;
};

// Shared by the link worker, the UDP discovery thread and the frame parser: the bytes are
// atomics, the texts and the device list sit behind a mutex. Indices outside 0..17 are
// ignored by every call (reads give 0, false or "").
class WifiSettings {
public:
    // Every record and the device list emptied (at link start).
    void clear();

    // Sets the record's text and marks it pending; only its answer clears the mark.
    void request(int index, std::string text);
    // Sets the text without marking the record pending.
    void set_text(int index, std::string text);

    // The module's answer to the record arrived (cleared by show_confirmations for 10..16).
    bool answered(int index) const;
    // The record still has to be sent.
    bool pending(int index) const;
    // The answer's number; for text answers the length after the command word.
    std::uint32_t value(int index) const;
    // Transmissions through command 87 since the last answer.
    int retries(int index) const;
    // The text to send, or after a text answer the whole answer (a copy).
    std::string text(int index) const;

    // The first pending record at or after cursor (a cursor above 16 starts at 0),
    // wrapping once; the cursor moves past it so that the next call goes on from there.
    // -1 when nothing is pending.
    int next_pending(int& cursor) const;
    // Counts one more transmission; returns the new count.
    int add_retry(int index);
    // Stops sending the record: retry count and pending mark cleared.
    void give_up(int index);

    // Parses one answer of the module (text ends at its first zero byte or at the span's
    // end) and stores it. Returns what it answered; index -1 when it matched no command
    // or was too short.
    WifiReply parse_reply(std::span<const std::uint8_t> text);
    WifiReply parse_reply(std::string_view text);

    // Addresses that answered "Get_IP:", in order, each once, never 0 (most significant
    // byte is the first of the dotted form).
    std::vector<std::uint32_t> found_devices() const;
    void clear_found_devices();

    // Shows, with caption "WiFi", each completed setting: route (11 and 12 answered),
    // hotspot (13 and 14), WiFi mode (10), restore (15), restart (16); clears the answered
    // marks it used, so each completion is shown once.
    void show_confirmations(platform::Host& host);

private:
    struct Record {
        std::atomic<bool> answered{false};
        std::atomic<bool> pending{false};
        std::atomic<std::uint32_t> value{0};
        std::atomic<int> retries{0};
    };
    void answer(int index, std::uint32_t value);
    void note_device(std::uint32_t address);
    bool take_answered(int first, int second);

    std::array<Record, kWifiRequestCount> records_;
    mutable std::mutex mutex_;  // guards texts_ and devices_
    std::array<std::string, kWifiRequestCount> texts_;
    std::vector<std::uint32_t> devices_;
    std::mutex confirm_mutex_;  // one confirmation pass claims the marks at a time
};

}  // namespace qrt::link
