// Main window start-up, the message box routine, and shut-down through the exit question.
#include "gui/app/main_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <thread>

#include "gui/artwork/artwork.h"
#include "gui/controls/row_text.h"
#include "gui/windows/channel_window.h"
#include "gui/windows/eq_window.h"
#include "gui/windows/test_signal_dialog.h"
#include "link/link_engine.h"
#include "text/shared_rows.h"
#include "update/update_thread.h"

namespace qrt::gui {

MainWindow::MainWindow(QWidget* parent) : MessageWindow<QWidget>(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MainWindow"));
    setAttribute(Qt::WA_OpaquePaintEvent);  // painted whole from the background image
    create_controls();
}

// The owner stops the link (stop_link) before the window goes; the link may already be gone here.
MainWindow::~MainWindow() = default;

namespace {

// Runs stop on a helper thread while this thread keeps handling events.
void stop_handling_events(const std::function<void()>& stop)
{
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        stop();
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    stopper.join();
}

}  // namespace

bool MainWindow::stop_link(link::LinkEngine& link)
{
    bool in_time = false;
    stop_handling_events([&] { in_time = link.stop(); });
    return in_time;
}

void MainWindow::stop_updates(update::UpdateThread& updates)
{
    updates.request_stop();
    stop_handling_events([&] { updates.stop(); });
}

void MainWindow::attach(link::LinkEngine& link, platform::Host& host)
{
    link_ = &link;
    host_ = &host;
    delete test_signals_;
    test_signals_ = new TestSignals(link.state().table, platform::real_clock(), this);
}

bool MainWindow::OnInitDialog()
{
    setWindowIcon(application_icon());
    setWindowTitle(QString::fromUtf8(text::kDeviceModel));
    background_.load_bitmap(resource_image(kMainBackground));
    create_eq_window();
    create_channel_window();
    post(this, msg::kRelabel, 0, 0);
    link_->start();
    if (updates_)
        updates_->start();
    setGeometry(0, 0, kDesignWidth, kDesignHeight);
    layout_controls();
    post(this, msg::kSelectChannel, 0, 0);
    write_default_band_frequencies(link_->state().table);
    return true;
}

void MainWindow::create_eq_window()
{
    if (eq_)
        return;
    eq_ = new EqWindow(this);
    eq_->attach(link_->state().table, &background_, this);
    eq_->set_asker([this](const QString& text, const QString& caption) {
        return message_box(text, caption, platform::Buttons::YesNo) == platform::Answer::Yes;
    });
    set_eq_window(eq_);
    eq_->show();
}

void MainWindow::create_channel_window()
{
    if (chan_)
        return;
    chan_ = new ChannelWindow(this);
    chan_->attach(link_->state().table, &background_, this);
    chan_->set_links(links_);
    chan_->set_link_master_on(link_master_on_);
    chan_->load_speaker_positions();
    set_channel_window(chan_);
    chan_->show();
    if (eq_)
        eq_->raise();  // the EQ window is the one seen where the two overlap
}

void MainWindow::set_channel_links(const ChannelLinks& links)
{
    links_ = links;
    if (chan_)
        chan_->set_links(links);
}

ChannelLinks MainWindow::channel_links() const { return chan_ ? chan_->links() : links_; }

bool MainWindow::link_master_on() const { return chan_ ? chan_->link_master_on() : link_master_on_; }

void MainWindow::set_link_master_on(bool on)
{
    link_master_on_ = on;
    if (chan_)
        chan_->set_link_master_on(on);
}

platform::Answer MainWindow::message_box(const QString& text, const QString& caption, platform::Buttons buttons)
{
    const QString shown = caption.isEmpty() ? windowTitle() : caption;
    return host_->message_box(text.toStdString(), shown.toStdString(), buttons);
}

bool MainWindow::confirm_exit()
{
    return message_box(row_text(text::kAskExitProgram), row_text(text::kTip),
                       platform::Buttons::YesNo) == platform::Answer::Yes;
}

void MainWindow::shut_down()
{
    closing_ = true;
    hide();
    if (updates_)
        updates_->request_stop();  // no update question from here on
    host_->begin_shutdown();  // a job that asks now must not wait for an answer nobody can give
    stop_link(*link_);
    if (updates_)
        stop_updates(*updates_);
    background_.destroy();
    QThread::msleep(30);
}

void MainWindow::close_for_restart()
{
    if (!closing_)
        shut_down();
    close();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    if (closing_) {
        e->accept();
        return;
    }
    if (!confirm_exit()) {
        e->ignore();
        return;
    }
    shut_down();
    e->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:  // leaves only through the exit question
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:  // the window never closes on Enter
        return;
    default:
        MessageWindow<QWidget>::keyPressEvent(e);
    }
}

}  // namespace qrt::gui
