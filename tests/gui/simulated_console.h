// The console's main window on a live link to an in-process simulated amplifier, for the
// end-to-end tests: started in English on a fast clock, stopped when it goes.
#pragma once

#include "link/link_engine.h"
#include "platform/clock.h"
#include "sim/loopback_transport.h"
#include "sim/simulated_amplifier.h"

#include <QObject>

#include <memory>

#include "gui/app/gui_host.h"
#include "gui/app/main_window.h"
#include "gui/recording_window.h"
#include "text/language.h"

namespace qrt::gui::testing {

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
    GuiHost host{&dlg};
    platform::FastClock clock{10};
    link::LinkEngine engine{state, host, clock};
    int refreshes = 0;
};

}  // namespace qrt::gui::testing
