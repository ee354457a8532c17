// Single-instance guard and start-up language of the console.
#include "gui/app/console_app.h"
#include "gui/controls/row_text.h"

#include <QDir>
#include <QLocalSocket>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWidget>

#include "text/language.h"
#include "text/shared_rows.h"

namespace qrt::gui {

namespace {

// Keeps the console to one instance per user session: the first start takes a lock file in the
// runtime folder and listens on a local socket of the same name, while a later start writes
// "raise" to that socket, shows the running notice and gives up. The first instance counts each
// accepted connection as a raise request and brings the main window forward without reading what
// was sent.
QString runtime_folder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return dir;
}

}  // namespace

ConsoleApp::ConsoleApp(QString name, QObject* parent) : QObject(parent), name_(std::move(name))
{
    notice_ = [](const QString& text) {
        QMessageBox box(QMessageBox::Information, QString::fromUtf8(text::kDeviceModel), text, QMessageBox::Ok);
        box.exec();
    };
    connect(&server_, &QLocalServer::newConnection, this, &ConsoleApp::on_new_connection);
}

ConsoleApp::~ConsoleApp()
{
    server_.close();
}

int ConsoleApp::choose_language()
{
    const int index = text::choose_language_at_start();
    text::set_language_index(index);
    return text::language_index();
}

bool ConsoleApp::claim_single_instance()
{
    lock_ = std::make_unique<QLockFile>(runtime_folder() + QLatin1Char('/') + name_ + QStringLiteral(".lock"));
    // A lock left by a crashed instance is taken over; QLockFile checks the owner's pid.
    lock_->setStaleLockTime(0);
    // tryLock(0) does not wait; the stale socket is removed only once this lock is held.
    if (lock_->tryLock(0)) {
        QLocalServer::removeServer(name_);  // a socket file left by a crash
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        server_.listen(name_);
        return true;
    }
    lock_.reset();
    QLocalSocket socket;
    socket.connectToServer(name_);
    // Waits at most a second each way; if the first instance does not answer, the notice still
    // shows.
    if (socket.waitForConnected(1000)) {
        socket.write("raise\n");
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
    notice_(row_text(text::kProgramIsRunning));
    return false;
}

void ConsoleApp::on_new_connection()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        ++raise_requests_;
        bring_forward();
    }
}

void ConsoleApp::bring_forward()
{
    // The QPointer is null before set_main_window or after the window is destroyed.
    if (!main_window_)
        return;
    if (main_window_->isMinimized())
        main_window_->showNormal();
    main_window_->show();
    main_window_->raise();
}

}  // namespace qrt::gui
