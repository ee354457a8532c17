// The real link engine against the simulated amplifier: handshake, read-back, write
// pacing and acknowledgements, loss of the device and reconnection, protection, stop,
// the same read-back over a pseudo-terminal and TCP, and a lossy soak.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "fake_hid.h"
#include "link/frame.h"
#include "link/frame_scanner.h"
#include "link/hid_transport.h"
#include "link/link_engine.h"
#include "link/serial_transport.h"
#include "link/wifi_transport.h"
#include "recording_host.h"
#include "sim/hid_report_peer.h"
#include "sim/loopback_transport.h"
#include "sim/pty_server.h"
#include "sim/simulated_amplifier.h"
#include "sim/tcp_server.h"
#include "text/shared_rows.h"

namespace qrt::link {
namespace {

using namespace std::chrono_literals;
using Msg = fakes::RecordingHost::Message;

// Forwards to another transport and counts, per slot, the write entries that went out.
class SpyTransport final : public Transport {
public:
    explicit SpyTransport(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}
    TransportKind kind() const override { return inner_->kind(); }
    bool connect(TransportContext& link) override { return inner_->connect(link); }
    bool alive() const override { return inner_->alive(); }
    void close() override { inner_->close(); }
    std::string describe() const override { return inner_->describe(); }
    // Write frames carry the command at index 2 and 4-byte entries from index 3 up to the check
    // bytes. A 9-byte frame with one entry: k = 3 counts the slot, and k = 7 stops because 11 > 7.
    // Each entry's slot is its first two bytes, big-endian.
    bool send(std::span<const std::uint8_t> frame) override
    {
        if (frame.size() > 5 && frame[2] == cmd::kWrite) {
            std::lock_guard lock(mutex_);
            for (std::size_t k = 3; k + 4 <= frame.size() - 2; k += 4)
                ++writes_[frame[k] << 8 | frame[k + 1]];
        }
        return inner_->send(frame);
    }
    int writes_of(int slot) const
    {
        std::lock_guard lock(mutex_);
        const auto it = writes_.find(slot);
        // Slots never written count as zero.
        return it == writes_.end() ? 0 : it->second;
    }

private:
    std::unique_ptr<Transport> inner_;
    mutable std::mutex mutex_;
    std::map<int, int> writes_;
};

// A folder of this test's own for the USB single-user lock.
std::string fs_temp_dir()
{
    // The process id keeps parallel test runs from sharing a lock directory. The directory is
    // created if missing and left in place afterwards.
    const std::string dir = ::testing::TempDir() + "qrt-hid-lock-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    return dir;
}

bool has_send(const fakes::RecordingHost& h, Msg m)
{
    // Messages sent and messages posted are kept apart by the host. These helpers search the sent
    // list.
    const auto s = h.sends();
    return std::find(s.begin(), s.end(), m) != s.end();
}

int count_sends(const fakes::RecordingHost& h, Msg m)
{
    const auto s = h.sends();
    return static_cast<int>(std::count(s.begin(), s.end(), m));
}

bool has_post(const fakes::RecordingHost& h, Msg m)
{
    const auto p = h.posts();
    return std::find(p.begin(), p.end(), m) != p.end();
}

const Msg kConnected{platform::kMsgLink, linkmsg::kConnection, linkmsg::kConnected};
const Msg kLost{platform::kMsgLink, linkmsg::kConnection, linkmsg::kDisconnected};
const Msg kRefreshDone{platform::kMsgLink, linkmsg::kRefreshDone, 0};

// Slots whose PC value legitimately differs from the device's after a refresh: the mode
// register (set from mode information answers) and controller presence (written by the PC).
bool comparable(int s) { return s != slot::kModeRegister && s != slot::kControllerPresence; }

class LinkEngineTest : public ::testing::Test {
protected:
    explicit LinkEngineTest(unsigned clock_factor = 1) : clock_(clock_factor) {}

    // The engine takes the state, host and clock by reference. The transport must be set before
    // start.
    void start_with(std::unique_ptr<Transport> transport)
    {
        engine_ = std::make_unique<LinkEngine>(*state_, host_, clock_);
        engine_->set_transport(std::move(transport));
        ASSERT_TRUE(engine_->start());
    }
    void start_loopback()
    {
        // The engine owns the spy. The raw pointer is kept only to read its write counts.
        auto spy = std::make_unique<SpyTransport>(std::make_unique<sim::LoopbackTransport>(amp_));
        spy_ = spy.get();
        start_with(std::move(spy));
    }
    bool wait_ready(std::chrono::milliseconds timeout = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // Ready means the engine has reached its idle loop. The loop polls every 5 ms until the
        // deadline.
        while (!engine_->in_idle_loop()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    template <class Pred>
    static bool eventually(Pred pred, std::chrono::milliseconds timeout = 10s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    void expect_table_equals_device()
    {
        const auto device = amp_.slot_values();
        int differ = 0;
        // Every comparable slot is checked. Only the first four differences are printed, but all
        // of them are counted.
        for (int s = 0; s < kSlotCount; ++s)
            if (comparable(s) && state_->table.value(s) != device[s] && ++differ < 5)
                ADD_FAILURE() << "slot " << s << ": PC " << state_->table.value(s) << ", device " << device[s];
        EXPECT_EQ(differ, 0);
    }
    void TearDown() override
    {
        // Stopping here ends the worker before the engine, which is declared last, is destroyed
        // ahead of the state, host and clock it refers to.
        if (engine_)
            engine_->stop();
    }

    platform::FastClock clock_;
    sim::SimulatedAmplifier amp_;
    fakes::RecordingHost host_;
    std::unique_ptr<DeviceState> state_ = std::make_unique<DeviceState>();
    std::unique_ptr<LinkEngine> engine_;
    SpyTransport* spy_ = nullptr;
};

class AcceleratedLinkTest : public LinkEngineTest {
protected:
    // A clock factor of 8 shortens the engine's timeouts in real time.
    AcceleratedLinkTest() : LinkEngineTest(8) {}
};

TEST_F(LinkEngineTest, HandshakeAndReadBackMirrorTheDevice)
{
    start_loopback();
    ASSERT_TRUE(wait_ready());
    // The connecting status is sent twice before the link is up.
    EXPECT_EQ(count_sends(host_, {platform::kMsgLink, linkmsg::kConnection, linkmsg::kConnecting}), 2);
    EXPECT_TRUE(has_send(host_, kConnected));
    EXPECT_TRUE(has_post(host_, kRefreshDone));
    EXPECT_TRUE(has_post(host_, {platform::kMsgLink, linkmsg::kSlotChanged, 1933}));
    EXPECT_EQ(state_->identity.device_type.load(), sim::kSimDeviceType);
    EXPECT_EQ(state_->table.value(0), 0x0FFF);
    expect_table_equals_device();
    // Device modes 1 to 8 are kept in name entries 0 to 7.
    for (int m = 1; m <= 8; ++m)
        EXPECT_EQ(state_->mode_names.name(m - 1), amp_.mode_name(m));
}

TEST_F(LinkEngineTest, OneChangedSlotIsSentOnceAndAgainWhenChangedBeforeItsEcho)
{
    start_loopback();
    ASSERT_TRUE(wait_ready());

    // (How soon it goes out is measured by the write-to-acknowledgement benchmark.)
    state_->table.write_value(300, 1234);
    ASSERT_TRUE(eventually([&] { return amp_.slot(300) == 1234; }, 2s));
    ASSERT_TRUE(eventually([&] { return state_->table[300].pending.load() == 0; }, 2s));
    // The extra wait shows that an acknowledged value is not sent a second time.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(spy_->writes_of(300), 1);

    // The echo of the first value comes late; the slot changes again before it arrives.
    amp_.set_latency_ms(150);
    state_->table.write_value(301, 1);
    ASSERT_TRUE(eventually([&] { return amp_.slot(301) == 1; }, 2s));
    state_->table.write_value(301, 2);
    // Pending clears only once an echo matches the latest value, 2, so a second write must have
    // gone out.
    ASSERT_TRUE(eventually([&] { return amp_.slot(301) == 2 && state_->table[301].pending.load() == 0; }, 5s));
    EXPECT_GE(spy_->writes_of(301), 2);
    EXPECT_EQ(state_->table.value(301), 2);
}

TEST_F(AcceleratedLinkTest, SilentDeviceEndsTheConnectionAndTheLinkReconnects)
{
    start_loopback();
    ASSERT_TRUE(wait_ready());
    amp_.set_silent_after(0);
    // 1500 clock ms of silence then the miss limit of frames: under a second real time at
    // this clock, and the main window hears of it.
    ASSERT_TRUE(host_.wait_until([](const auto& h) { return has_send(h, kLost); }, 5s));
    EXPECT_FALSE(engine_->is_connected());

    // A negative value ends the silence, and the engine must reconnect on its own.
    amp_.set_silent_after(-1);
    ASSERT_TRUE(host_.wait_until([](const auto& h) { return count_sends(h, kConnected) >= 2; }, 20s));
    ASSERT_TRUE(wait_ready());
    state_->table.write_value(400, 77);
    EXPECT_TRUE(eventually([&] { return amp_.slot(400) == 77; }, 5s));
}

TEST_F(AcceleratedLinkTest, ProtectedModeRefusesTheReadBack)
{
    start_loopback();
    ASSERT_TRUE(wait_ready());
    amp_.protect_active_mode();
    // Another controller changes a slot behind the console's back. The read-back learns
    // of the protection before it reads anything: the very next one is refused.
    std::vector<std::uint8_t> entry;
    append_write_entry(entry, 500, 4321);
    const auto frame = build_frame(cmd::kWrite, entry);
    // Feeding a write frame directly to the amplifier changes slot 500 without the engine knowing.
    amp_.receive(frame.data(), frame.size());
    engine_->queue_job(job::kRefreshAfterRecall);
    ASSERT_TRUE(host_.wait_until([](const auto& h) { return !h.boxes().empty(); }, 10s));
    EXPECT_EQ(host_.boxes().back().text, text::tr(text::kEncryptedModeUnreadable));
    EXPECT_NE(state_->table.value(500), 4321);
}

TEST_F(AcceleratedLinkTest, ProtectedModeIsNotReadWhenTheLinkConnects)
{
    amp_.protect_active_mode();
    amp_.set_slot(500, 4321);
    start_loopback();
    ASSERT_TRUE(wait_ready());
    const auto boxes = host_.boxes();
    // Exactly one message: the refusal. No read-back values are applied.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, text::tr(text::kEncryptedModeUnreadable));
    EXPECT_NE(state_->table.value(500), 4321);
}

TEST_F(AcceleratedLinkTest, StoppingDuringAReadBackReportsNoFailure)
{
    start_loopback();
    ASSERT_TRUE(wait_ready());
    // With half of all frames dropped, the read-back needs many repeated requests.
    amp_.set_drop_probability(0.5);  // the repair passes now wait out many requests
    const std::size_t before = host_.progress().size();
    engine_->queue_job(job::kRefreshAfterRecall);
    const std::string reading = text::tr(text::kReadDeviceDataProgress);
    // Well into the repair passes: the progress has moved on from the bulk phase.
    ASSERT_TRUE(host_.wait_until(
        [&](const auto& h) {
            const auto p = h.progress();
            // Searches only the progress entries recorded after this job was queued. The min
            // guards against a list shorter than before.
            const auto shown = std::find_if(p.begin() + static_cast<std::ptrdiff_t>(std::min(before, p.size())), p.end(),
                                            [&](const auto& e) { return e.call == "show" && e.title == reading; });
            return p.end() - shown > 20;
        },
        10s));
    engine_->stop();
    // Any message box shown after stop counts as a failure.
    for (const auto& box : host_.boxes())
        ADD_FAILURE() << "message: " << box.text;
}

TEST_F(LinkEngineTest, StopWhileWaitingEndsTheWorkerPromptly)
{
    start_loopback();
    ASSERT_TRUE(wait_ready());
    amp_.set_silent_after(0);
    // The amplifier is silent, so this write is never acknowledged.
    state_->table.write_value(600, 5);  // the worker now waits for an echo that never comes
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(engine_->stop());  // true: the worker ended within its 2000 ms
}

TEST_F(LinkEngineTest, ReadBackOverAPseudoTerminal)
{
    sim::PtyServer pty(amp_);
    std::string error;
    ASSERT_TRUE(pty.start(&error)) << error;
    SerialOptions options;
    // The serial transport opens the pseudo-terminal's path as its port.
    options.port = pty.path();
    start_with(std::make_unique<SerialTransport>(options));
    ASSERT_TRUE(wait_ready());
    expect_table_equals_device();
}

TEST_F(LinkEngineTest, ReadBackOverTcp)
{
    sim::TcpServer tcp(amp_);
    std::string error;
    // Port 0 lets the system choose a free port, which is read back through tcp.port().
    ASSERT_TRUE(tcp.start(0, false, &error)) << error;
    WifiOptions options;
    ASSERT_TRUE(parse_wifi_target("127.0.0.1:" + std::to_string(tcp.port()), options));
    engine_ = std::make_unique<LinkEngine>(*state_, host_, clock_);
    // The engine is built by hand because the wifi transport needs the engine's own wifi object.
    engine_->set_transport(std::make_unique<WifiTransport>(engine_->wifi(), options));
    ASSERT_TRUE(engine_->start());
    ASSERT_TRUE(wait_ready(30s));
    expect_table_equals_device();
}

TEST_F(LinkEngineTest, ReadBackAndWritesOverUsbHidReports)
{
    // The HID transport against the amplifier's own report stream: envelope, 65-byte
    // reports and reassembly on both sides.
    sim::HidReportPeer peer(amp_);
    auto device = std::make_shared<fakes::FakeHidDevice>();
    device->write_report = [&](std::span<const std::uint8_t, kHidReportSize> r) {
        peer.write_report(r);
        return true;
    };
    // The read hook returns a byte count: 65 for a report, 0 when none arrived in time.
    device->read_report = [&](HidReport& r, std::chrono::milliseconds t) { return peer.read_report(r, t) ? 65 : 0; };
    start_with(std::make_unique<HidTransport>(std::make_unique<fakes::FakeHidBackend>(device), fs_temp_dir()));
    const bool ready = wait_ready();
    if (ready) {
        EXPECT_EQ(engine_->transport()->kind(), TransportKind::Hid);
        expect_table_equals_device();
        state_->table.write_value(800, 4242);
        EXPECT_TRUE(eventually([&] { return amp_.slot(800) == 4242 && state_->table[800].pending.load() == 0; }, 5s));
    }
    engine_->stop();  // before the peer the reader reads from goes away
    // Readiness is checked only after stop, so the engine is always stopped before the peer goes
    // away.
    EXPECT_TRUE(ready);
    for (const auto& box : host_.boxes())
        ADD_FAILURE() << "message: " << box.text;
}

TEST_F(AcceleratedLinkTest, LossySoakEndsWithTheDeviceEqualToTheTable)
{
    start_loopback();
    ASSERT_TRUE(wait_ready());
    amp_.set_seed(11);
    // The seeds are fixed, so the drops and corruptions repeat on each run.
    amp_.set_drop_probability(0.03);
    amp_.set_corrupt_probability(0.03);

    std::mt19937 rng(5);
    std::map<int, std::uint16_t> written;
    for (int i = 0; i < 3000; ++i) {
        int s;
        do
            s = 1 + static_cast<int>(rng() % (kSlotCount - 1));
        while (s == slot::kActiveMode || s == slot::kModeRegister || s == slot::kControllerPresence ||
               s == slot::kDeviceAction);
        const auto v = static_cast<std::uint16_t>(rng());
        state_->table.write_value(s, v);
        // Only the last value written to each slot counts, as the map keeps only that.
        written[s] = v;
        if (i % 50 == 0)
            std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(eventually(
        [&] {
            for (const auto& [s, v] : written)
                if (state_->table[s].pending.load() > 0)
                    return false;
            return true;
        },
        60s));
    int wrong = 0;
    for (const auto& [s, v] : written)
        if (amp_.slot(s) != v && ++wrong < 5)
            ADD_FAILURE() << "slot " << s << ": device " << amp_.slot(s) << ", table " << v;
    EXPECT_EQ(wrong, 0);
    // The lossy link must not have been judged lost.
    EXPECT_TRUE(engine_->is_connected());
}

}  // namespace
}  // namespace qrt::link
