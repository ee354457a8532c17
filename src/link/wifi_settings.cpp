// WiFi module request table, answer parser and confirmations.
#include "link/wifi_settings.h"

#include <algorithm>

#include "text/text_row.h"
#include "text/window_rows.h"

namespace qrt::link {

namespace {

// This sets how the text after the matched word becomes the record's value.
enum class Reading { Hex, Decimal, Text, Confirm };

struct Word {
    int index;
    const char* word;
    // The minimum is compared with the length of the whole answer, not with the text after the
    // word. "Get_IP:" has 7 characters, so a minimum of 8 needs at least one more byte.
    std::size_t min_length;  // of the whole answer; shorter answers are ignored
    Reading reading;
};

// The parser's search order.
constexpr Word kWords[] = {
    {wifi::kGetIp, "Get_IP:", 8, Reading::Hex},
    {wifi::kGetLinkIp, "Get_LinkIP:", 12, Reading::Hex},
    {wifi::kGetWifiMode, "Get_WiFiMode:", 14, Reading::Hex},
    {wifi::kGetTcpPort, "Get_TCPPort:", 13, Reading::Decimal},
    {wifi::kGetUdpPort, "Get_UDPPort:", 13, Reading::Decimal},
    {wifi::kGetRouteSsid, "Get_RouteSSID:", 0, Reading::Text},
    {wifi::kGetRoutePassword, "Get_RoutePW:", 0, Reading::Text},
    {wifi::kGetHotSsid, "Get_HotSSID:", 0, Reading::Text},
    {wifi::kGetHotPassword, "Get_HotPW:", 0, Reading::Text},
    {wifi::kSetWifiMode, "Set_WiFiMode:", 0, Reading::Confirm},
    {wifi::kSetRouteSsid, "Set_RouteSSID:", 0, Reading::Confirm},
    {wifi::kSetRoutePassword, "Set_RoutePW:", 0, Reading::Confirm},
    {wifi::kSetHotSsid, "Set_HotSSID:", 0, Reading::Confirm},
    {wifi::kSetHotPassword, "Set_HotPW:", 0, Reading::Confirm},
    {wifi::kSetRestore, "Set_Restore:", 0, Reading::Confirm},
    {wifi::kSetRestart, "Set_Restart:", 0, Reading::Confirm},
};

// Every indexed accessor below returns a neutral result (false, 0 or empty) for an index this
// rejects.
bool valid(int index) { return index >= 0 && index < kWifiRequestCount; }

// Hex digits shift in their value, a blank shifts in 0, anything else is skipped.
std::uint32_t read_hex(std::string_view s)
{
    // Example: "1 F" gives 0x1, then 0x10 for the blank, then 0x10F. More than eight digits shift
    // the oldest ones out of the 32 bits.
    std::uint32_t v = 0;
    for (const char c : s) {
        if (c >= '0' && c <= '9')
            v = v << 4 | static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            v = v << 4 | static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            v = v << 4 | static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c == ' ')
            v <<= 4;
    }
    return v;
}

std::uint32_t read_decimal(std::string_view s)
{
    // Non-digits are skipped anywhere, so "80\r\n" and "8 0" both give 80. Overflow wraps modulo
    // 2^32.
    std::uint32_t v = 0;
    for (const char c : s)
        if (c >= '0' && c <= '9')
            v = v * 10 + static_cast<std::uint32_t>(c - '0');
    return v;
}

}  // namespace

const char* wifi_command_word(int index)
{
    // This is a linear search in table order; an index with no word gives nullptr.
    for (const auto& w : kWords)
        if (w.index == index)
            return w.word;
    return nullptr;
}

void WifiSettings::clear()
{
    // The atomic fields are reset before the lock is taken; texts and found devices are cleared
    // under mutex_.
    for (auto& r : records_) {
        r.answered.store(false);
        r.pending.store(false);
        r.value.store(0);
        r.retries.store(0);
    }
    std::lock_guard lock(mutex_);
    for (auto& t : texts_)
        t.clear();
    devices_.clear();
}

void WifiSettings::request(int index, std::string text)
{
    // An invalid index stores neither text nor mark.
    if (!valid(index))
        return;
    set_text(index, std::move(text));
    records_[index].pending.store(true, std::memory_order_release);  // after the text
}

void WifiSettings::set_text(int index, std::string text)
{
    if (!valid(index))
        return;
    std::lock_guard lock(mutex_);
    texts_[index] = std::move(text);
}

bool WifiSettings::answered(int index) const { return valid(index) && records_[index].answered.load(std::memory_order_acquire); }
bool WifiSettings::pending(int index) const { return valid(index) && records_[index].pending.load(std::memory_order_acquire); }
std::uint32_t WifiSettings::value(int index) const { return valid(index) ? records_[index].value.load() : 0; }
int WifiSettings::retries(int index) const { return valid(index) ? records_[index].retries.load() : 0; }

std::string WifiSettings::text(int index) const
{
    if (!valid(index))
        return {};
    std::lock_guard lock(mutex_);
    return texts_[index];
}

int WifiSettings::next_pending(int& cursor) const
{
    // The scan is round-robin over indexes 0..kLastWifiRequest. A cursor out of that range
    // restarts at 0.
    constexpr int kCount = kLastWifiRequest + 1;
    if (cursor < 0 || cursor > kLastWifiRequest)
        cursor = 0;
    for (int k = 0; k < kCount; ++k) {
        const int i = (cursor + k) % kCount;
        if (pending(i)) {
            // The cursor moves past the hit, so the next call starts after it. Example: with
            // cursor 2 and only 1 and 4 pending, the call returns 4 and leaves the cursor at 5;
            // the call after that wraps round to 1. When nothing is pending, the result is -1 and
            // the cursor keeps its value.
            cursor = i + 1;
            return i;
        }
    }
    return -1;
}

// This returns the retry count after the increment, or 0 for an invalid index.
int WifiSettings::add_retry(int index) { return valid(index) ? records_[index].retries.fetch_add(1) + 1 : 0; }

void WifiSettings::give_up(int index)
{
    if (!valid(index))
        return;
    // Giving up leaves answered and the value as they were.
    records_[index].retries.store(0);
    records_[index].pending.store(false);
}

void WifiSettings::answer(int index, std::uint32_t value)
{
    // The index must be valid, since this does no range check; parse_reply only passes indexes
    // taken from kWords.
    auto& r = records_[index];
    r.value.store(value);
    r.retries.store(0);
    r.pending.store(false);
    r.answered.store(true, std::memory_order_release);  // publishes the value
}

void WifiSettings::note_device(std::uint32_t address)
{
    // Address 0 is never recorded. Each other address is kept once, in first-seen order.
    if (address == 0)
        return;
    std::lock_guard lock(mutex_);
    if (std::find(devices_.begin(), devices_.end(), address) == devices_.end())
        devices_.push_back(address);
}

WifiReply WifiSettings::parse_reply(std::span<const std::uint8_t> text)
{
    return parse_reply(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

WifiReply WifiSettings::parse_reply(std::string_view raw)
{
    // The answer ends at its first NUL byte.
    const std::string_view text = raw.substr(0, raw.find('\0'));
    // The first word in table order that occurs anywhere in the text decides the reply.
    for (const auto& w : kWords) {
        const std::size_t at = text.find(w.word);
        if (at == std::string_view::npos)
            continue;
        // A matched but too-short answer returns an empty reply, without trying the later words.
        if (text.size() < w.min_length)
            return {};
        const std::string_view word(w.word);
        const std::string_view after = text.substr(at + word.size());
        std::uint32_t v = 0;
        switch (w.reading) {
        case Reading::Hex: v = read_hex(after); break;
        case Reading::Decimal: v = read_decimal(after); break;
        case Reading::Text:
            // Example: "Get_HotSSID:abc" gives 15 - 12 = 3. The stored text is the whole answer,
            // word included.
            v = static_cast<std::uint32_t>(text.size() - word.size());
            set_text(w.index, std::string(text));
            break;
        // A confirmation keeps the record's current value, so answering it only clears pending and
        // retries and sets answered.
        case Reading::Confirm: v = value(w.index); break;
        }
        answer(w.index, v);
        // Only Get_IP answers add to the found devices.
        if (w.index == wifi::kGetIp)
            note_device(v);
        return {w.index, v};
    }
    return {};
}

std::vector<std::uint32_t> WifiSettings::found_devices() const
{
    std::lock_guard lock(mutex_);
    return devices_;
}

void WifiSettings::clear_found_devices()
{
    std::lock_guard lock(mutex_);
    devices_.clear();
}

bool WifiSettings::take_answered(int first, int second)
{
    // In a pair, neither mark is consumed until both records have answered.
    if (!answered(first) || (second >= 0 && !answered(second)))
        return false;
    records_[first].answered.store(false);
    if (second >= 0)
        records_[second].answered.store(false);
    return true;
}

void WifiSettings::show_confirmations(platform::Host& host)
{
    namespace rows = text::link_messages;
    struct Confirmation {
        int first, second;  // second -1: one record suffices
        const text::TextRow& row;
    };
    // The order of this table is the order in which the boxes appear.
    const Confirmation confirmations[] = {
        {wifi::kSetRouteSsid, wifi::kSetRoutePassword, rows::kRouteSetOk},
        {wifi::kSetHotSsid, wifi::kSetHotPassword, rows::kHotspotSetOk},
        {wifi::kSetWifiMode, -1, rows::kWifiModeSetOk},
        {wifi::kSetRestore, -1, rows::kRestoreOk},
        {wifi::kSetRestart, -1, rows::kRestartOk},
    };
    for (const auto& c : confirmations) {
        bool due = false;
        {
            std::lock_guard lock(confirm_mutex_);
            // The lock makes check-and-clear one step among callers of this method, so two callers
            // cannot both take the same confirmation.
            due = take_answered(c.first, c.second);
        }
        // Shown outside the lock: the box blocks until the user answers.
        if (due)
            host.message_box(text::tr(c.row), text::wifi::kConfirmationCaption, platform::Buttons::Ok);
    }
}

}  // namespace qrt::link
