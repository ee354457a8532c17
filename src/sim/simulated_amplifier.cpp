// The simulated amplifier's public face: receiving, fault switches and state access.
#include "sim/simulated_amplifier.h"

#include <cstring>

namespace qrt::sim {

// scanner_ calls on_frame once for each complete frame in the bytes given to feed, on the calling
// thread and inside receive.
SimulatedAmplifier::SimulatedAmplifier(std::uint32_t seed, platform::Clock& clock)
    : scanner_([this](const link::FrameView& f) { on_frame(f); }, /*long_chunks=*/true),
      pipe_(clock, seed)
{
}

SimulatedAmplifier::~SimulatedAmplifier() = default;

// Moved into pipe_, which does the calling.
void SimulatedAmplifier::set_sink(Sink sink) { pipe_.set_sink(std::move(sink)); }

// Null or empty input is ignored. receive_mutex_ keeps whole calls apart, so all answers of one
// call are pushed before those of the next. Each on_frame takes mutex_ only for its own frame and
// appends to out_. The swap empties out_ for the next call.
void SimulatedAmplifier::receive(const std::uint8_t* bytes, std::size_t n)
{
    if (bytes == nullptr || n == 0)
        return;
    std::lock_guard lock(receive_mutex_);
    scanner_.feed(bytes, n);
    // Answers leave only after the state lock is released, so a sink may read state.
    std::vector<Frame> out;
    out.swap(out_);
    // The sink may run inside push while receive_mutex_ is still held, which is why it must not
    // call receive().
    for (auto& frame : out)
        pipe_.push(std::move(frame));
}

void SimulatedAmplifier::on_frame(const link::FrameView& frame)
{
    std::lock_guard lock(mutex_);
    // Counted before dispatch, so frames_received also counts commands that get no answer.
    ++received_[frame.command];
    const auto p = frame.payload;
    switch (frame.command) {
    case link::cmd::kDeviceInfo: on_device_info(); break;
    case link::cmd::kRecall: on_recall(p); break;
    case link::cmd::kWrite: on_write(p); break;
    case link::cmd::kModeInfo: on_mode_info(p); break;
    case link::cmd::kRead: on_read(p); break;
    case link::cmd::kStoreName: on_store_name(frame.command, p); break;
    // Answered with a fixed one-byte payload of 1; no state is read or changed.
    case link::cmd::kModesRecall: answer(frame.command, std::array<std::uint8_t, 1>{1}); break;
    case link::cmd::kModesStore: on_modes_store(); break;
    case link::cmd::kWifiText: on_wifi(p); break;
    case link::cmd::kTransferRead: on_transfer_read(p); break;
    case link::cmd::kTransferWrite: on_transfer_write(p); break;
    // Shares on_store_name, which is told which command to answer with.
    case link::cmd::kTransferName: on_store_name(frame.command, p); break;
    case link::cmd::kSendAll: on_send_all(); break;
    case link::cmd::kUpgradeEnd: on_upgrade_end(p); break;
    case link::cmd::kUpgradeStart: on_upgrade_start(p); break;
    case link::cmd::kUpgradeChunk: on_upgrade_chunk(p); break;
    default: break;  // an unknown command gets no answer, as from the real device
    }
}

// Only queues the frame; receive hands it to pipe_ after mutex_ is released.
void SimulatedAmplifier::answer(std::uint8_t command, std::span<const std::uint8_t> payload)
{
    out_.push_back(link::build_frame(command, payload));
}

// Records the text only up to its first zero byte; with no zero, find gives npos and substr keeps
// it all. wifi_ still gets the whole text.
std::optional<std::string> SimulatedAmplifier::wifi_reply(std::string_view text, std::optional<std::uint32_t> own_ip)
{
    std::lock_guard lock(mutex_);
    last_wifi_text_.assign(text.substr(0, text.find('\0')));
    return wifi_.reply(text, own_ip);
}

void SimulatedAmplifier::set_no_ack(bool on)
{
    std::lock_guard lock(mutex_);
    no_ack_ = on;
}

void SimulatedAmplifier::protect_active_mode()
{
    std::lock_guard lock(mutex_);
    // Sets the bit numbered by the active mode; mode 3 sets 1u << 3 = 8. Bits already set stay
    // set.
    model_.protected_mask |= 1u << model_.active_mode();
}

void SimulatedAmplifier::set_protected_mask(std::uint32_t mask)
{
    std::lock_guard lock(mutex_);
    model_.protected_mask = mask;
}

void SimulatedAmplifier::fail_next_chunk_address()
{
    std::lock_guard lock(mutex_);
    wrong_chunk_address_ = true;
}

std::uint16_t SimulatedAmplifier::slot(int s) const
{
    std::lock_guard lock(mutex_);
    // A slot number that is_slot rejects reads as 0, and set_slot ignores it.
    return is_slot(s) ? model_.live(s) : 0;
}

void SimulatedAmplifier::set_slot(int s, std::uint16_t value)
{
    std::lock_guard lock(mutex_);
    if (is_slot(s))
        model_.write_live(s, value);
}

SlotValues SimulatedAmplifier::slot_values() const
{
    std::lock_guard lock(mutex_);
    return model_.live_slots();
}

SlotValues SimulatedAmplifier::mode_values(int mode) const
{
    std::lock_guard lock(mutex_);
    // An invalid mode gives default-constructed values and name instead of failing.
    return is_mode(mode) ? model_.mode(mode).values : SlotValues{};
}

ModeName SimulatedAmplifier::mode_name_bytes(int mode) const
{
    std::lock_guard lock(mutex_);
    return is_mode(mode) ? model_.mode(mode).name : ModeName{};
}

// Takes no lock itself; mode_name_bytes copies the name under the lock. strnlen stops at the first
// zero or at the array's end, so a name that fills every byte needs no terminator.
std::string SimulatedAmplifier::mode_name(int mode) const
{
    const ModeName bytes = mode_name_bytes(mode);
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    return std::string(begin, strnlen(begin, bytes.size()));
}

int SimulatedAmplifier::active_mode() const
{
    std::lock_guard lock(mutex_);
    return model_.active_mode();
}

std::uint16_t SimulatedAmplifier::device_type() const
{
    std::lock_guard lock(mutex_);
    return model_.device_type;
}

std::uint32_t SimulatedAmplifier::protected_mask() const
{
    std::lock_guard lock(mutex_);
    return model_.protected_mask;
}

std::uint64_t SimulatedAmplifier::frames_received(std::uint8_t command) const
{
    std::lock_guard lock(mutex_);
    return received_[command];
}

std::string SimulatedAmplifier::last_wifi_text() const
{
    std::lock_guard lock(mutex_);
    return last_wifi_text_;
}

WifiSettings SimulatedAmplifier::wifi_settings() const
{
    std::lock_guard lock(mutex_);
    return wifi_.settings();
}

void SimulatedAmplifier::set_wifi_address(std::uint32_t ip)
{
    std::lock_guard lock(mutex_);
    wifi_.settings().ip = ip;
}

std::vector<std::uint8_t> SimulatedAmplifier::firmware_image(int kind) const
{
    std::lock_guard lock(mutex_);
    const auto it = images_.find(kind);
    // A kind with no image gives an empty vector; otherwise a copy made under the lock.
    return it == images_.end() ? std::vector<std::uint8_t>{} : it->second;
}

FirmwareState SimulatedAmplifier::firmware() const
{
    std::lock_guard lock(mutex_);
    return firmware_;
}

}  // namespace qrt::sim
