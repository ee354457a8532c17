// USB HID transport: envelope, reports, reassembly, connect loop and single-user lock.
#include "link/hid_transport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "text/window_rows.h"

namespace qrt::link {

namespace {

constexpr std::uint8_t kEnvelope0 = 0xAE;
constexpr std::uint8_t kEnvelope1 = 0x1E;
constexpr std::uint8_t kEnvelope4 = 0xC8;
constexpr std::size_t kEnvelopeSize = 5;
constexpr std::size_t kReportData = kHidReportSize - 1;

constexpr std::uint32_t kWriteTimeoutMs = 100;
constexpr std::uint32_t kReadTimeoutMs = 500;
constexpr std::uint32_t kProbeWaitMs = 500;
constexpr std::uint32_t kSearchPauseMs = 100;
constexpr std::uint32_t kBlockedPauseMs = 2000;

// A clock wait as a real timeout for the device, rounded up so it never becomes 0.
std::chrono::milliseconds real_ms(platform::Clock& clock, std::uint32_t ms)
{
    // The count is treated as microseconds and rounded up to whole milliseconds: a count of 1500
    // gives (1500 + 999) / 1000 = 2 ms. A count of 0 still gives 1 ms.
    const auto us = clock.real_duration(ms).count();
    return std::chrono::milliseconds(std::max<std::int64_t>(1, (us + 999) / 1000));
}

std::string default_lock_dir()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset or empty XDG_RUNTIME_DIR falls back to /tmp.
    return runtime && *runtime ? runtime : "/tmp";
}

bool is_header(std::span<const std::uint8_t> data)
{
    // Only bytes 0, 1 and 4 are fixed. Bytes 2 and 3 hold the announced length, so any length
    // passes.
    return data.size() >= kEnvelopeSize && data[0] == kEnvelope0 && data[1] == kEnvelope1 && data[4] == kEnvelope4;
}

}  // namespace

std::string hid_lock_name()
{
    char name[64];
    std::snprintf(name, sizeof name, "HID_VID_%0x_PID_%0x", unsigned{kHidVendorId}, unsigned{kHidProductId});
    return name;
}

std::vector<HidReport> hid_reports_for(std::span<const std::uint8_t> frame)
{
    // The envelope's length field is two bytes, so a longer frame yields no reports, and send()
    // then fails.
    if (frame.size() > 0xFFFF)
        return {};
    std::vector<std::uint8_t> message{kEnvelope0, kEnvelope1, static_cast<std::uint8_t>(frame.size() >> 8),
                                      static_cast<std::uint8_t>(frame.size() & 0xFF), kEnvelope4};
    message.insert(message.end(), frame.begin(), frame.end());
    std::vector<HidReport> reports;
    // Example with kReportData at 64: a 100-byte frame becomes a 105-byte message. That is two
    // reports, carrying 64 and 41 bytes, and the second is zero padded after its data.
    for (std::size_t at = 0; at < message.size(); at += kReportData) {
        HidReport report{};  // report ID 0, zero padding
        const std::size_t n = std::min(kReportData, message.size() - at);
        std::copy_n(message.begin() + static_cast<std::ptrdiff_t>(at), n, report.begin() + 1);
        reports.push_back(report);
    }
    return reports;
}

std::span<const std::uint8_t> HidAssembler::push(std::span<const std::uint8_t> report)
{
    if (report.empty())
        return {};
    // Byte 0 is the report ID and is skipped. At most kReportData bytes count as data, whatever
    // the read returned.
    const auto data = report.subspan(1, std::min(report.size() - 1, kReportData));
    if (is_header(data)) {
        total_ = std::size_t{data[2]} << 8 | data[3];
        std::fill(buffer_.begin(), buffer_.end(), 0);
        // Example: a header announcing 105 bytes in a 64-byte report copies 59 bytes, so fill_ is
        // 59. The next report appends 64, making fill_ 123, which is at least 105, so 105 bytes
        // are returned. The padding beyond total_ is ignored.
        const std::size_t n = std::min({data.size() - kEnvelopeSize, total_, kCapacity});
        std::copy_n(data.begin() + kEnvelopeSize, n, buffer_.begin());
        fill_ = n;
    } else {
        // A fill this high suggests a header was lost, so the stale bytes are written over from
        // the start.
        if (fill_ > kRestartFill)
            fill_ = 0;
        // Never past the buffer, whatever fill and the report's size are.
        const std::size_t n = std::min(data.size(), kCapacity - fill_);
        std::copy_n(data.begin(), n, buffer_.begin() + static_cast<std::ptrdiff_t>(fill_));
        fill_ += n;
    }
    // A header that announced length 0 completes nothing. Neither do appended reports after a
    // delivery, because total_ is 0 until the next header.
    if (total_ == 0 || fill_ < total_)
        return {};
    // total_ <= fill_ <= kCapacity here. Delivered once: stray reports that follow must
    // not hand the same message to the parser again.
    const std::size_t size = total_;
    total_ = 0;
    return {buffer_.data(), size};
}

HidTransport::HidTransport(std::unique_ptr<HidBackend> backend, std::string lock_dir)
    : backend_(std::move(backend)), lock_path_((lock_dir.empty() ? default_lock_dir() : lock_dir) + "/" + hid_lock_name())
{
}

HidTransport::~HidTransport()
{
    close();
    if (lock_fd_ >= 0)
        ::close(lock_fd_);  // releases the flock
}

bool HidTransport::connect(TransportContext& link)
{
    link_.store(&link);
    closed_.store(false);
    // Each round reports the disconnect, pauses, and clears the connected flag before it looks
    // again. The lock is taken first, so a blocked console never opens the device.
    while (link.running()) {
        link.report_disconnected();
        link.clock().sleep_ms(kSearchPauseMs);
        link.set_connected(false);
        if (!hold_guard(link))
            return false;
        if (search_and_probe(link))
            return true;
    }
    return false;
}

// Another console owns the device while it holds the lock; the user is told every 2 s.
bool HidTransport::hold_guard(TransportContext& link)
{
    while (link.running()) {
        // Once held, the lock stays held across reconnects, because close() leaves lock_fd_ open.
        if (lock_fd_ >= 0)
            return true;
        const int fd = ::open(lock_path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        // A non-blocking flock fails at once while another process holds the file. The user is
        // then told, and the loop retries after kBlockedPauseMs.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lock_fd_ = fd;
            return true;
        }
        if (fd >= 0)
            ::close(fd);
        link.host().message_box(hid_lock_name() + text::tr(text::link_messages::kChannelBlocked), "",
                                platform::Buttons::Ok);
        link.clock().sleep_ms(kBlockedPauseMs);
    }
    return false;
}

bool HidTransport::search_and_probe(TransportContext& link)
{
    while (link.running()) {
        if (open_device(link))
            return link.probe(kProbeWaitMs);
        link.clock().sleep_ms(kSearchPauseMs);
    }
    return false;
}

bool HidTransport::open_device(TransportContext& link)
{
    std::lock_guard lock(mutex_);
    // The flag is set by close() and cleared by connect(). It stops a device from being opened
    // after close().
    if (closed_.load())
        return false;
    // An open device whose reader still runs is reused. Otherwise the old handle is dropped before
    // enumerating again.
    if (handle_ && reader_running_.load())
        return true;
    drop_device_locked();  // its reader ended: the device may have gone, look again
    for (const auto& path : backend_->enumerate(kHidVendorId, kHidProductId)) {
        std::shared_ptr<HidHandle> handle = backend_->open(path);
        if (!handle)
            continue;
        handle_ = handle;
        path_ = path;
        reader_running_.store(true);
        // The reader gets its own copy of the handle, so the device stays open while it reads,
        // even after handle_ is reset. The first path that opens wins.
        reader_ = std::thread(&HidTransport::reader_main, this, std::move(handle), &link);
        return true;
    }
    return false;
}

void HidTransport::drop_device_locked()
{
    // Cancelling first lets a blocked read return a failure, so the join that follows can finish.
    if (handle_)
        handle_->cancel();
    if (reader_.joinable())
        reader_.join();  // the reader never takes mutex_
    handle_.reset();
    path_.clear();
}

void HidTransport::reader_main(std::shared_ptr<HidHandle> handle, TransportContext* link)
{
    HidAssembler assembler;
    HidReport report{};
    while (link->running()) {
        // A quiet device is not a lost one: the link's silence rule decides that, and a
        // worker pausing a second (upgrade hand-over, a message on screen) must not drop
        // the connection. Only a failed or cancelled read ends the reader.
        const int n = handle->read(report, real_ms(link->clock(), kReadTimeoutMs));
        if (n == 0)
            continue;
        if (n < 0)
            break;
        // The count is clamped to the buffer. The returned span points into the assembler, so it
        // is fed before the next push.
        const auto used = std::min<std::size_t>(static_cast<std::size_t>(n), report.size());
        const auto message = assembler.push(std::span<const std::uint8_t>(report.data(), used));
        if (!message.empty())
            link->feed(message.data(), message.size());
    }
    // Clearing reader_running_ makes alive() false, and the next open_device() drops this device
    // and searches again.
    link->set_connected(false);
    reader_running_.store(false);
}

std::shared_ptr<HidHandle> HidTransport::current_handle()
{
    std::lock_guard lock(mutex_);
    return handle_;
}

bool HidTransport::send(std::span<const std::uint8_t> frame)
{
    TransportContext* link = link_.load();
    const auto handle = current_handle();
    bool ok = handle != nullptr;
    const auto reports = hid_reports_for(frame);
    ok = ok && !reports.empty();
    // Before any connect() the link is null, and the timeout is used unscaled.
    const auto timeout = link ? real_ms(link->clock(), kWriteTimeoutMs) : std::chrono::milliseconds(kWriteTimeoutMs);
    // Reports go out in order, and the first failed write stops the rest.
    for (std::size_t i = 0; ok && i < reports.size(); ++i)
        ok = handle->write(reports[i], timeout);
    if (link)
        link->set_connected(ok);
    return ok;
}

void HidTransport::close()
{
    // The flag is set before the mutex is taken. A connect() inside open_device() then finishes
    // first, and its device is dropped here.
    closed_.store(true);
    std::lock_guard lock(mutex_);
    drop_device_locked();
}

std::string HidTransport::describe() const
{
    std::lock_guard lock(mutex_);
    // Before any device opens, and after close(), the lock name stands in for the path.
    return path_.empty() ? hid_lock_name() : path_;
}

}  // namespace qrt::link
