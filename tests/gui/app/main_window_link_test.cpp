// The main window on a live link to the in-process simulated amplifier, the console's
// options, and the single-instance guard.
#include "link/link_engine.h"
#include "platform/clock.h"
#include "sim/loopback_transport.h"
#include "sim/simulated_amplifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <functional>

#include "gui/app/console_app.h"
#include "gui/app/console_options.h"
#include "gui/app/gui_host.h"
#include "gui/app/main_window.h"
#include "gui/controls/image_button.h"
#include "gui/controls/skinned_combo_box.h"
#include "gui/simulated_console.h"
#include "gui/windows/progress_window.h"
#include "text/language.h"

namespace qrt::gui {
namespace {

// Polls ready and pumps the Qt event loop between polls. It returns true as soon as ready holds,
// and false once more than ms milliseconds have passed. The clock is checked only after a failed
// poll, so a condition that already holds returns at once.
bool wait_until(const std::function<bool()>& ready, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!ready()) {
        if (t.elapsed() > ms) return false;
        // Both calls run pending events, so messages the link posts to the window are handled
        // between polls; qWait also pauses 5 ms so the loop does not spin.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

TEST(MainWindowLink, InputSelectorChangeReachesTheSimulatedAmplifier)
{
    testing::SimulatedConsole console;
    auto& amplifier = console.amplifier;
    auto& state = console.state;
    auto& dlg = console.dlg;
    auto& engine = console.engine;
    const int& refreshes = console.refreshes;

    // The link counts as up only when three things hold: the status button reads connected, at
    // least one full refresh has arrived, and the engine is in its idle loop. The 15 s limit
    // leaves room for the first read-back.
    ASSERT_TRUE(wait_until([&] { return dlg.button(3)->text() == "connected" && refreshes > 0 && engine.in_idle_loop(); },
                           15000));
    // The amplifier's own value, not the table's, decides the target below, so the key press
    // always asks for a value the amplifier does not yet hold.
    const int before = amplifier.slot(link::slot::kInputSource);
    auto* selector = dlg.combo(0);
    // The key must act on what the amplifier holds: a read-back's report can still be on
    // its way to the selector, and Home on an entry already first changes nothing.
    ASSERT_TRUE(wait_until([&] { return selector->selected() == input_entry_for_value(before); }, 5000));
    selector->setFocus();
    // Home selects the first entry and End the last, and the test goes to whichever end the
    // amplifier is not on. A held 7 leads to Home and an expected 1; anything else leads to End
    // and an expected 7.
    QTest::keyClick(selector, before == 7 ? Qt::Key_Home : Qt::Key_End);
    const int wanted = before == 7 ? 1 : 7;
    EXPECT_TRUE(wait_until([&] { return amplifier.slot(link::slot::kInputSource) == wanted; }, 5000))
        << "the amplifier holds " << amplifier.slot(link::slot::kInputSource);
    // The slot's pending count falls back to zero once the engine no longer has the write
    // outstanding, so this checks the table side of the change as well as the amplifier.
    EXPECT_TRUE(wait_until([&] { return state.table[link::slot::kInputSource].pending.load() == 0; }, 5000));

    // The status button pauses the link; a second click resumes it with a new connection
    // and a full read-back, which the button follows.
    QTest::mouseClick(dlg.button(3), Qt::LeftButton);
    EXPECT_TRUE(wait_until([&] { return engine.paused() && dlg.button(3)->text() == "disconnected"; }, 2000));
    // The refresh count is taken before resuming, so the resume can be told apart by a read-back
    // newer than this one.
    const int refreshed = refreshes;
    QTest::mouseClick(dlg.button(3), Qt::LeftButton);
    EXPECT_TRUE(wait_until([&] { return !engine.paused() && refreshes > refreshed && dlg.button(3)->text() == "connected"; },
                           15000));

    // The link is stopped while the console's members are still alive, and the stop must report
    // success.
    EXPECT_TRUE(MainWindow::stop_link(engine));
}

TEST(MainWindowOptions, ParsesTransportsAndRejectsBadInput)
{
    // Each case gives the arguments, whether parsing succeeds and, on success, the expected kind
    // and the value expected in tcp_target for Tcp or in serial_port otherwise. These cases are
    // rejected: a flag missing its value, two transport flags, an unknown flag, and --screenshot
    // followed directly by --simulate.
    struct Case { std::vector<std::string> args; bool ok; ConsoleOptions::Kind kind; std::string value; } cases[] = {
        {{}, true, ConsoleOptions::Kind::Hid, ""},
        {{"--simulate"}, true, ConsoleOptions::Kind::Simulate, ""},
        {{"--serial", "/dev/ttyUSB0"}, true, ConsoleOptions::Kind::Serial, "/dev/ttyUSB0"},
        {{"--tcp", "10.0.0.2:1010", "--screenshot", "a.png"}, true, ConsoleOptions::Kind::Tcp, "10.0.0.2:1010"},
        {{"--serial"}, false, {}, ""},
        {{"--screenshot", "--simulate"}, false, {}, ""},
        {{"--simulate", "--serial", "x"}, false, {}, ""},
        {{"--bogus"}, false, {}, ""},
        {{"--wifi"}, true, ConsoleOptions::Kind::Wifi, ""},
        {{"--wifi", "--simulate"}, false, {}, ""},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto o = parse_console_options(c.args, error);
        ASSERT_EQ(o.has_value(), c.ok) << ::testing::PrintToString(c.args);
        // A failed parse must still explain itself through error.
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o->kind, c.kind);
        // The field checked depends on the kind, so for Hid, Simulate and Wifi this checks that
        // serial_port stays empty.
        EXPECT_EQ(c.kind == ConsoleOptions::Kind::Tcp ? o->tcp_target : o->serial_port, c.value);
        EXPECT_FALSE(o->show_help);
    }
    std::string error;
    // --help parses successfully and only sets show_help, and the usage text must list the --wifi
    // flag.
    const auto help = parse_console_options({"--help"}, error);
    ASSERT_TRUE(help.has_value());
    EXPECT_TRUE(help->show_help);
    EXPECT_NE(console_usage().find("--wifi"), std::string::npos);
}

TEST(MainWindowOptions, BadTcpTargetIsReportedNotOpened)
{
    // The engine gets no transport here; only make_console_transport is exercised.
    link::DeviceState state;
    MainWindow dlg;
    GuiHost host(&dlg);
    link::LinkEngine engine(state, host);
    std::unique_ptr<sim::SimulatedAmplifier> simulator;
    std::string error;
    ConsoleOptions o;
    o.kind = ConsoleOptions::Kind::Tcp;
    o.tcp_target = "host:notaport";
    // A target whose port does not parse yields null and an error naming the --tcp flag, without
    // an attempt to connect.
    EXPECT_EQ(make_console_transport(o, engine, simulator, error), nullptr);
    EXPECT_NE(error.find("--tcp"), std::string::npos);
    // The same options with only the kind changed: Simulate ignores tcp_target and fills simulator
    // through its out parameter.
    o.kind = ConsoleOptions::Kind::Simulate;
    EXPECT_NE(make_console_transport(o, engine, simulator, error), nullptr);
    EXPECT_NE(simulator, nullptr);
}

TEST(MainWindowInstance, SecondStartIsRefusedAndRaisesTheFirst)
{
    // The process id in the name keeps parallel test runs from claiming each other's instance.
    const QString name = QStringLiteral("qrt812-test-%1").arg(QCoreApplication::applicationPid());
    ConsoleApp first(name);
    // The first app claims the name and gets a window that a later start can ask it to raise.
    ASSERT_TRUE(first.claim_single_instance());
    QWidget window;
    first.set_main_window(&window);

    ConsoleApp second(name);
    QStringList notices;
    // Notices go to a recorder instead of a dialog, so the refused start's text can be compared.
    second.set_notice([&](const QString& t) { notices << t; });
    const int saved = text::language_index();
    // The language is switched only around the refused claim, so the notice is produced in
    // Simplified Chinese, and it is restored right after for the other tests.
    text::set_language_index(text::kSimplifiedChinese);
    EXPECT_FALSE(second.claim_single_instance());
    text::set_language_index(saved);
    EXPECT_EQ(notices, QStringList{QStringLiteral("程序正在运行!")});
    // The raise request reaches the first app through the event loop, hence the wait; handling it
    // also makes the never-shown widget visible.
    EXPECT_TRUE(wait_until([&] { return first.raise_requests() == 1; }, 3000));
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace qrt::gui
