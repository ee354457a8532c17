// The console's host: carries the link's messages, message boxes and progress calls onto the GUI thread.
#pragma once

#include "gui/app/message_layer.h"
#include "gui/windows/progress_window.h"
#include "platform/host.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>

namespace qrt::gui {

// Create and destroy on the GUI thread, before the link starts and after it has stopped;
// every other member may be called from any thread. The main window must outlive it.
class GuiHost final : public platform::Host {
public:
    // main_window receives the messages and owns the message boxes and the progress window
    // that this host creates.
    explicit GuiHost(QWidget* main_window);
    ~GuiHost() override;
    GuiHost(const GuiHost&) = delete;
    GuiHost& operator=(const GuiHost&) = delete;

    void post(unsigned message, std::intptr_t wparam, std::intptr_t lparam) override;
    void send(unsigned message, std::intptr_t wparam, std::intptr_t lparam) override;

    // Blocks the calling thread until the user answers; the GUI keeps running. When the
    // box cannot be shown (the GUI is gone, the program is closing) the answer is
    // platform::unanswered(): No, Cancel, or Ok for a notice.
    platform::Answer message_box(const std::string& text, const std::string& caption,
                                 platform::Buttons buttons) override;
    void begin_shutdown() override;
    // GUI thread: the message box on screen, if any.
    QWidget* open_box() const { return open_box_.data(); }

    // Queued onto the GUI thread in call order (direct on the GUI thread).
    void progress_show(const std::string& title, double total) override;
    void progress_set(double value) override;
    void progress_title(const std::string& title) override;
    void progress_hide() override;
    // What the last show or hide asked for, at once, from any thread.
    bool progress_visible() const override;

    QWidget* main_window() const { return main_window_; }
    // GUI thread; null once the main window has destroyed it.
    ProgressWindow* progress_window() const { return progress_.data(); }

    // The caption used when none is given: the main window's title, else "QRT812-XE".
    QString default_caption() const;

    // Makes Qt's standard texts (message box buttons) follow the language index:
    // Simplified or Traditional Chinese from Qt's translations, English otherwise.
    // GUI thread. Returns false when a needed translation file is missing.
    static bool install_base_translator(int language);

private:
    template <class Fn>
    void on_gui(Fn&& fn);
    platform::Answer show_box(const QString& text, const QString& caption, platform::Buttons buttons);

    QWidget* const main_window_;
    QPointer<ProgressWindow> progress_;  // touched on the GUI thread only
    std::unique_ptr<CallTarget> anchor_;  // lives on the GUI thread; runs the marshalled calls
    std::atomic<bool> visible_{false};
    std::atomic<bool> shutting_down_{false};
    QPointer<QMessageBox> open_box_;  // GUI thread only
};

}  // namespace qrt::gui
