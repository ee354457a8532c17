// Handling of each answer the amplifier sends. Payloads are read only as far as they
// go: a short answer never makes us read past the received bytes.
#include "link/answers.h"

#include <algorithm>

namespace qrt::link {

namespace {

// Single values are stored relaxed. Markers others wait on are stored with release, which makes
// the earlier stores visible to a reader that loads the marker with acquire.
constexpr auto kRelaxed = std::memory_order_relaxed;

// A bounds-checked view over one answer's payload, so the handlers can read fixed offsets on any
// length.
class Payload {
public:
    explicit Payload(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t size() const { return bytes_.size(); }
    // Bytes beyond the payload read as 0.
    std::uint8_t at(std::size_t k) const { return k < bytes_.size() ? bytes_[k] : 0; }
    // Big-endian: bytes 0x01 0x2C give 300.
    std::uint16_t word(std::size_t k) const { return static_cast<std::uint16_t>(at(k) << 8 | at(k + 1)); }
    std::span<const std::uint8_t> from(std::size_t k) const
    {
        return k < bytes_.size() ? bytes_.subspan(k) : std::span<const std::uint8_t>{};
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// A first byte of 1 or 2 marks a protection report; anything else is read as identity, with the
// device type big-endian in bytes 0-1.
void handle_identity(DeviceState& s, const Payload& p)
{
    const std::uint8_t d0 = p.at(0);
    if (d0 == 1 || d0 == 2) {
        s.protection.protected_count.store(p.at(1), kRelaxed);
        // The mask is little-endian. Bytes 01 00 00 80 give 0x80000001; the top byte is widened
        // first so that a value of 128 or more is not shifted into a signed int's sign bit.
        const std::uint32_t mask = p.at(2) | p.at(3) << 8 | p.at(4) << 16 | static_cast<std::uint32_t>(p.at(5)) << 24;
        s.protection.mask.store(mask, kRelaxed);
        return;
    }
    s.identity.device_type.store(p.word(0), kRelaxed);
    s.identity.info_a.store(p.at(2), kRelaxed);
    s.identity.info_b.store(p.at(3), kRelaxed);
}

// Only whole 4-byte entries count: half an entry would store a made-up value.
void handle_acknowledgements(DeviceState& s, const Payload& p)
{
    // A 10-byte payload gives two entries (k = 0 and 4); the last two bytes are ignored.
    for (std::size_t k = 0; k + 4 <= p.size(); k += 4) {
        s.table.store_acknowledgement(p.word(k), p.word(k + 2));
        // Packs slot and value as slot << 16 | value, once per entry, so the last entry is what
        // remains.
        s.markers.write_echo.store(static_cast<std::uint32_t>(p.word(k)) << 16 | p.word(k + 2), std::memory_order_release);
    }
}

void handle_values(DeviceState& s, const Payload& p)
{
    for (std::size_t k = 0; k + 4 <= p.size(); k += 4) {
        const int slot = p.word(k);
        const std::uint16_t value = p.word(k + 2);
        // Slots outside the table are skipped, not stored.
        if (!ParamTable::is_slot(slot))
            continue;
        s.table.store_device_value(slot, value);
        if (slot == slot::kActiveMode)
            s.protection.check_active_mode(value);
    }
}

bool handle_mode_info(DeviceState& s, const Payload& p)
{
    const std::uint8_t mode = p.at(0);
    // Mode 0 or an empty payload returns false, so the frame is not reported as an answer.
    if (mode == 0 || p.size() == 0)
        return false;
    const auto name = p.from(1);
    // The name is everything after the mode byte, cut to kModeNameBytes.
    const std::size_t n = std::min<std::size_t>(name.size(), kModeNameBytes);
    // Modes are numbered from 1 here and wrap past kModeCount, so mode kModeCount + 1 lands on
    // index 0.
    s.mode_names.store((mode - 1) % kModeCount, name.data(), n);
    for (std::size_t i = 0; i < s.last_mode_name.size(); ++i)
        s.last_mode_name[i].store(i < n ? name[i] : 0, kRelaxed);
    s.mode_names.set_received(((mode - 1) % kModeCount) + 1, true);
    // Updates the mode register as a read would: value, then pending cleared, with received
    // released last.
    SlotRecord& reg = s.table[slot::kModeRegister];
    reg.value.store(mode, kRelaxed);
    reg.pending.store(0, kRelaxed);
    reg.received.store(1, std::memory_order_release);
    s.markers.mode_info.store(cmd::kModeInfo, kRelaxed);
    // The arrival flag is stored after everything above it, with release.
    s.markers.mode_info_arrived.store(1, std::memory_order_release);
    return true;
}

// Runs of the mode transfer table; the run length never reaches past the payload.
void handle_transfer_values(DeviceState& s, const Payload& p)
{
    // Byte 1 gives the run length, but only (size - 4) / 2 words follow the 4-byte header: a
    // 10-byte payload asking for 5 gets 3.
    const std::size_t run = std::min<std::size_t>(p.at(1), p.size() >= 4 ? (p.size() - 4) / 2 : 0);
    const int start = p.word(2);
    for (std::size_t k = 0; k < run; ++k) {
        const int slot = start + static_cast<int>(k);
        // Slots at or past kSlotCount are dropped.
        if (slot < kSlotCount)
            s.transfer.store_device_value(slot, p.word(4 + 2 * k));
    }
}

void handle_transfer_acks(DeviceState& s, const Payload& p)
{
    // No values are read from the payload here, so the run is limited only by the slot bound.
    const int run = p.at(1);
    const int start = p.word(2);
    for (int k = 0; k < run; ++k)
        if (start + k < kSlotCount)
            s.transfer[start + k].pending.store(0, kRelaxed);
}

}  // namespace

// Returns true for a recognised command, false for an unknown one or rejected mode info.
bool handle_answer(DeviceState& s, const FrameView& frame)
{
    const Payload p(frame.payload);
    switch (frame.command) {
    case cmd::kDeviceInfo: handle_identity(s, p); return true;
    case cmd::kRecall: s.markers.recall.store(cmd::kRecall, std::memory_order_release); return true;
    case cmd::kWrite: handle_acknowledgements(s, p); return true;
    case cmd::kModeInfo: return handle_mode_info(s, p);
    case cmd::kRead: handle_values(s, p); return true;
    case cmd::kStoreName: s.markers.name_stored.store(cmd::kStoreName, std::memory_order_release); return true;
    case cmd::kModesRecall: s.markers.modes_recall.store(cmd::kModesRecall, std::memory_order_release); return true;
    case cmd::kModesStore: s.markers.modes_store.store(cmd::kModesStore, std::memory_order_release); return true;
    case cmd::kWifiText: return true;  // the text goes to the WiFi reply parser, see FrameParser
    case cmd::kTransferRead: handle_transfer_values(s, p); return true;
    case cmd::kTransferWrite: handle_transfer_acks(s, p); return true;
    case cmd::kUpgradeEnd:
    case cmd::kUpgradeStart: s.upgrade_status.store(p.at(0), std::memory_order_release); return true;
    case cmd::kUpgradeChunk:
        // A chunk status packs three bytes: 01 02 03 gives 0x010203.
        s.upgrade_status.store(p.at(0) << 16 | p.at(1) << 8 | p.at(2), std::memory_order_release);
        return true;
    default: return false;
    }
}

// The scanner calls on_frame once for each frame it finds; hooks may be null, in which case
// nothing is signalled.
FrameParser::FrameParser(DeviceState& state, LinkSignals* hooks)
    : state_(state), signals_(hooks), scanner_([this](const FrameView& f) { on_frame(f); })
{
}

void FrameParser::on_frame(const FrameView& frame)
{
    // Reported for every frame, before any handling, including unknown commands.
    if (signals_)
        signals_->on_good_frame();
    if (frame.command == cmd::kWifiText && signals_) {
        const auto& p = frame.payload;
        // The last two payload bytes are left out; a payload shorter than two bytes gives an empty
        // span.
        signals_->on_wifi_reply(p.size() >= 2 ? p.first(p.size() - 2) : std::span<const std::uint8_t>{});
    }
    // on_answer follows only when handle_answer recognised the command.
    if (handle_answer(state_, frame) && signals_)
        signals_->on_answer();
}

}  // namespace qrt::link
