// The application object: one instance per user session, the start-up language and the
// main window's run.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace qrt::gui {

class ConsoleApp : public QObject {
    Q_OBJECT
public:
    // name: the instance's lock and socket name; "QRT812-XE" in the product.
    explicit ConsoleApp(QString name = QStringLiteral("QRT812-XE"), QObject* parent = nullptr);
    ~ConsoleApp() override;

    // Chooses the start-up language (stored, else the system's) and makes it current.
    static int choose_language();

    // True for the first instance, which then listens for later starts. A later start
    // asks the first to come forward, shows "The Program is Running!" through notice and
    // returns false.
    bool claim_single_instance();

    // The window a later start brings to the front.
    void set_main_window(QWidget* window) { main_window_ = window; }

    // How a refused start tells the user (a message box by default; tests record).
    void set_notice(std::function<void(const QString&)> notice) { notice_ = std::move(notice); }

    // Times a later start asked this instance to come forward.
    int raise_requests() const { return raise_requests_; }

private:
    void on_new_connection();
    void bring_forward();

    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    QPointer<QWidget> main_window_;
    std::function<void(const QString&)> notice_;
    int raise_requests_ = 0;
};

}  // namespace qrt::gui
