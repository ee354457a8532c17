// Numbered window messages: event registration, queued and synchronous delivery.
#include "gui/app/message_layer.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace qrt::gui {

// Shared between a blocked sender and the event; the event's destructor releases the
// sender even when the event is discarded unhandled (target deleted, application ending).
class SendWaiter {
public:
    // Only the first call counts: once done_ is set, later calls return early, so the false that a
    // destructor reports after run() or set_result() has already reported true leaves the result
    // unchanged. The lock is released before notifying, so the woken waiter can take the mutex at
    // once.
    void finish(bool result)
    {
        {
            std::lock_guard lock(mutex_);
            if (done_)
                return;
            done_ = true;
            result_ = result;
        }
        cv_.notify_all();
    }
    bool wait()
    {
        std::unique_lock lock(mutex_);
        // The predicate makes wait() return at once when finish() ran before it was called, and
        // absorbs spurious wake-ups; it blocks for as long as no event has finished.
        cv_.wait(lock, [this] { return done_; });
        return result_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    bool result_ = false;
};

namespace {

// Carries a function to run on the receiver's thread.
class CallEvent final : public QEvent {
public:
    CallEvent(std::function<void()> fn, std::shared_ptr<SendWaiter> waiter)
        : QEvent(type()), fn_(std::move(fn)), waiter_(std::move(waiter))
    {
        published_.store(true, std::memory_order_release);
    }
    ~CallEvent() override
    {
        (void)published_.load(std::memory_order_acquire);
        if (waiter_)
            waiter_->finish(false);
    }
    static QEvent::Type type()
    {
        // A function-local static is initialised once even under concurrent first calls, so every
        // CallEvent carries the same registered type and dispatch_call can tell it apart from
        // other events.
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    void run()
    {
        (void)published_.load(std::memory_order_acquire);
        fn_();
        if (waiter_)
            waiter_->finish(true);
    }

private:
    std::function<void()> fn_;
    std::shared_ptr<SendWaiter> waiter_;
    std::atomic<bool> published_{false};
};

bool on_own_thread(const QObject* target) { return target->thread() == QThread::currentThread(); }

}  // namespace

MessageEvent::MessageEvent(unsigned message, qintptr wparam, qintptr lparam, std::shared_ptr<SendWaiter> waiter)
    : QEvent(event_type()), message_(message), wparam_(wparam), lparam_(lparam), waiter_(std::move(waiter))
{
    published_.store(true, std::memory_order_release);
}

const MessageEvent& MessageEvent::received() const
{
    (void)published_.load(std::memory_order_acquire);
    return *this;
}

MessageEvent::~MessageEvent()
{
    // With no result yet the waiter is released with false; after set_result() it is already done
    // and this call changes nothing.
    if (received().waiter_)
        waiter_->finish(false);
}

QEvent::Type MessageEvent::event_type()
{
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
}

void MessageEvent::set_result(bool handled)
{
    result_ = handled;
    if (received().waiter_)
        waiter_->finish(handled);
}

void post(QObject* target, unsigned msg, qintptr w, qintptr l)
{
    if (target)
        QCoreApplication::postEvent(target, new MessageEvent(msg, w, l));
}

bool send(QObject* target, unsigned msg, qintptr w, qintptr l)
{
    if (!target)
        return false;
    // On the target's own thread sendEvent runs the handler before it returns, so the event can
    // live on the stack without a waiter; posting and waiting here would block the very thread
    // that has to process the event.
    if (on_own_thread(target)) {
        MessageEvent e(msg, w, l);
        QCoreApplication::sendEvent(target, &e);
        return e.result();
    }
    // Shared ownership keeps the waiter alive for both the blocked caller and the event, whichever
    // of them ends last.
    auto waiter = std::make_shared<SendWaiter>();
    QCoreApplication::postEvent(target, new MessageEvent(msg, w, l, waiter));
    return waiter->wait();
}

bool call_blocking(QObject* context, std::function<void()> fn)
{
    if (!context)
        return false;
    if (on_own_thread(context)) {
        fn();
        return true;
    }
    // Should context die first, Qt discards the event, whose destructor frees us.
    auto waiter = std::make_shared<SendWaiter>();
    QCoreApplication::postEvent(context, new CallEvent(std::move(fn), waiter));
    return waiter->wait();
}

void post_call(QObject* context, std::function<void()> fn)
{
    if (context)
        QCoreApplication::postEvent(context, new CallEvent(std::move(fn), nullptr));
}

bool dispatch_call(QEvent* e)
{
    // The type test must come before the static_cast; any other event is left for the caller to
    // pass on.
    if (e->type() != CallEvent::type())
        return false;
    static_cast<CallEvent*>(e)->run();
    return true;
}

bool dispatch_message(MessageHandler& handler, QEvent* e)
{
    if (e->type() != MessageEvent::event_type())
        return false;
    auto* m = static_cast<MessageEvent*>(e);
    const bool handled = handler.on_message(m->message(), m->wparam(), m->lparam());
    m->set_result(handled);
    e->setAccepted(handled);
    return true;
}

}  // namespace qrt::gui
