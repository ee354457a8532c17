// How core code reaches the user: messages to the main window, message boxes and the
// progress display. The GUI marshals each call onto its thread; the command line prints;
// tests record.
#pragma once

#include <cstdint>
#include <string>

namespace qrt::platform {

// Message numbers that cross from the link to the main window.
inline constexpr unsigned kMsgLink = 1025;  // WM_USER + 1

// Button sets and answers of message boxes (the values of the classic message box API).
// YesNoWarning asks about something that cannot be undone: a warning icon, and No as the
// default answer like every yes/no question.
enum class Buttons { Ok = 0, OkCancel = 1, YesNo = 4, YesNoWarning = 0x34 };
enum class Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

inline bool asks_yes_or_no(Buttons b) { return b == Buttons::YesNo || b == Buttons::YesNoWarning; }
// The answer a question gets when nobody can give one: No, Cancel, or Ok for a notice.
inline Answer unanswered(Buttons b)
{
    return asks_yes_or_no(b) ? Answer::No : b == Buttons::OkCancel ? Answer::Cancel : Answer::Ok;
}

class Host {
public:
    virtual ~Host() = default;

    // Queued delivery to the main window (any thread).
    virtual void post(unsigned message, std::intptr_t wparam, std::intptr_t lparam) = 0;
    // Synchronous delivery: returns once the main window has handled it.
    virtual void send(unsigned message, std::intptr_t wparam, std::intptr_t lparam) = 0;

    // UTF-8 text; an empty caption means the main window's title. Blocks the calling
    // thread (not the GUI) until the user answers.
    virtual Answer message_box(const std::string& text, const std::string& caption, Buttons buttons) = 0;

    // Progress display. title is a printf format with one double placeholder (the percent).
    virtual void progress_show(const std::string& title, double total) = 0;
    virtual void progress_set(double value) = 0;
    virtual void progress_title(const std::string& title) = 0;
    virtual void progress_hide() = 0;
    virtual bool progress_visible() const = 0;

    // The program is closing: from now on every question takes its unanswered() reply at
    // once, and one already on screen is closed with it, so a worker that asks cannot hold
    // up the shutdown.
    virtual void begin_shutdown() {}
};

// Formats a progress title with value * 100 / total (printf rules, one double).
std::string format_progress(const std::string& title, double value, double total);

}  // namespace qrt::platform
