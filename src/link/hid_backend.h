// The USB HID device as the HID transport sees it: find, open, and move 65-byte reports,
// so that tests and the simulator can stand in for the hidapi backend.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qrt::link {

// One report as it crosses the interface: byte 0 is the report ID (always 0 for the
// amplifier), bytes 1..64 the report's data.
inline constexpr std::size_t kHidReportSize = 65;
using HidReport = std::array<std::uint8_t, kHidReportSize>;

// An opened device. Reads and writes may run on different threads at the same time;
// cancel() may be called from any thread.
class HidHandle {
public:
    virtual ~HidHandle() = default;
    // Writes one output report (report ID first). Returns true only when the whole report
    // was written within timeout; false on error, timeout or after cancel().
    virtual bool write(std::span<const std::uint8_t, kHidReportSize> report, std::chrono::milliseconds timeout) = 0;
    // Waits up to timeout for one input report and stores it in buffer with its report ID
    // at byte 0. Returns the bytes stored (report ID included, at most 65), 0 when no
    // report arrived in time, -1 on an error or once cancel() was called.
    virtual int read(std::span<std::uint8_t, kHidReportSize> buffer, std::chrono::milliseconds timeout) = 0;
    // Makes pending and later reads and writes fail promptly. Irreversible.
    virtual void cancel() = 0;
};

class HidBackend {
public:
    virtual ~HidBackend() = default;
    // Paths of the present devices with this vendor and product ID, in the system's order;
    // empty when there are none or enumeration failed.
    virtual std::vector<std::string> enumerate(std::uint16_t vendor_id, std::uint16_t product_id) = 0;
    // Opens the device at path for reading and writing; nullptr when it cannot be opened.
    // The caller owns the handle; destroying it closes the device.
    virtual std::unique_ptr<HidHandle> open(const std::string& path) = 0;
};

// The real devices, through hidapi's hidraw backend.
std::unique_ptr<HidBackend> make_hidapi_backend();

}  // namespace qrt::link
