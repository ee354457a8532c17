// The USB HID transport: frames wrapped in the amplifier's 5-byte envelope and cut into
// 65-byte reports, a reader thread that reassembles the device's messages, and the
// single-user lock that keeps a second console off the device.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "link/hid_backend.h"
#include "link/transport.h"

namespace qrt::link {

inline constexpr std::uint16_t kHidVendorId = 0x4084;
inline constexpr std::uint16_t kHidProductId = 0x4357;

// "HID_VID_4084_PID_4357": the name of the single-user lock, formed from the IDs.
std::string hid_lock_name();

// The output reports that carry one frame: envelope AE 1E lenHi lenLo C8, then the frame,
// cut into 64-byte chunks, each behind report ID 0 and zero padded. Empty when the frame
// is longer than the envelope's 16-bit length can say.
std::vector<HidReport> hid_reports_for(std::span<const std::uint8_t> frame);

// Reassembles enveloped messages from input reports. A header report starts a message
// of the length it announces; further reports append. Bounded to 1024 bytes whatever
// the reports claim.
class HidAssembler {
public:
    static constexpr std::size_t kCapacity = 1024;
    // Past this fill a report without a header starts over at 0 (a lost header).
    static constexpr std::size_t kRestartFill = 959;

    // Takes one report as read (report ID at byte 0, at most 65 bytes used). Returns the
    // message it completed, or an empty span; the span is valid until the next push.
    // A message is returned once; reports after it append until the next header.
    std::span<const std::uint8_t> push(std::span<const std::uint8_t> report);
    // Bytes of the current message gathered so far (at most kCapacity).
    std::size_t fill() const { return fill_; }

private:
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(kCapacity);
    std::size_t fill_ = 0;
    std::size_t total_ = 0;
};

class HidTransport final : public Transport {
public:
    // Takes ownership of backend. lock_dir: folder of the single-user lock file; empty means $XDG_RUNTIME_DIR, or /tmp
    // when that is not set.
    explicit HidTransport(std::unique_ptr<HidBackend> backend, std::string lock_dir = {});
    // Closes the device and releases the single-user lock.
    ~HidTransport() override;
    HidTransport(const HidTransport&) = delete;
    HidTransport& operator=(const HidTransport&) = delete;

    // TransportKind::Hid.
    TransportKind kind() const override { return TransportKind::Hid; }
    // Blocks until the device answered a probe (true) or link.running() turned false
    // (false). Takes the single-user lock first (reporting " Channel is Blocked!" every
    // 2000 ms while another process holds it), then looks for the device every 100 ms.
    // link must stay valid until close() or destruction.
    bool connect(TransportContext& link) override;
    // Writes the frame as reports, each within 100 ms; sets the link's connected flag to
    // the outcome. False when no device is open, a report failed or the frame is too long.
    bool send(std::span<const std::uint8_t> frame) override;
    // True while the reader thread runs (it ends after 500 ms without an input report).
    bool alive() const override { return reader_running_.load(); }
    // Cancels I/O, joins the reader and closes the device. Keeps the single-user lock.
    // Safe from any thread, also while connect() or send() run.
    void close() override;
    // The device path, or the lock name when no device is open.
    std::string describe() const override;

    // Path of the single-user lock file ("<lock_dir>/HID_VID_4084_PID_4357").
    const std::string& lock_path() const { return lock_path_; }

private:
    bool hold_guard(TransportContext& link);
    bool search_and_probe(TransportContext& link);
    bool open_device(TransportContext& link);
    void drop_device_locked();
    void reader_main(std::shared_ptr<HidHandle> handle, TransportContext* link);
    std::shared_ptr<HidHandle> current_handle();

    std::unique_ptr<HidBackend> backend_;
    std::string lock_path_;
    int lock_fd_ = -1;  // touched by connect() and the destructor only

    mutable std::mutex mutex_;  // guards handle_, reader_, path_
    std::shared_ptr<HidHandle> handle_;
    std::thread reader_;
    std::string path_;
    std::atomic<bool> closed_{false};
    std::atomic<bool> reader_running_{false};
    std::atomic<TransportContext*> link_{nullptr};
};

}  // namespace qrt::link
