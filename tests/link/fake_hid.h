// A fake USB HID device for the HID transport: the device is two callbacks (take an
// output report, produce an input report), so a scripted queue or a simulated amplifier
// can stand behind it.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/hid_backend.h"

namespace qrt::fakes {

struct FakeHidDevice {
    // Takes one output report (report ID first); false makes the write fail.
    std::function<bool(std::span<const std::uint8_t, link::kHidReportSize>)> write_report;
    // Waits up to timeout for an input report: bytes stored (report ID included),
    // 0 on timeout, -1 on error.
    std::function<int(link::HidReport&, std::chrono::milliseconds)> read_report;
};

class FakeHidHandle final : public link::HidHandle {
public:
    explicit FakeHidHandle(std::shared_ptr<FakeHidDevice> device) : device_(std::move(device)) {}

    bool write(std::span<const std::uint8_t, link::kHidReportSize> report, std::chrono::milliseconds) override
    {
        return !cancelled_.load() && device_->write_report(report);
    }
    int read(std::span<std::uint8_t, link::kHidReportSize> buffer, std::chrono::milliseconds timeout) override
    {
        // Short slices so that cancel() is prompt, as with the real backend.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (cancelled_.load())
                return -1;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            link::HidReport report{};
            const int n = device_->read_report(report, std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(5)));
            if (n != 0 || left.count() <= 0) {
                std::copy(report.begin(), report.end(), buffer.begin());
                return cancelled_.load() ? -1 : n;
            }
        }
    }
    void cancel() override { cancelled_.store(true); }

private:
    std::shared_ptr<FakeHidDevice> device_;
    std::atomic<bool> cancelled_{false};
};

class FakeHidBackend final : public link::HidBackend {
public:
    explicit FakeHidBackend(std::shared_ptr<FakeHidDevice> device) : device_(std::move(device)) {}

    std::vector<std::string> enumerate(std::uint16_t vendor_id, std::uint16_t product_id) override
    {
        if (!present.load() || vendor_id != 0x4084 || product_id != 0x4357)
            return {};
        return {"fake-hid-0"};
    }
    std::unique_ptr<link::HidHandle> open(const std::string& path) override
    {
        if (path != "fake-hid-0")
            return nullptr;
        opens.fetch_add(1);
        return std::make_unique<FakeHidHandle>(device_);
    }

    std::atomic<bool> present{true};
    std::atomic<int> opens{0};

private:
    std::shared_ptr<FakeHidDevice> device_;
};

// A queue of input reports with a blocking, timed pop: what a scripted device sends.
class ReportQueue {
public:
    void push(const link::HidReport& report, int size = static_cast<int>(link::kHidReportSize))
    {
        {
            std::lock_guard lock(mutex_);
            items_.push_back({report, size});
        }
        cv_.notify_all();
    }
    // Makes every later pop report an error, like an unplugged device.
    void fail()
    {
        {
            std::lock_guard lock(mutex_);
            failed_ = true;
        }
        cv_.notify_all();
    }
    // Plugged in again.
    void recover()
    {
        std::lock_guard lock(mutex_);
        failed_ = false;
    }
    int pop(link::HidReport& report, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        if (!cv_.wait_for(lock, timeout, [this] { return failed_ || !items_.empty(); }))
            return 0;
        if (failed_)
            return -1;
        report = items_.front().first;
        const int size = items_.front().second;
        items_.pop_front();
        return size;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::pair<link::HidReport, int>> items_;
    bool failed_ = false;
};

}  // namespace qrt::fakes
