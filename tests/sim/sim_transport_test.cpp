// The in-process loopback transport, driven as the link engine drives a transport.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "platform/semaphore.h"
#include "sim/loopback_transport.h"
#include "sim_harness.h"

using namespace qrt;
using namespace qrt::link;
using namespace qrt::sim;
using namespace qrt::sim::test;
using namespace std::chrono_literals;

namespace {

// Every host call does nothing and message_box answers Ok, so no transport path waits on a user
// during these tests.
class NullHost : public platform::Host {
public:
    void post(unsigned, std::intptr_t, std::intptr_t) override {}
    void send(unsigned, std::intptr_t, std::intptr_t) override {}
    platform::Answer message_box(const std::string&, const std::string&, platform::Buttons) override { return platform::Answer::Ok; }
    void progress_show(const std::string&, double) override {}
    void progress_set(double) override {}
    void progress_title(const std::string&) override {}
    void progress_hide() override {}
    bool progress_visible() const override { return false; }
};

// The link engine's side of a transport, reduced to what connect and receive need.
class FakeLink : public TransportContext, public LinkSignals {
public:
    // The state is initialised before the parser is built on it. The parser reports frames back to
    // this object through LinkSignals.
    explicit FakeLink(Transport& transport) : transport_(transport), state(std::make_unique<DeviceState>())
    {
        state->initialise();
        parser = std::make_unique<FrameParser>(*state, this);
    }

    bool running() const override { return running_flag.load(); }
    void set_connected(bool c) override { connected_.store(c); }
    bool connected() const override { return connected_.load(); }
    void report_disconnected() override {}
    // Each call counts in probes, which the tests read to see retries. The call clears the
    // identity slot's received count and sends a read of two zero bytes. It then waits up to
    // wait_ms on answer_, but only while the transport is alive. It succeeds only if the identity
    // slot arrived during the wait.
    bool probe(std::uint32_t wait_ms) override
    {
        probes.fetch_add(1);
        state->table[slot::kIdentity].received.store(0);
        // waiting_ is raised before sending, so an answer that arrives quickly still releases
        // answer_. It is lowered afterwards, so later answers do not release it.
        waiting_.store(true);
        transport_.send(build_frame(cmd::kRead, Bytes{0, 0}));
        if (transport_.alive())
            answer_.wait(clock_, wait_ms);
        waiting_.store(false);
        return state->table[slot::kIdentity].received.load() > 0;
    }
    // Records the id of each thread that delivers bytes. The lock is needed because feed runs on
    // the transport's thread while the test reads feeders().
    void feed(const std::uint8_t* bytes, std::size_t count) override
    {
        {
            std::lock_guard lock(mutex_);
            feeders_.insert(std::this_thread::get_id());
        }
        parser->feed(bytes, count);
    }
    void wifi_reply(std::span<const std::uint8_t>) override {}
    // Unlike on_answer, this releases answer_ whether or not a probe is waiting.
    void wake_waiter() override { answer_.release(); }
    platform::Clock& clock() override { return clock_; }
    platform::Host& host() override { return host_; }
    void on_good_frame() override { good.fetch_add(1); }
    // Answers that arrive outside a probe do not touch the semaphore.
    void on_answer() override
    {
        if (waiting_.load())
            answer_.release();
    }
    std::set<std::thread::id> feeders() const
    {
        // Returns a copy taken under the lock, so the caller can iterate it freely.
        std::lock_guard lock(mutex_);
        return feeders_;
    }

    std::atomic<bool> running_flag{true};
    std::atomic<int> probes{0};
    std::atomic<int> good{0};

private:
    // A reference only: every test declares the link after the transport, so the link is destroyed
    // first.
    Transport& transport_;
    platform::FastClock clock_{10};
    NullHost host_;
    platform::CappedSemaphore answer_;
    std::atomic<bool> waiting_{false};
    std::atomic<bool> connected_{false};
    mutable std::mutex mutex_;
    std::set<std::thread::id> feeders_;

public:
    std::unique_ptr<DeviceState> state;
    std::unique_ptr<FrameParser> parser;
};

// Polls pred every 2 ms and returns true as soon as it holds. It returns false once more than
// timeout (3 s by default) has passed.
template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds timeout = 3s)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

}  // namespace

TEST(Loopback, ConnectsAndFeedsOnItsOwnThread)
{
    SimulatedAmplifier sim;
    LoopbackTransport transport(sim);
    FakeLink link(transport);
    EXPECT_EQ(transport.kind(), TransportKind::Serial);
    EXPECT_FALSE(transport.alive());
    // connect runs exactly one probe here, and the simulator's answer fills the identity slot with
    // kIdentityReady.
    ASSERT_TRUE(transport.connect(link));
    EXPECT_TRUE(transport.alive());
    EXPECT_EQ(link.probes.load(), 1);
    EXPECT_EQ(link.state->table.value(slot::kIdentity), kIdentityReady);

    ASSERT_TRUE(transport.send(build_frame(cmd::kSendAll, Bytes{0})));
    // kSendAll makes the simulator answer every slot. The bytes arrive on another thread, so the
    // count is polled.
    EXPECT_TRUE(eventually([&] { return link.state->table.count_received() == kSlotCount; }));
    const auto feeders = link.feeders();
    // Exactly one thread delivered all of the bytes.
    ASSERT_EQ(feeders.size(), 1u);
    EXPECT_NE(*feeders.begin(), std::this_thread::get_id());  // never on the sender's thread

    transport.close();
    EXPECT_FALSE(transport.alive());
    // After close, send fails and the frame never reaches the simulator, so kSendAll is still
    // counted once.
    EXPECT_FALSE(transport.send(build_frame(cmd::kRead, Bytes{0, 0})));
    EXPECT_EQ(sim.frames_received(cmd::kSendAll), 1u);
    transport.close();  // twice is harmless
}

TEST(Loopback, KeepsProbingASilentDeviceUntilTheRunFlagDrops)
{
    SimulatedAmplifier sim;
    // set_silent_after(0) makes the simulator stop answering. connect keeps probing while
    // running() is true, so it runs on a worker thread.
    sim.set_silent_after(0);
    LoopbackTransport transport(sim);
    FakeLink link(transport);
    std::atomic<bool> result{true};
    std::thread worker([&] { result = transport.connect(link); });
    EXPECT_TRUE(eventually([&] { return link.probes.load() >= 3; }));
    // Dropping the flag ends the probing loop, and connect returns false with the transport not
    // alive.
    link.running_flag = false;
    worker.join();
    EXPECT_FALSE(result.load());
    EXPECT_FALSE(transport.alive());

    // The same transport connects once the device talks again.
    sim.set_silent_after(-1);
    link.running_flag = true;
    EXPECT_TRUE(transport.connect(link));
    transport.close();  // the link goes before the transport
}

TEST(Loopback, CloseFromAnotherThreadEndsConnect)
{
    SimulatedAmplifier sim;
    sim.set_silent_after(0);
    LoopbackTransport transport(sim);
    FakeLink link(transport);
    // close on the main thread must end the probing loop; without that, join would wait forever.
    std::thread worker([&] { EXPECT_FALSE(transport.connect(link)); });
    EXPECT_TRUE(eventually([&] { return link.probes.load() >= 1; }));
    transport.close();
    worker.join();
}

TEST(Loopback, LatentAnswersArriveInOrder)
{
    SimulatedAmplifier sim;
    LoopbackTransport transport(sim);
    FakeLink link(transport);
    ASSERT_TRUE(transport.connect(link));
    // The 20 ms latency delays each answer, so all three frames are in flight together.
    sim.set_latency_ms(20);
    const int before = link.good.load();
    // The same slot changes between the two reads: the later value must win.
    transport.send(build_frame(cmd::kRead, read_entries({12})));
    transport.send(build_frame(cmd::kWrite, write_entries({{12, 5}})));
    transport.send(build_frame(cmd::kRead, read_entries({12})));
    // before is counted after connecting, so this waits for exactly the three new frames.
    ASSERT_TRUE(eventually([&] { return link.good.load() == before + 3; }));
    // A final value of 5 means the second read's answer was applied after the first read's answer.
    EXPECT_EQ(link.state->table.value(12), 5);
    transport.close();
}
