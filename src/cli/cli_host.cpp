// Terminal output of link messages, message boxes and progress.
#include "cli/cli_host.h"

#include <algorithm>

namespace qrt::cli {

CliHost::CliHost(std::ostream& err, bool tty) : err_(err), tty_(tty) {}

// Called with mutex_ held. wparam chooses the meaning: 0 marks slot lparam as changed, 4 stores
// lparam as the connection state, and 2 counts a finished refresh. Other values are ignored.
void CliHost::handle(std::intptr_t wparam, std::intptr_t lparam)
{
    if (wparam == 0)
        changed_.insert(static_cast<int>(lparam));
    else if (wparam == 4)
        connection_ = static_cast<int>(lparam);
    else if (wparam == 2)
        ++refreshes_;
}

void CliHost::post(unsigned message, std::intptr_t wparam, std::intptr_t lparam)
{
    // Only link messages are recorded; any other message id is dropped without waking waiters.
    if (message != platform::kMsgLink)
        return;
    {
        std::lock_guard lock(mutex_);
        handle(wparam, lparam);
    }
    // Notifies after the lock is released, so waiters in wait_for re-check their predicates at
    // once.
    cv_.notify_all();
}

void CliHost::send(unsigned message, std::intptr_t wparam, std::intptr_t lparam)
{
    // No reply is expected, so a send is handled exactly like a post.
    post(message, wparam, lparam);
}

platform::Answer CliHost::message_box(const std::string& text, const std::string& caption, platform::Buttons buttons)
{
    {
        std::lock_guard lock(mutex_);
        // Closes any drawn progress line first, so the message does not land inside the bar.
        end_line_locked();
        err_ << (caption.empty() ? std::string() : caption + ": ") << text << "\n";
        err_.flush();
        // Kept so that commands can compare what a job showed: message_count before the job,
        // messages after it.
        messages_.push_back(text);
    }
    cv_.notify_all();
    // Nobody can answer at a terminal running a script: questions take the safe answer.
    return platform::unanswered(buttons);
}

void CliHost::progress_show(const std::string& title, double total)
{
    std::lock_guard lock(mutex_);
    end_line_locked();
    progress_on_ = true;
    title_ = title;
    total_ = total;
    value_ = 0;
    // -1 differs from every percent, so the next draw always happens.
    last_percent_ = -1;
    draw_locked();
}

void CliHost::progress_set(double value)
{
    std::lock_guard lock(mutex_);
    value_ = value;
    if (progress_on_)
        draw_locked();
}

void CliHost::progress_title(const std::string& title)
{
    std::lock_guard lock(mutex_);
    title_ = title;
    if (progress_on_)
        draw_locked();
}

void CliHost::progress_hide()
{
    std::lock_guard lock(mutex_);
    end_line_locked();
    progress_on_ = false;
}

bool CliHost::progress_visible() const
{
    std::lock_guard lock(mutex_);
    return progress_on_;
}

void CliHost::clear_changed()
{
    std::lock_guard lock(mutex_);
    changed_.clear();
}

std::vector<std::string> CliHost::messages() const
{
    std::lock_guard lock(mutex_);
    return messages_;
}

std::size_t CliHost::message_count() const
{
    std::lock_guard lock(mutex_);
    return messages_.size();
}

void CliHost::draw_locked()
{
    // For example, value 37 of total 200 gives 18.5, which becomes 18. A total of 0 gives 0, and
    // the clamp keeps overshoot at 100.
    const int percent = total_ > 0 ? static_cast<int>(std::clamp(value_ * 100.0 / total_, 0.0, 100.0)) : 0;
    // Redraws only when the whole percent changes, which limits terminal output to about 101
    // draws.
    if (percent == last_percent_)
        return;
    // Updated even without a terminal, so end_line_locked knows something was in progress and
    // prints the finished line.
    last_percent_ = percent;
    if (!tty_)
        return;  // a log gets only the finished line
    constexpr int kWidth = 30;
    // At 18 percent, 18 * 30 / 100 = 5 cells are filled.
    const int filled = percent * kWidth / 100;
    // "\r" returns to the start of the line and "\x1b[K" erases what is left of a longer earlier
    // text.
    err_ << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kWidth - filled), ' ') << "] "
         << platform::format_progress(title_, value_, total_) << "\x1b[K";
    err_.flush();
}

void CliHost::end_line_locked()
{
    // Nothing drawn since the last show or end, so there is no line to finish.
    if (!progress_on_ || last_percent_ < 0)
        return;
    if (tty_)
        err_ << "\n";
    else
        err_ << platform::format_progress(title_, value_, total_) << "\n";
    err_.flush();
    // Reset so that a second end, or a hide after a message box, prints nothing.
    last_percent_ = -1;
}

}  // namespace qrt::cli
