// Test doubles for code that reports to the user or drives a transport: a host that
// records every call (answering message boxes from a script) and a minimal link that
// probes through a transport and collects the frames it receives. Both are thread-safe.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "link/frame.h"
#include "link/frame_scanner.h"
#include "link/transport.h"
#include "platform/clock.h"
#include "platform/host.h"

namespace qrt::fakes {

// A Host fake that appends every call to a log under one mutex and then wakes wait_until, so a
// test thread can wait for calls made on the link's threads.
class RecordingHost : public platform::Host {
public:
    struct Message {
        unsigned message;
        std::intptr_t wparam, lparam;
        // Defaulted equality lets tests look up an expected message with std::find.
        bool operator==(const Message&) const = default;
    };
    struct Box {
        std::string text, caption;
        platform::Buttons buttons;
    };
    struct Progress {
        std::string call;  // "show", "set", "title" or "hide"
        std::string title;
        // Holds the total for "show", the new value for "set", and 0 for "title" and "hide".
        double value;
    };

    void post(unsigned message, std::intptr_t wparam, std::intptr_t lparam) override
    {
        record([&] { posts_.push_back({message, wparam, lparam}); });
    }
    void send(unsigned message, std::intptr_t wparam, std::intptr_t lparam) override
    {
        // The hook is copied under the lock and called without it, so a hook that calls back into
        // this host does not block on mutex_. The send itself is logged only after the hook
        // returns.
        std::function<void(const Message&)> hook;
        {
            std::lock_guard lock(mutex_);
            hook = on_send_;
        }
        if (hook)
            hook({message, wparam, lparam});  // runs before send returns, as a GUI would
        record([&] { sends_.push_back({message, wparam, lparam}); });
    }
    platform::Answer message_box(const std::string& text, const std::string& caption, platform::Buttons buttons) override
    {
        // Ok is the answer when no answers were scripted or the scripted ones have run out.
        platform::Answer answer = platform::Answer::Ok;
        record([&] {
            boxes_.push_back({text, caption, buttons});
            if (!answers_.empty()) {
                answer = answers_.front();
                answers_.pop_front();
            }
        });
        return answer;
    }
    void progress_show(const std::string& title, double total) override
    {
        // visible_ changes in the same locked step as the log entry, so progress_visible never
        // disagrees with the log.
        record([&] { visible_ = true; progress_.push_back({"show", title, total}); });
    }
    void progress_set(double value) override { record([&] { progress_.push_back({"set", "", value}); }); }
    void progress_title(const std::string& title) override { record([&] { progress_.push_back({"title", title, 0}); }); }
    void progress_hide() override { record([&] { visible_ = false; progress_.push_back({"hide", "", 0}); }); }
    bool progress_visible() const override
    {
        std::lock_guard lock(mutex_);
        return visible_;
    }

    // The next message boxes answer these, in order; then Ok.
    void script_answers(std::initializer_list<platform::Answer> answers)
    {
        // Answers are appended, so several calls queue up and are used first in, first out.
        std::lock_guard lock(mutex_);
        answers_.insert(answers_.end(), answers);
    }
    // Called inside every send(), before it returns (e.g. to pick from a chooser).
    void on_send(std::function<void(const Message&)> hook)
    {
        std::lock_guard lock(mutex_);
        on_send_ = std::move(hook);
    }

    // Each getter returns a copy taken under the lock: a snapshot the caller can read while other
    // threads keep logging.
    std::vector<Message> posts() const { return copy(posts_); }
    std::vector<Message> sends() const { return copy(sends_); }
    std::vector<Box> boxes() const { return copy(boxes_); }
    std::vector<Progress> progress() const { return copy(progress_); }

    // Waits (real time) until pred, checked after every recorded call, holds.
    bool wait_until(const std::function<bool(const RecordingHost&)>& pred, std::chrono::milliseconds timeout) const
    {
        // The predicate runs with the lock released because it usually calls getters such as
        // boxes(), which take mutex_ themselves.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::unique_lock lock(mutex_);
        while (true) {
            lock.unlock();
            const bool ok = pred(*this);
            lock.lock();
            if (ok)
                return true;
            // After the deadline the predicate gets one last check, so a call logged just before
            // the timeout still counts.
            if (cv_.wait_until(lock, deadline) == std::cv_status::timeout) {
                lock.unlock();
                return pred(*this);
            }
        }
    }

private:
    // Runs f under the lock, then notifies after releasing it, so woken waiters can take the lock
    // at once.
    template <class F>
    void record(F&& f)
    {
        {
            std::lock_guard lock(mutex_);
            f();
        }
        cv_.notify_all();
    }
    template <class T>
    std::vector<T> copy(const std::vector<T>& v) const
    {
        std::lock_guard lock(mutex_);
        return v;
    }

    // Mutable so that the const getters and wait_until can lock and wait.
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::vector<Message> posts_, sends_;
    std::vector<Box> boxes_;
    std::vector<Progress> progress_;
    std::deque<platform::Answer> answers_;
    std::function<void(const Message&)> on_send_;
    bool visible_ = false;
};

// The link as a transport sees it, reduced to what transport tests need: the run and
// connected flags, a probe that sends "read slot 0" through the transport and waits for
// the answer, and a record of every frame fed back.
class FakeLink : public link::TransportContext {
public:
    // Keeps a reference to the clock, which must outlive this link.
    explicit FakeLink(platform::Clock& clock) : clock_(clock) {}

    // Stored atomically because probe reads it on whichever thread calls connect.
    void attach(link::Transport& transport) { transport_.store(&transport); }
    void stop() { run_.store(false); }

    bool running() const override { return run_.load(); }
    void set_connected(bool connected) override { connected_.store(connected); }
    bool connected() const override { return connected_.load(); }
    // Every disconnect is counted, but the host is sent kMsgLink with 4 and 1 only while the link
    // runs.
    void report_disconnected() override
    {
        disconnects_.fetch_add(1);
        if (running())
            host_.send(platform::kMsgLink, 4, 1);
    }
    // Clears the slot 0 mark, sends a read of slot 0, and waits up to wait_ms (turned into real
    // time by the clock) for the answer or for wake_waiter. With no transport, a failed send or a
    // transport that is not alive, it returns the current mark at once without waiting.
    bool probe(std::uint32_t wait_ms) override
    {
        link::Transport* transport = transport_.load();
        std::unique_lock lock(mutex_);
        slot0_ = false;
        lock.unlock();
        probes_.fetch_add(1);
        const std::uint8_t read_slot0[] = {0, 0};
        const auto frame = link::build_frame(link::cmd::kRead, read_slot0);
        if (!transport || !transport->send(frame) || !transport->alive())
            return slot0_received();
        lock.lock();
        cv_.wait_for(lock, clock_.real_duration(wait_ms), [this] { return slot0_ || woken_; });
        // Resetting woken_ means a wake is used up by one probe, so the next probe waits again.
        woken_ = false;
        return slot0_;
    }
    // The scanner calls on_frame for each complete frame, even when a frame arrives split over
    // several feeds.
    void feed(const std::uint8_t* bytes, std::size_t count) override { scanner_.feed(bytes, count); }
    void wifi_reply(std::span<const std::uint8_t> text) override
    {
        std::lock_guard lock(mutex_);
        wifi_replies_.emplace_back(text.begin(), text.end());
    }
    void wake_waiter() override
    {
        {
            std::lock_guard lock(mutex_);
            woken_ = true;
        }
        wakes_.fetch_add(1);
        cv_.notify_all();
    }
    platform::Clock& clock() override { return clock_; }
    platform::Host& host() override { return host_; }

    RecordingHost& recording_host() { return host_; }
    int disconnects() const { return disconnects_.load(); }
    int probes() const { return probes_.load(); }
    int wakes() const { return wakes_.load(); }
    bool slot0_received() const
    {
        std::lock_guard lock(mutex_);
        return slot0_;
    }
    std::vector<std::vector<std::uint8_t>> wifi_replies() const
    {
        std::lock_guard lock(mutex_);
        return wifi_replies_;
    }
    // Every good frame received, command byte first, then the payload.
    std::vector<std::vector<std::uint8_t>> frames() const
    {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    // Waits (real time) until at least n frames arrived.
    bool wait_frames(std::size_t n, std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, timeout, [&] { return frames_.size() >= n; });
    }

private:
    // A frame counts as the slot 0 answer when it is a read whose payload has at least 4 bytes and
    // begins with two zero bytes.
    void on_frame(const link::FrameView& f)
    {
        {
            std::lock_guard lock(mutex_);
            std::vector<std::uint8_t> bytes{f.command};
            bytes.insert(bytes.end(), f.payload.begin(), f.payload.end());
            frames_.push_back(std::move(bytes));
            if (f.command == link::cmd::kRead && f.payload.size() >= 4 && f.payload[0] == 0 && f.payload[1] == 0)
                slot0_ = true;
        }
        // Wakes both probe and wait_frames, which share cv_.
        cv_.notify_all();
    }

    platform::Clock& clock_;
    RecordingHost host_;
    std::atomic<link::Transport*> transport_{nullptr};
    std::atomic<bool> run_{true};
    std::atomic<bool> connected_{false};
    std::atomic<int> disconnects_{0}, probes_{0}, wakes_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool slot0_ = false;
    bool woken_ = false;
    std::vector<std::vector<std::uint8_t>> frames_;
    std::vector<std::vector<std::uint8_t>> wifi_replies_;
    // Declared last, so it is built after the members its callback uses and destroyed before them.
    link::FrameScanner scanner_{[this](const link::FrameView& f) { on_frame(f); }};
};

}  // namespace qrt::fakes
