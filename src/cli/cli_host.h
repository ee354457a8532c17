// The command line's host: link messages are recorded for the command to wait on,
// message boxes are printed, and progress is a bar on standard error.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/host.h"

namespace qrt::cli {

class CliHost final : public platform::Host {
public:
    // err: where messages and the progress bar go; tty: draw the bar in place.
    CliHost(std::ostream& err, bool tty);

    void post(unsigned message, std::intptr_t wparam, std::intptr_t lparam) override;
    void send(unsigned message, std::intptr_t wparam, std::intptr_t lparam) override;
    platform::Answer message_box(const std::string& text, const std::string& caption,
                                 platform::Buttons buttons) override;
    void progress_show(const std::string& title, double total) override;
    void progress_set(double value) override;
    void progress_title(const std::string& title) override;
    void progress_hide() override;
    bool progress_visible() const override;

    // Waits until pred() holds (checked on every message) or ms real milliseconds pass.
    template <class Pred>
    bool wait_for(Pred pred, int ms)
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return pred(*this); });
    }

    // Read under the lock by wait_for predicates, or after the link stopped.
    int connection_state() const { return connection_; }  // 3 connecting, 0 connected, 1 lost, -1 none
    int refreshes_done() const { return refreshes_; }
    // Slots the link announced as changed by the device since the last clear.
    bool slot_changed(int slot) const { return changed_.count(slot) != 0; }
    void clear_changed();
    std::vector<std::string> messages() const;
    std::size_t message_count() const;

private:
    void handle(std::intptr_t wparam, std::intptr_t lparam);
    void draw_locked();
    void end_line_locked();

    std::ostream& err_;
    bool tty_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    int connection_ = -1;
    int refreshes_ = 0;
    std::set<int> changed_;
    std::vector<std::string> messages_;
    bool progress_on_ = false;
    std::string title_;
    double total_ = 0;
    double value_ = 0;
    int last_percent_ = -1;
};

}  // namespace qrt::cli
