// The simulated amplifier's answer to each command. Every handler runs with the state
// lock held, checks its payload before use and queues its answers; a malformed request
// gets no answer, as a real device would drop it.
#include <algorithm>

#include "sim/simulated_amplifier.h"

namespace qrt::sim {

namespace {

// A write entry whose four bytes match this table triggers a factory reset instead of a slot
// write.
constexpr std::uint8_t kFactoryReset[4] = {0x83, 0x4F, 0xD7, 0xF3};
// A write entry matching these three bytes, followed by a valid mode number, deletes that mode.
constexpr std::uint8_t kDeleteMode[3] = {0x06, 0x1E, 0xB5};  // then the mode number
// A transfer read returns at most this many words, however many are asked for.
constexpr int kMaxRun = 50;
// Each firmware chunk payload is 3 address bytes followed by exactly this many data bytes.
constexpr std::size_t kChunkData = 256;

// Reads a big-endian word from p[k] and p[k+1]; callers check that both bytes exist.
int word_at(std::span<const std::uint8_t> p, std::size_t k) { return p[k] << 8 | p[k + 1]; }

void put_word(std::vector<std::uint8_t>& out, int v)
{
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

}  // namespace

void SimulatedAmplifier::on_device_info()
{
    const std::uint32_t mask = model_.protected_mask;
    // The first answer is 1, the protected count, then the mask low byte first; for example, mask
    // 0x00000105 gives 05 01 00 00.
    const std::uint8_t protection[6] = {1, model_.protected_count,
                                        static_cast<std::uint8_t>(mask), static_cast<std::uint8_t>(mask >> 8),
                                        static_cast<std::uint8_t>(mask >> 16), static_cast<std::uint8_t>(mask >> 24)};
    answer(link::cmd::kDeviceInfo, protection);
    // The second answer carries the device type big-endian, followed by the two fixed simulator
    // bytes.
    const std::uint8_t identity[4] = {static_cast<std::uint8_t>(model_.device_type >> 8),
                                      static_cast<std::uint8_t>(model_.device_type & 0xFF), kSimInfoA, kSimInfoB};
    answer(link::cmd::kDeviceInfo, identity);
}

void SimulatedAmplifier::on_read(std::span<const std::uint8_t> p)
{
    std::vector<std::uint8_t> entries;
    int count = 0;
    // The payload is read as 2-byte slot numbers; a trailing odd byte is ignored and unknown slots
    // get no entry.
    for (std::size_t k = 0; k + 2 <= p.size(); k += 2) {
        const int slot = word_at(p, k);
        if (!is_slot(slot))
            continue;
        link::append_write_entry(entries, slot, model_.live(slot));
        // Each full group of kEntriesPerBulkFrame entries is answered at once; the remainder is
        // sent after the loop.
        if (++count == kEntriesPerBulkFrame) {  // a long request gets several answers
            answer(link::cmd::kRead, entries);
            entries.clear();
            count = 0;
        }
    }
    if (count > 0)
        answer(link::cmd::kRead, entries);
}

bool SimulatedAmplifier::on_action_write(const std::uint8_t* entry)
{
    // Reads four bytes at entry; the caller passes only positions with a complete 4-byte entry.
    if (std::equal(entry, entry + 4, kFactoryReset)) {
        model_.factory_reset();
        return true;
    }
    if (std::equal(entry, entry + 3, kDeleteMode) && is_mode(entry[3])) {
        model_.delete_mode(entry[3]);
        return true;
    }
    return false;
}

void SimulatedAmplifier::on_write(std::span<const std::uint8_t> p)
{
    std::vector<std::uint8_t> echo;
    for (std::size_t k = 0; k + 4 <= p.size(); k += 4) {
        const int slot = word_at(p, k);
        const auto value = static_cast<std::uint16_t>(word_at(p, k + 2));
        // Action entries and unknown slots are echoed back exactly as received.
        if (on_action_write(&p[k]) || !is_slot(slot)) {
            echo.insert(echo.end(), p.begin() + static_cast<std::ptrdiff_t>(k), p.begin() + static_cast<std::ptrdiff_t>(k + 4));
            continue;
        }
        // The echo carries what the slot now holds, so a refused write stays pending.
        link::append_write_entry(echo, slot, model_.write_live(slot, value));
    }
    // The echo is suppressed entirely when no_ack_ is set; an empty or short payload gives no
    // answer.
    if (!echo.empty() && !no_ack_)
        answer(link::cmd::kWrite, echo);
}

void SimulatedAmplifier::on_send_all()
{
    std::vector<std::uint8_t> entries;
    for (int slot = 0; slot < link::kSlotCount; ++slot) {
        link::append_write_entry(entries, slot, model_.live(slot));
        // Every slot is sent, in groups of kEntriesPerBulkFrame; the last group may be shorter.
        if ((slot + 1) % kEntriesPerBulkFrame == 0 || slot + 1 == link::kSlotCount) {
            answer(link::cmd::kRead, entries);
            entries.clear();
        }
    }
}

void SimulatedAmplifier::on_recall(std::span<const std::uint8_t> p)
{
    if (p.empty() || !is_mode(p[0]))
        return;
    model_.recall(p[0]);
    // Only the mode number is echoed back.
    answer(link::cmd::kRecall, p.first(1));
}

void SimulatedAmplifier::on_mode_info(std::span<const std::uint8_t> p)
{
    if (p.empty() || !is_mode(p[0]))
        return;
    std::vector<std::uint8_t> out{p[0]};
    const ModeName& name = model_.mode(p[0]).name;
    out.insert(out.end(), name.begin(), name.end());
    answer(link::cmd::kModeInfo, out);
}

// Commands 16 and 92 carry the same payload: mode number, then 20 name bytes.
void SimulatedAmplifier::on_store_name(std::uint8_t command, std::span<const std::uint8_t> p)
{
    if (p.empty() || !is_mode(p[0]))
        return;
    // The name is built from all bytes after the mode number, which may be fewer than 20.
    model_.set_name(p[0], name_from_bytes(p.data() + 1, p.size() - 1));
    answer(command, p.first(1));
}

void SimulatedAmplifier::on_modes_store()
{
    model_.store_active();
    answer(link::cmd::kModesStore, std::array<std::uint8_t, 1>{1});
}

void SimulatedAmplifier::on_wifi(std::span<const std::uint8_t> p)
{
    // The stored text stops at the first NUL, but the wifi handler receives the whole payload.
    // Without a reply nothing is answered; a reply gets CR LF appended.
    const std::string_view text(reinterpret_cast<const char*>(p.data()), p.size());
    last_wifi_text_.assign(text.substr(0, text.find('\0')));
    const auto reply = wifi_.reply(text);
    if (!reply)
        return;
    std::vector<std::uint8_t> out(reply->begin(), reply->end());
    out.push_back('\r');
    out.push_back('\n');
    answer(link::cmd::kWifiText, out);
}

void SimulatedAmplifier::on_transfer_read(std::span<const std::uint8_t> p)
{
    if (p.size() < 4 || !is_mode(p[0]))
        return;
    const int start = word_at(p, 2);
    // The requested run is capped at 50, then at the slots left from start. Asking for 80 with 10
    // slots left gives 10; a start past the end gives 0.
    const int run = std::clamp(std::min<int>(p[1], kMaxRun), 0, std::max(0, link::kSlotCount - start));
    std::vector<std::uint8_t> out{p[0], static_cast<std::uint8_t>(run), p[2], p[3]};
    for (int k = 0; k < run; ++k)
        put_word(out, model_.mode(p[0]).values[start + k]);
    answer(link::cmd::kTransferRead, out);
}

void SimulatedAmplifier::on_transfer_write(std::span<const std::uint8_t> p)
{
    if (p.size() < 4 || !is_mode(p[0]))
        return;
    const int start = word_at(p, 2);
    // Counts the complete words after the 4-byte header; a trailing odd byte is ignored.
    const int carried = static_cast<int>((p.size() - 4) / 2);
    // Only what arrived and fits is acknowledged; the PC sends the rest again.
    const int run = std::max(0, std::min({static_cast<int>(p[1]), carried, link::kSlotCount - start}));
    for (int k = 0; k < run; ++k)
        model_.write_stored(p[0], start + k, static_cast<std::uint16_t>(word_at(p, 4 + 2 * static_cast<std::size_t>(k))));
    const std::uint8_t ack[4] = {p[0], static_cast<std::uint8_t>(run), p[2], p[3]};
    answer(link::cmd::kTransferWrite, ack);
}

void SimulatedAmplifier::on_upgrade_start(std::span<const std::uint8_t> p)
{
    // Only kinds 1 to 5 are accepted; any other first byte gets no answer.
    if (p.empty() || p[0] < 1 || p[0] > 5)  // the five programmable parts
        return;
    // Starting an upgrade resets the chunk count and completion flag and discards any earlier
    // image of that kind.
    firmware_ = FirmwareState{p[0], 0, false};
    images_[p[0]].clear();
    answer(link::cmd::kUpgradeStart, std::array<std::uint8_t, 1>{static_cast<std::uint8_t>(p[0] + 0x80)});
}

void SimulatedAmplifier::on_upgrade_chunk(std::span<const std::uint8_t> p)
{
    // The payload must be exactly 259 bytes; chunks are ignored before an upgrade starts or after
    // it ends.
    if (p.size() != 3 + kChunkData || firmware_.kind == 0 || firmware_.complete)
        return;
    // The first three payload bytes form a 24-bit big-endian address.
    const std::uint32_t address = static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
    auto& image = images_[firmware_.kind];
    // The image grows to cover the chunk, with gaps zero-filled; a chunk at 0x000200 makes it at
    // least 0x300 bytes.
    image.resize(std::max<std::size_t>(image.size(), address + kChunkData));
    std::copy(p.begin() + 3, p.end(), image.begin() + address);
    ++firmware_.chunks;
    std::uint32_t confirmed = address;
    // A one-shot setting: this single confirmation reports the address plus 256, kept within 24
    // bits, and then the flag clears.
    if (wrong_chunk_address_) {
        wrong_chunk_address_ = false;
        confirmed = (address + kChunkData) & 0xFFFFFF;
    }
    const std::uint8_t out[3] = {static_cast<std::uint8_t>(confirmed >> 16), static_cast<std::uint8_t>(confirmed >> 8),
                                 static_cast<std::uint8_t>(confirmed)};
    answer(link::cmd::kUpgradeChunk, out);
}

void SimulatedAmplifier::on_upgrade_end(std::span<const std::uint8_t> p)
{
    // Requires the 0xFF marker and an upgrade in progress. Marking the upgrade complete makes
    // later chunks be ignored.
    if (p.empty() || p[0] != 0xFF || firmware_.kind == 0)
        return;
    firmware_.complete = true;
    answer(link::cmd::kUpgradeEnd, std::array<std::uint8_t, 1>{0xFF});
}

}  // namespace qrt::sim
