// The HID backend on hidapi (hidraw): hidapi's report-ID convention and its lack of
// cancellable I/O stay inside this file.
#include <hidapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "link/hid_backend.h"

namespace qrt::link {

namespace {

// hidapi cannot cancel a blocking read, so reads wait in short slices and look at the
// cancel flag between them.
constexpr int kReadSliceMs = 20;

bool hidapi_ready()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = hid_init() == 0; });
    return ok;
}

// The device is opened twice, once per direction, so a blocked read never holds up a
// write on the other thread.
class HidapiHandle final : public HidHandle {
public:
    HidapiHandle(hid_device* reader, hid_device* writer) : reader_(reader), writer_(writer) {}
    ~HidapiHandle() override
    {
        hid_close(reader_);
        hid_close(writer_);
    }
    HidapiHandle(const HidapiHandle&) = delete;
    HidapiHandle& operator=(const HidapiHandle&) = delete;

    bool write(std::span<const std::uint8_t, kHidReportSize> report, std::chrono::milliseconds timeout) override;
    int read(std::span<std::uint8_t, kHidReportSize> buffer, std::chrono::milliseconds timeout) override;
    void cancel() override { cancelled_.store(true); }

private:
    hid_device* reader_;
    hid_device* writer_;
    std::atomic<bool> cancelled_{false};
};

bool HidapiHandle::write(std::span<const std::uint8_t, kHidReportSize> report, std::chrono::milliseconds timeout)
{
    if (cancelled_.load())
        return false;
    // hid_write blocks until the kernel has sent the report (the kernel bounds that
    // itself); a write that took longer than allowed counts as timed out.
    const auto start = std::chrono::steady_clock::now();
    const int n = hid_write(writer_, report.data(), report.size());
    const auto took = std::chrono::steady_clock::now() - start;
    return n == static_cast<int>(report.size()) && took <= timeout && !cancelled_.load();
}

int HidapiHandle::read(std::span<std::uint8_t, kHidReportSize> buffer, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (cancelled_.load())
            return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int slice = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, kReadSliceMs));
        // The amplifier has no numbered reports: hidapi returns the data without the
        // report ID, so it goes after byte 0.
        const int n = hid_read_timeout(reader_, buffer.data() + 1, buffer.size() - 1, slice);
        if (n < 0)
            return -1;
        if (n > 0) {
            buffer[0] = 0;
            return n + 1;
        }
        if (left.count() <= 0)
            return 0;
    }
}

class HidapiBackend final : public HidBackend {
public:
    std::vector<std::string> enumerate(std::uint16_t vendor_id, std::uint16_t product_id) override;
    std::unique_ptr<HidHandle> open(const std::string& path) override;
};

std::vector<std::string> HidapiBackend::enumerate(std::uint16_t vendor_id, std::uint16_t product_id)
{
    std::vector<std::string> paths;
    if (!hidapi_ready())
        return paths;
    hid_device_info* list = hid_enumerate(vendor_id, product_id);
    for (const hid_device_info* d = list; d; d = d->next)
        if (d->path && d->vendor_id == vendor_id && d->product_id == product_id)
            paths.emplace_back(d->path);
    hid_free_enumeration(list);
    return paths;
}

std::unique_ptr<HidHandle> HidapiBackend::open(const std::string& path)
{
    if (!hidapi_ready())
        return nullptr;
    hid_device* reader = hid_open_path(path.c_str());
    if (!reader)
        return nullptr;
    hid_device* writer = hid_open_path(path.c_str());
    if (!writer) {
        hid_close(reader);
        return nullptr;
    }
    return std::make_unique<HidapiHandle>(reader, writer);
}

}  // namespace

std::unique_ptr<HidBackend> make_hidapi_backend() { return std::make_unique<HidapiBackend>(); }

}  // namespace qrt::link
