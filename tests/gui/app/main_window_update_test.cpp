// The main window and the update thread: started with the window, its question shown
// over the window in the interface language, stopped when the window shuts down.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "gui/app/gui_host.h"
#include "gui/app/main_window.h"
#include "gui/recording_window.h"
#include "link/link_engine.h"
#include "sim/loopback_transport.h"
#include "sim/simulated_amplifier.h"
#include "sim/update_server.h"
#include "text/language.h"
#include "update/machine_id.h"
#include "update/update_thread.h"

namespace qrt::gui {
namespace {

namespace fs = std::filesystem;
using testing::process_until;

// Answers the next message box with button, remembering what it showed.
struct BoxAnswer {
    // Every 10 ms the timer looks for a visible modal message box that offers button. On finding
    // one, it records the box's text, title and buttons, clicks the button and stops, so each
    // object answers one box. The object must exist before the box opens; the timer then fires
    // inside the box's modal loop.
    explicit BoxAnswer(QMessageBox::StandardButton button)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->button(button))
                return;
            timer.stop();
            text = box->text();
            title = box->windowTitle();
            buttons = box->standardButtons();
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        });
        timer.start(10);
    }
    QTimer timer;
    QString text, title;
    QMessageBox::StandardButtons buttons;
};

class MainWindowUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_language_ = text::language_index();
        text::set_language_index(text::kEnglish);
        // A folder per process holds a "program" file with known content, so any download would
        // change its size.
        folder_ = fs::temp_directory_path() / ("qrt812-gui-update-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        std::ofstream(folder_ / "program") << "the installed program";
        sim::UpdateServerOptions offer;
        // Port 0 lets the server pick a free port, which start reads back through port().
        offer.port = 0;
        // The offered 9.9 is above the installed 0.1 passed in start, so the thread has an update
        // to offer.
        offer.offered_version = update::file_version(9, 9);
        server_ = std::make_unique<sim::UpdateServer>(offer, update::Bytes(100, 0));
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        // The engine talks to the in-process amplifier through a loopback transport and runs on a
        // fast clock.
        engine_.set_transport(std::make_unique<sim::LoopbackTransport>(amplifier_));
        dlg_.attach(engine_, host_);
    }
    void TearDown() override
    {
        // Teardown order: the link first, then the update thread if one was started, then the
        // server, then the folder.
        MainWindow::stop_link(engine_);
        if (updates_)
            MainWindow::stop_updates(*updates_);
        server_->stop();
        fs::remove_all(folder_);
        text::set_language_index(saved_language_);
    }

    // The clock is a parameter so one test can run on the fast clock and the other on real time.
    void start(platform::Clock& clock)
    {
        update::UpdateOptions o;
        o.server = {"127.0.0.1", server_->port()};
        o.version = update::file_version(0, 1);
        o.machine = update::this_machine_id();
        // A fresh key pair is generated for each start, and only its public half is passed in.
        o.key = update::generate_key_pair()->public_key;
        o.program = (folder_ / "program").string();
        updates_ = std::make_unique<update::UpdateThread>(o, host_, update::UpdateHooks{}, clock);
        // The updates are attached before OnInitDialog, which starts the thread together with the
        // window.
        dlg_.attach_updates(*updates_);
        dlg_.OnInitDialog();
        dlg_.show();
    }

    int saved_language_ = 0;
    fs::path folder_;
    std::unique_ptr<sim::UpdateServer> server_;
    sim::SimulatedAmplifier amplifier_;
    link::DeviceState state_;
    MainWindow dlg_;
    // host_ is declared after dlg_ because it takes its address, and engine_ after clock_, state_
    // and host_, which its initialiser uses.
    GuiHost host_{&dlg_};
    platform::FastClock clock_{100};
    link::LinkEngine engine_{state_, host_, clock_};
    std::unique_ptr<update::UpdateThread> updates_;
};

TEST_F(MainWindowUpdateTest, StartUpAsksAboutTheOfferAndCancelEndsTheThread)
{
    // The answer is armed before start so it catches the question when it appears. Cancel then
    // ends the thread with no download, leaving the program file at its original size.
    BoxAnswer cancel(QMessageBox::Cancel);
    start(clock_);
    ASSERT_TRUE(process_until([&] { return updates_->finished(); }, 20000));
    EXPECT_EQ(cancel.text, "Software update,Whether to update!");
    EXPECT_EQ(cancel.title, "Tip!");
    EXPECT_EQ(cancel.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(server_->downloads(), 0);
    EXPECT_EQ(fs::file_size(folder_ / "program"), std::string("the installed program").size());
}

TEST_F(MainWindowUpdateTest, ShutDownStopsTheThreadInItsPause)
{
    start(platform::real_clock());  // the first round is ten seconds away
    ASSERT_FALSE(updates_->finished());
    // Yes is armed before close because closing asks the exit question. Once close returns, the
    // update thread has finished and the engine has stopped.
    BoxAnswer yes(QMessageBox::Yes);
    dlg_.close();
    EXPECT_EQ(yes.text, "Whether to exit the program!");
    EXPECT_TRUE(updates_->finished());
    EXPECT_FALSE(engine_.is_running());
    // No query reached the server, so the thread was stopped during its wait rather than after a
    // round.
    EXPECT_EQ(server_->queries(), 0);
}

}  // namespace
}  // namespace qrt::gui
