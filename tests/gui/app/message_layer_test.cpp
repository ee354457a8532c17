// Numbered messages: queued order across threads, blocking sends, direct sends, dead targets.
#include "gui/app/message_layer.h"
#include "gui/recording_window.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qrt::gui {
namespace {

using testing::process_until;

// One record per delivered message. on_gui_thread is true when the handler ran on the thread that
// owns the window.
struct Received {
    unsigned msg;
    qintptr w;
    qintptr l;
    bool on_gui_thread;
};

// A window that records what it receives; handles everything but message 99.
class Recorder : public MessageWindow<QWidget> {
public:
    // Runs for each delivered message. It locks because count() may be called from another thread
    // while got grows. It returns false only for 99, so a send of 99 reports the message as
    // unhandled.
    bool on_message(unsigned msg, qintptr w, qintptr l) override
    {
        std::lock_guard lock(mutex);
        got.push_back({msg, w, l, QThread::currentThread() == thread()});
        return msg != 99;
    }
    // Locked read of the size, usable from a worker. The tests index got directly only after
    // delivery has stopped.
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return got.size();
    }
    std::mutex mutex;
    std::vector<Received> got;
};

// Worker joins before any event runs, so all 200 posts sit queued at once. The count must still be
// 0, which shows nothing was handled on the worker. Every w must repeat 0, 1, 2 in turn and every
// l must equal its index, so order is kept exactly.
TEST(MessageLayer, PostFromWorkerArrivesOnGuiThreadInOrder)
{
    Recorder window;
    constexpr int kCount = 200;
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i)
            post(&window, 1025, i % 3, i);
    });
    worker.join();
    EXPECT_EQ(window.count(), 0u) << "a post must be queued, not delivered on the worker";
    ASSERT_TRUE(process_until([&] { return window.count() == kCount; }));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(window.got[i].msg, 1025u);
        EXPECT_EQ(window.got[i].w, i % 3);
        EXPECT_EQ(window.got[i].l, i);
        EXPECT_TRUE(window.got[i].on_gui_thread);
    }
}

// The worker calls send and records what it returns and how many messages were seen at that
// moment. seen_when_returned equal to 1 shows the handler had finished before send returned, not
// merely that the message was queued.
TEST(MessageLayer, SendFromWorkerBlocksUntilGuiHandledIt)
{
    Recorder window;
    std::atomic<bool> returned{false};
    std::atomic<int> result{-1};
    std::size_t seen_when_returned = 0;
    std::thread worker([&] {
        result = send(&window, 1025, 4, 0) ? 1 : 0;
        seen_when_returned = window.count();
        returned = true;
    });
    // The GUI does not run events yet: the worker must still be waiting.
    QThread::msleep(50);
    EXPECT_FALSE(returned.load());
    ASSERT_TRUE(process_until([&] { return returned.load(); }));
    worker.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(seen_when_returned, 1u);
    EXPECT_TRUE(window.got[0].on_gui_thread);
}

// On the window's own thread send calls the handler inline and passes back its bool. So count is 1
// at once, 99 yields false, and a null target yields false.
TEST(MessageLayer, SendOnGuiThreadIsDirectAndReturnsTheHandlersResult)
{
    Recorder window;
    EXPECT_TRUE(send(&window, 22624, 1, 2));
    ASSERT_EQ(window.count(), 1u) << "handled before send returned, without an event loop";
    EXPECT_EQ(window.got[0].w, 1);
    EXPECT_EQ(window.got[0].l, 2);
    EXPECT_FALSE(send(&window, 99, 0, 0)) << "unhandled message";
    EXPECT_FALSE(send(nullptr, 1, 0, 0));
}

// The worker captures the raw pointer because the unique_ptr is reset while the send is pending.
// Deleting the window must wake the waiting sender with false, within the 1000 ms limit, rather
// than leave it blocked.
TEST(MessageLayer, SendToTargetDestroyedBeforeHandlingReleasesTheSender)
{
    auto window = std::make_unique<Recorder>();
    std::atomic<bool> returned{false};
    std::atomic<bool> result{true};
    std::thread worker([&, target = window.get()] {
        result = send(target, 1025, 4, 1);
        returned = true;
    });
    QThread::msleep(100);
    window.reset();  // drops the queued message unhandled
    ASSERT_TRUE(process_until([&] { return returned.load(); }, 1000));
    worker.join();
    EXPECT_FALSE(result.load());
}

// From the worker the callable runs on the context's thread while the caller waits. On that thread
// itself it runs inline, so direct is already 7 when call_blocking returns. A null context gives
// false.
TEST(MessageLayer, CallBlockingRunsOnGuiThreadAndIsDirectThere)
{
    CallTarget context;
    bool ran_on_gui = false;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        EXPECT_TRUE(call_blocking(&context, [&] { ran_on_gui = QThread::currentThread() == context.thread(); }));
        returned = true;
    });
    ASSERT_TRUE(process_until([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(ran_on_gui);

    int direct = 0;
    EXPECT_TRUE(call_blocking(&context, [&] { direct = 7; }));
    EXPECT_EQ(direct, 7);
    EXPECT_FALSE(call_blocking(nullptr, [] {}));
}

TEST(MessageLayer, CallBlockingOnContextDestroyedFirstDoesNotRunOrHang)
{
    auto context = std::make_unique<CallTarget>();
    std::atomic<bool> returned{false};
    std::atomic<bool> ran{false};
    std::atomic<bool> result{true};
    std::atomic<bool> posted{false};
    // posted is set on the worker before it calls call_blocking. The main thread waits for it and
    // then sleeps 100 ms, so the call is almost surely pending when the context is destroyed.
    std::thread worker([&, c = context.get()] {
        posted = true;
        result = call_blocking(c, [&] { ran = true; });
        returned = true;
    });
    while (!posted)
        QThread::msleep(1);
    QThread::msleep(100);
    context.reset();
    ASSERT_TRUE(process_until([&] { return returned.load(); }, 1000));
    worker.join();
    EXPECT_FALSE(result.load());
    EXPECT_FALSE(ran.load());
}

// The call's lambda records the count at the moment it runs. A value of 1 means it ran after
// message 1 and before message 2, because posts and calls share one queue. order is touched only
// on the GUI thread and read after processing.
TEST(MessageLayer, CallsAndMessagesKeepTheirOrderAndPlainObjectsRefuseCalls)
{
    Recorder window;
    std::vector<int> order;
    std::thread worker([&] {
        post(&window, 1, 0, 0);
        post_call(&window, [&] { order.push_back(int(window.count())); });
        post(&window, 2, 0, 0);
    });
    worker.join();
    ASSERT_TRUE(process_until([&] { return window.count() == 2; }));
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], 1) << "the call ran between the two messages";

    // A plain QObject is not a call target. call_blocking must return false without running the
    // callable and without blocking the asker.
    QObject plain;
    std::atomic<bool> result{true};
    std::atomic<bool> ran{false};
    std::atomic<bool> done{false};
    std::thread asker([&] {
        result = call_blocking(&plain, [&] { ran = true; });
        done = true;
    });
    ASSERT_TRUE(process_until([&] { return done.load(); }));
    asker.join();
    EXPECT_FALSE(result.load());
    EXPECT_FALSE(ran.load());
}

}  // namespace
}  // namespace qrt::gui
