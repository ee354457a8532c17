// The console's main window on a live link to an in-process simulated amplifier, for the
// end-to-end tests: started in English on a fast clock, stopped when it goes. Message boxes
// are answered from a script and recorded instead of waiting for a user.
#pragma once

#include "link/link_engine.h"
#include "platform/clock.h"
#include "sim/loopback_transport.h"
#include "sim/simulated_amplifier.h"

#include <QObject>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gui/app/gui_host.h"
#include "gui/app/main_window.h"
#include "gui/recording_window.h"
#include "text/language.h"

namespace qrt::gui::testing {

// The console's host with scripted message boxes: each box takes the next scripted answer,
// else Ok, Cancel or No by its buttons. Any thread may ask, as the link's worker does.
class AnsweringHost final : public platform::Host {
public:
    explicit AnsweringHost(QWidget* window) : gui_(window) {}

    void post(unsigned m, std::intptr_t w, std::intptr_t l) override { gui_.post(m, w, l); }
    void send(unsigned m, std::intptr_t w, std::intptr_t l) override { gui_.send(m, w, l); }
    platform::Answer message_box(const std::string& text, const std::string&, platform::Buttons buttons) override
    {
        const std::lock_guard lock(mutex_);
        boxes_.push_back(text);
        if (!answers_.empty()) {
            const platform::Answer a = answers_.front();
            answers_.pop_front();
            return a;
        }
        return buttons == platform::Buttons::Ok        ? platform::Answer::Ok
               : buttons == platform::Buttons::YesNo ? platform::Answer::No
                                                     : platform::Answer::Cancel;
    }
    void progress_show(const std::string& title, double total) override { gui_.progress_show(title, total); }
    void progress_set(double value) override { gui_.progress_set(value); }
    void progress_title(const std::string& title) override { gui_.progress_title(title); }
    void progress_hide() override { gui_.progress_hide(); }
    bool progress_visible() const override { return gui_.progress_visible(); }

    void answer_next(platform::Answer a)
    {
        const std::lock_guard lock(mutex_);
        answers_.push_back(a);
    }
    std::vector<std::string> boxes() const
    {
        const std::lock_guard lock(mutex_);
        return boxes_;
    }
    bool asked(const std::string& text) const
    {
        const auto all = boxes();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

private:
    GuiHost gui_;
    mutable std::mutex mutex_;
    std::deque<platform::Answer> answers_;
    std::vector<std::string> boxes_;
};

struct SimulatedConsole {
    SimulatedConsole()
    {
        engine.set_transport(std::make_unique<sim::LoopbackTransport>(amplifier));
        dlg.attach(engine, host);
        QObject::connect(&dlg, &MainWindow::link_event,
                         [this](int kind, qintptr) { refreshes += kind == link::linkmsg::kRefreshDone; });
        dlg.OnInitDialog();
        dlg.show();
    }
    ~SimulatedConsole()
    {
        MainWindow::stop_link(engine);  // again, harmless, when the test stopped it itself
        text::set_language_index(saved_language);
    }

    static int switch_to_english()
    {
        const int saved = text::language_index();
        text::set_language_index(text::kEnglish);
        return saved;
    }

    // True once a read-back newer than `after` refreshes has finished and the link idles.
    bool refreshed_after(int after, int ms = 15000)
    {
        return process_until([&] { return refreshes > after && engine.in_idle_loop(); }, ms);
    }

    const int saved_language = switch_to_english();  // before any window exists
    sim::SimulatedAmplifier amplifier;
    link::DeviceState state;
    MainWindow dlg;
    AnsweringHost host{&dlg};
    platform::FastClock clock{10};
    link::LinkEngine engine{state, host, clock};
    int refreshes = 0;
};

}  // namespace qrt::gui::testing
