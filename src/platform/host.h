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
enum class Buttons { Ok = 0, OkCancel = 1, YesNo = 4 };
enum class Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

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
};

// Formats a progress title with value * 100 / total (printf rules, one double).
std::string format_progress(const std::string& title, double value, double total);

}  // namespace qrt::platform
