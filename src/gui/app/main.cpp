// qrt812-console: the tuning console on the amplifier over USB HID (default), a serial
// port, TCP or an in-process simulated amplifier; --screenshot grabs the ready window.
#include "link/link_engine.h"  // before Qt: it names a parameter `signals`
#include "app/console_options.h"
#include "sim/simulated_amplifier.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/jin_du_tiao.h"  // gui_host.h needs the complete type for its QPointer
#include "app/gui_host.h"
#include "app/artwork.h"
#include "app/velk_app.h"
#include "app/velk_dlg.h"
#include "text/language.h"

namespace {

// Grabs the main window once it is connected and its first display refresh has finished.
void arm_screenshot(qrt::gui::CVelkDlg& dlg, const qrt::gui::ConsoleOptions& options)
{
    const QString file = QString::fromStdString(options.screenshot_file);
    auto connected = std::make_shared<bool>(false);
    QObject::connect(&dlg, &qrt::gui::CVelkDlg::link_event, &dlg, [&dlg, file, connected](int kind, qintptr value) {
        if (kind == qrt::link::linkmsg::kConnection)
            *connected = value == qrt::link::linkmsg::kConnected;
        if (kind != qrt::link::linkmsg::kRefreshDone || !*connected)
            return;
        // Let the refreshed controls paint before grabbing.
        QTimer::singleShot(200, &dlg, [&dlg, file] {
            const bool saved = dlg.grab().save(file, "PNG");
            if (!saved)
                std::fprintf(stderr, "qrt812-console: cannot write %s\n", file.toLocal8Bit().constData());
            QCoreApplication::exit(saved ? 0 : 1);
        });
    });
    QTimer::singleShot(options.screenshot_timeout_s * 1000, &dlg, [timeout = options.screenshot_timeout_s] {
        std::fprintf(stderr, "qrt812-console: no amplifier was ready within %d s\n", timeout);
        QCoreApplication::exit(2);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = qrt::gui::parse_console_options(args, error);
    if (!options) {
        std::fprintf(stderr, "qrt812-console: %s\n%s\n", error.c_str(), qrt::gui::console_usage().c_str());
        return 2;
    }

    QApplication::setWindowIcon(qrt::gui::application_icon());
    qrt::gui::CVelkApp velk;
    qrt::gui::CVelkApp::choose_language();
    if (!velk.claim_single_instance())
        return 0;
    qrt::gui::GuiHost::install_base_translator(qrt::text::language_index());

    qrt::link::DeviceState state;
    qrt::gui::CVelkDlg dlg;
    qrt::gui::GuiHost host(&dlg);
    qrt::link::LinkEngine engine(state, host);
    std::unique_ptr<qrt::sim::SimulatedAmplifier> simulator;
    auto transport = qrt::gui::make_console_transport(*options, engine, simulator, error);
    if (!transport) {
        std::fprintf(stderr, "qrt812-console: %s\n", error.c_str());
        return 2;
    }
    engine.set_transport(std::move(transport));
    dlg.attach(engine, host);
    velk.set_main_window(&dlg);
    if (!options->screenshot_file.empty())
        arm_screenshot(dlg, *options);
    dlg.OnInitDialog();
    dlg.show();
    const int code = app.exec();
    qrt::gui::CVelkDlg::stop_link(engine);
    return code;
}
