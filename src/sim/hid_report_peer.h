// The amplifier's end of the USB HID report stream: 65-byte output reports in, 65-byte
// input reports out, each message wrapped in the 5-byte envelope AE 1E lenHi lenLo C8.
// A fake HID backend puts this behind the PC's HID transport.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

#include "sim/simulated_amplifier.h"

namespace qrt::sim {

inline constexpr std::size_t kReportSize = 65;  // report ID 0, then 64 data bytes
inline constexpr std::size_t kReportData = 64;
inline constexpr std::size_t kEnvelopeSize = 5;
inline constexpr std::size_t kMaxMessage = 1024;  // longer announced messages are refused
inline constexpr std::size_t kMaxQueuedReports = 4096;

using Report = std::array<std::uint8_t, kReportSize>;

// The envelope plus frame, cut into input reports (report ID 0 first in each).
std::vector<Report> wrap_in_reports(std::span<const std::uint8_t> frame);

class HidReportPeer {
public:
    // Becomes the amplifier's sink until destroyed.
    explicit HidReportPeer(SimulatedAmplifier& amplifier);
    ~HidReportPeer();
    HidReportPeer(const HidReportPeer&) = delete;
    HidReportPeer& operator=(const HidReportPeer&) = delete;

    // One output report from the PC (report ID byte first; shorter reports are taken
    // as far as they go). A completed message goes to the amplifier.
    void write_report(std::span<const std::uint8_t> report65);
    // The next input report; false when none came within the timeout.
    bool read_report(std::array<std::uint8_t, 65>& out, std::chrono::milliseconds timeout);
    std::size_t queued_reports() const;
    // Answers written into this peer (as a sink of a fan-out, for instance).
    void queue_answer(std::span<const std::uint8_t> frame);

private:
    SimulatedAmplifier& amplifier_;

    std::mutex in_mutex_;   // reassembly of output reports
    std::vector<std::uint8_t> message_;
    std::size_t expected_ = 0;

    mutable std::mutex out_mutex_;
    std::condition_variable out_cv_;
    std::deque<Report> reports_;
};

}  // namespace qrt::sim
