// Envelope reassembly and report cutting of the simulated USB HID device.
#include "sim/hid_report_peer.h"

#include <algorithm>

namespace qrt::sim {

namespace {
constexpr std::uint8_t kEnvelopeA = 0xAE;
constexpr std::uint8_t kEnvelopeB = 0x1E;
constexpr std::uint8_t kEnvelopeE = 0xC8;

// A report starts a message only if it has at least 5 bytes and the three fixed envelope bytes sit
// at positions 0, 1 and 4. Positions 2 and 3 carry the length.
bool starts_message(std::span<const std::uint8_t> data)
{
    return data.size() >= kEnvelopeSize && data[0] == kEnvelopeA && data[1] == kEnvelopeB && data[4] == kEnvelopeE;
}
}  // namespace

std::vector<Report> wrap_in_reports(std::span<const std::uint8_t> frame)
{
    // The length is stored big-endian; for example, a 300-byte frame gives 0x01 0x2C.
    std::vector<std::uint8_t> message{kEnvelopeA, kEnvelopeB, static_cast<std::uint8_t>(frame.size() >> 8),
                                      static_cast<std::uint8_t>(frame.size() & 0xFF), kEnvelopeE};
    message.insert(message.end(), frame.begin(), frame.end());
    std::vector<Report> reports;
    // The message is cut into 64-byte pieces, each copied after the report-ID byte. A 100-byte
    // frame makes a 105-byte message: two reports, the second with 41 data bytes and 23 zero
    // bytes.
    for (std::size_t at = 0; at < message.size(); at += kReportData) {
        Report r{};  // report ID 0, the rest zero-padded
        const std::size_t n = std::min(kReportData, message.size() - at);
        std::copy_n(message.begin() + static_cast<std::ptrdiff_t>(at), n, r.begin() + 1);
        reports.push_back(r);
    }
    return reports;
}

HidReportPeer::HidReportPeer(SimulatedAmplifier& amplifier) : amplifier_(amplifier)
{
    // The sink captures this, so the destructor clears it before the amplifier could call into a
    // destroyed peer.
    amplifier_.set_sink([this](std::vector<std::uint8_t> frame) { queue_answer(frame); });
}

HidReportPeer::~HidReportPeer() { amplifier_.set_sink(nullptr); }

void HidReportPeer::write_report(std::span<const std::uint8_t> report65)
{
    if (report65.size() < 2)
        return;
    // Drops the report-ID byte and keeps at most 64 data bytes; bytes beyond 65 are ignored.
    const auto data = report65.subspan(1, std::min(kReportData, report65.size() - 1));
    std::vector<std::uint8_t> complete;
    {
        std::lock_guard lock(in_mutex_);
        if (starts_message(data)) {
            const std::size_t total = static_cast<std::size_t>(data[2]) << 8 | data[3];
            message_.clear();
            // An expected_ of 0 means no message is under way, so the following continuation
            // reports fall into the ignoring branch below. A new envelope always discards any
            // partial message.
            expected_ = total <= kMaxMessage ? total : 0;  // an absurd length starts nothing
            const auto body = data.subspan(kEnvelopeSize);
            // A first report holds at most 59 body bytes; anything past the announced length is
            // padding and is cut.
            message_.assign(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(std::min(body.size(), expected_)));
        } else if (message_.size() < expected_) {
            // Example with 300 announced bytes: 59 come in the first report, then 64, 64, 64, and
            // the fifth report contributes only 49.
            const std::size_t n = std::min(data.size(), expected_ - message_.size());  // the rest is padding
            message_.insert(message_.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        } else {
            return;  // a continuation without a message under way
        }
        if (expected_ == 0 || message_.size() < expected_)
            return;
        // Swapping empties message_ for the next message and lets amplifier_.receive run after
        // in_mutex_ is released.
        complete.swap(message_);
        expected_ = 0;
    }
    amplifier_.receive(complete.data(), complete.size());
}

void HidReportPeer::queue_answer(std::span<const std::uint8_t> frame)
{
    // The reports are built before locking, so out_mutex_ is held only for the queue update.
    auto reports = wrap_in_reports(frame);
    {
        std::lock_guard lock(out_mutex_);
        for (auto& r : reports)
            reports_.push_back(r);
        while (reports_.size() > kMaxQueuedReports)  // a host that never reads loses the oldest
            reports_.pop_front();
    }
    // Notified after the lock is released, which wakes every reader waiting in read_report.
    out_cv_.notify_all();
}

bool HidReportPeer::read_report(std::array<std::uint8_t, 65>& out, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(out_mutex_);
    // The predicate makes spurious wake-ups harmless. The call returns false only when the timeout
    // ends with the queue still empty.
    if (!out_cv_.wait_for(lock, timeout, [this] { return !reports_.empty(); }))
        return false;
    out = reports_.front();
    reports_.pop_front();
    return true;
}

std::size_t HidReportPeer::queued_reports() const
{
    std::lock_guard lock(out_mutex_);
    return reports_.size();
}

}  // namespace qrt::sim
