// Numbered window messages (message, wParam, lParam) delivered to QObjects, queued or synchronous, from any thread.
#pragma once

#include <QEvent>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

namespace qrt::gui {

class SendWaiter;

// The event that carries one numbered message. Its type is registered once per process.
class MessageEvent final : public QEvent {
public:
    MessageEvent(unsigned message, qintptr wparam, qintptr lparam, std::shared_ptr<SendWaiter> waiter = {});
    ~MessageEvent() override;

    static QEvent::Type event_type();

    unsigned message() const { return received().message_; }
    qintptr wparam() const { return received().wparam_; }
    qintptr lparam() const { return received().lparam_; }
    // Called by the dispatcher with the handler's result; releases a waiting sender.
    void set_result(bool handled);
    bool result() const { return result_; }

private:
    // The queue between threads is Qt's; this release/acquire pair makes the hand-over
    // of the fields visible to the thread sanitizer as well.
    const MessageEvent& received() const;

    unsigned message_;
    qintptr wparam_;
    qintptr lparam_;
    std::shared_ptr<SendWaiter> waiter_;
    bool result_ = false;
    std::atomic<bool> published_{false};
};

// Queued delivery from any thread; returns at once. A null target drops the message.
void post(QObject* target, unsigned msg, qintptr w, qintptr l);

// Synchronous delivery. On the target's thread the handler runs directly; from any other
// thread the caller blocks until the target's thread has handled the message. Returns the
// handler's result; false when the target is null or was destroyed before handling it.
bool send(QObject* target, unsigned msg, qintptr w, qintptr l);

// Runs fn on context's thread and waits for it (directly when already there). context must
// run calls (a CallTarget or a MessageWindow). Returns false without running fn when context
// is null, does not run calls, or is destroyed first, so a caller never waits forever.
bool call_blocking(QObject* context, std::function<void()> fn);

// Queues fn to run on context's thread (a CallTarget or a MessageWindow) and returns at once;
// calls run in the order they were queued, among the messages posted to the same thread.
void post_call(QObject* context, std::function<void()> fn);

// Runs e when it is a call of call_blocking or post_call; returns true when it was one.
bool dispatch_call(QEvent* e);

// A plain object that runs calls on its thread.
class CallTarget : public QObject {
public:
    using QObject::QObject;

protected:
    bool event(QEvent* e) override { return dispatch_call(e) || QObject::event(e); }
};

// The receiving side: one dispatch function per window, as a message map would be.
class MessageHandler {
public:
    virtual ~MessageHandler() = default;
    // Returns true when the message was handled.
    virtual bool on_message(unsigned msg, qintptr w, qintptr l) = 0;
};

// Routes e to handler when it is a MessageEvent; returns true when e was one (consumed).
bool dispatch_message(MessageHandler& handler, QEvent* e);

// Mixin for any QObject-derived window: `class MainWindow : public MessageWindow<QDialog>`.
template <class Base>
class MessageWindow : public Base, public MessageHandler {
public:
    using Base::Base;

protected:
    bool event(QEvent* e) override
    {
        if (dispatch_message(*this, e) || dispatch_call(e))
            return true;
        return Base::event(e);
    }
};

}  // namespace qrt::gui
