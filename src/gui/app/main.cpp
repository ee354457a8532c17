// qrt812-console: the tuning console on the amplifier over USB HID (default), a serial
// port, TCP or an in-process simulated amplifier; --screenshot grabs the ready window.
// When the update thread has installed a new version, the console closes and runs it.
#include "gui/app/console_options.h"
#include "link/link_engine.h"
#include "sim/simulated_amplifier.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "gui/app/console_app.h"
#include "gui/app/gui_host.h"
#include "gui/app/main_window.h"
#include "gui/controls/console_theme.h"
#include "gui/artwork/artwork.h"
#include "gui/windows/progress_window.h"  // gui_host.h needs the complete type for its QPointer
#include "text/language.h"
#include "update/installed_program.h"
#include "update/machine_id.h"
#include "update/release_config.h"
#include "update/update_server_address.h"
#include "update/update_thread.h"

namespace {

// Grabs the main window once it is connected and its first display refresh has finished.
void arm_screenshot(qrt::gui::MainWindow& window, const qrt::gui::ConsoleOptions& options)
{
    const QString file = QString::fromStdString(options.screenshot_file);
    auto connected = std::make_shared<bool>(false);
    QObject::connect(&window, &qrt::gui::MainWindow::link_event, &window, [&window, file, connected](int kind, qintptr value) {
        if (kind == qrt::link::linkmsg::kConnection)
            *connected = value == qrt::link::linkmsg::kConnected;
        if (kind != qrt::link::linkmsg::kRefreshDone || !*connected)
            return;
        // Let the refreshed controls paint before grabbing.
        QTimer::singleShot(200, &window, [&window, file] {
            const bool saved = window.grab().save(file, "PNG");
            if (!saved)
                std::fprintf(stderr, "qrt812-console: cannot write %s\n", file.toLocal8Bit().constData());
            QCoreApplication::exit(saved ? 0 : 1);
        });
    });
    QTimer::singleShot(options.screenshot_timeout_s * 1000, &window, [timeout = options.screenshot_timeout_s] {
        std::fprintf(stderr, "qrt812-console: no amplifier was ready within %d s\n", timeout);
        QCoreApplication::exit(2);
    });
}

qrt::update::UpdateOptions update_options(const std::string& executable)
{
    qrt::update::UpdateOptions o;
    o.server = qrt::update::configured_update_server();
    o.version = qrt::update::program_version().file_version();
    o.machine = qrt::update::this_machine_id();
    o.key = qrt::update::release_public_key();
    o.program = executable;
    return o;
}

// The console's whole life; restart is set when it closed to run a new version.
int run_console(int argc, char** argv, const std::string& executable, bool& restart)
{
    QApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = qrt::gui::parse_console_options(args, error);
    if (!options) {
        std::fprintf(stderr, "qrt812-console: %s\n%s\n", error.c_str(), qrt::gui::console_usage().c_str());
        return 2;
    }
    if (options->show_help) {
        std::printf("%s\n", qrt::gui::console_usage().c_str());
        return 0;
    }

    QApplication::setWindowIcon(qrt::gui::application_icon());
    qrt::gui::apply_console_theme(app);
    qrt::gui::ConsoleApp console;
    qrt::gui::ConsoleApp::choose_language();
    if (!console.claim_single_instance())
        return 0;
    qrt::gui::GuiHost::install_base_translator(qrt::text::language_index());

    qrt::link::DeviceState state;
    qrt::gui::MainWindow window;
    qrt::gui::GuiHost host(&window);
    qrt::link::LinkEngine engine(state, host);
    std::unique_ptr<qrt::sim::SimulatedAmplifier> simulator;
    auto transport = qrt::gui::make_console_transport(*options, engine, simulator, error);
    if (!transport) {
        std::fprintf(stderr, "qrt812-console: %s\n", error.c_str());
        return 2;
    }
    engine.set_transport(std::move(transport));
    window.attach(engine, host);
    qrt::update::UpdateHooks hooks;
    hooks.may_show_progress = [&engine] { return engine.is_running(); };
    hooks.installed = [&window, &restart] {
        QMetaObject::invokeMethod(&window, [&window, &restart] {
            restart = true;
            window.close_for_restart();
            QCoreApplication::quit();
        }, Qt::QueuedConnection);
    };
    qrt::update::UpdateThread updates(update_options(executable), host, hooks);
    window.attach_updates(updates);
    console.set_main_window(&window);
    if (!options->screenshot_file.empty())
        arm_screenshot(window, *options);
    window.OnInitDialog();
    window.show();
    const int code = app.exec();
    qrt::gui::MainWindow::stop_link(engine);
    qrt::gui::MainWindow::stop_updates(updates);
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    if (arguments.size() == 2 && arguments[1] == "--version") {  // no display needed
        std::printf("qrt812-console %s\n", qrt::update::program_version_text().c_str());
        return 0;
    }
    // Read before an update can rename a new program over it.
    const std::string executable = qrt::update::running_executable();
    bool restart = false;
    const int code = run_console(argc, argv, executable, restart);
    if (!restart)
        return code;
    // Everything of the old version is closed: the link, the instance lock, the windows.
    std::fprintf(stderr, "qrt812-console: starting the new version\n");
    qrt::update::restart(executable, arguments);
    std::perror("qrt812-console: cannot start the new version");
    return 1;
}
