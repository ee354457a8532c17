// The USB HID transport against a fake device: report framing both ways, reassembly
// limits, the single-user lock, and the reader's end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <random>

#include "link/hid_transport.h"
#include "fake_hid.h"
#include "recording_host.h"
#include "text/text_row.h"
#include "text/window_rows.h"

namespace platform = qrt::platform;
namespace text = qrt::text;
namespace fakes = qrt::fakes;
using namespace qrt::link;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

// An amplifier behind the fake device: records output reports, reassembles them and
// answers "read slot 0" with slot 0 = 0x0FFF.
class ScriptedAmp {
public:
    // The hooks capture this, so the object must stay where it was built for as long as the device
    // is used.
    ScriptedAmp()
    {
        device->write_report = [this](std::span<const std::uint8_t, kHidReportSize> r) { return on_write(r); };
        // Reads block on the input queue until a report arrives or the timeout passes.
        device->read_report = [this](HidReport& r, std::chrono::milliseconds t) { return input.pop(r, t); };
    }

    // Cuts the frame into input reports with the envelope, and queues them for the transport's
    // reader.
    void send_frame(const Bytes& frame)
    {
        for (const auto& r : hid_reports_for(frame))
            input.push(r);
    }
    // Returns a copy taken under the same mutex that on_write holds while appending.
    std::vector<HidReport> written()
    {
        std::lock_guard lock(mutex_);
        return written_;
    }
    void forget_written()
    {
        std::lock_guard lock(mutex_);
        written_.clear();
    }

    std::shared_ptr<fakes::FakeHidDevice> device = std::make_shared<fakes::FakeHidDevice>();
    fakes::ReportQueue input;
    // When false, the write hook reports failure and records nothing. Tests use this to make a
    // send fail.
    std::atomic<bool> accept_writes{true};

private:
    // Each accepted report is recorded raw, then pushed to the assembler. The scanner sees only
    // complete messages, so frames are answered only once fully written.
    bool on_write(std::span<const std::uint8_t, kHidReportSize> report)
    {
        if (!accept_writes.load())
            return false;
        std::lock_guard lock(mutex_);
        written_.emplace_back();
        std::copy(report.begin(), report.end(), written_.back().begin());
        const auto message = assembler_.push(report);
        if (!message.empty())
            scanner_.feed(message.data(), message.size());
        return true;
    }
    void on_frame(const FrameView& f)
    {
        // Answers only the two-byte read of slot 0, with slot 0 = 0x0FFF. That request is the
        // probe a connect waits for.
        if (f.command == cmd::kRead && f.payload.size() == 2 && f.payload[0] == 0 && f.payload[1] == 0)
            send_frame(build_frame(cmd::kRead, Bytes{0, 0, 0x0F, 0xFF}));
    }

    std::mutex mutex_;
    std::vector<HidReport> written_;
    HidAssembler assembler_;
    FrameScanner scanner_{[this](const FrameView& f) { on_frame(f); }};
};

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        // mkdtemp replaces the XXXXXX in place, so the template must be a writable array.
        char name[] = "/tmp/qrt-hid-XXXXXX";
        path = ::mkdtemp(name);
    }
    // Removes the directory and everything in it, including the lock file the transport created.
    ~TempDir() { std::filesystem::remove_all(path); }
};

class HidTransportTest : public ::testing::Test {
protected:
    HidTransportTest()
    {
        // The raw pointer is kept before ownership moves into the transport, so tests can still
        // reach the backend's counters and presence flag.
        auto backend = std::make_unique<fakes::FakeHidBackend>(amp.device);
        backend_ = backend.get();
        transport = std::make_unique<HidTransport>(std::move(backend), dir.path.string());
        ctx.attach(*transport);
    }
    ~HidTransportTest() override
    {
        // The link context is stopped before the transport is closed. Members then go in reverse
        // order: transport first, the temp directory last.
        ctx.stop();
        transport->close();
    }

    // At factor 5 a 2000 ms clock pause lasts 400 ms of real time.
    platform::FastClock clock{5};
    TempDir dir;
    ScriptedAmp amp;
    fakes::FakeLink ctx{clock};
    fakes::FakeHidBackend* backend_ = nullptr;
    std::unique_ptr<HidTransport> transport;
};

Bytes frame_of_size(std::size_t size)
{
    // For a 64-byte frame: 64 − kFrameOverhead payload bytes, with the rest made up by start,
    // length, command and check bytes.
    Bytes payload(size - kFrameOverhead);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(0x80 + i);  // 0x80 bytes inside must not matter
    return build_frame(cmd::kWrite, payload);
}

}  // namespace

TEST(HidLock, NameFollowsTheIds) { EXPECT_EQ(hid_lock_name(), "HID_VID_4084_PID_4357"); }

TEST_F(HidTransportTest, ConnectsOnceTheProbeIsAnswered)
{
    // Returns true only after the scripted amplifier has answered the read of slot 0.
    ASSERT_TRUE(transport->connect(ctx));
    EXPECT_TRUE(ctx.connected());
    EXPECT_TRUE(transport->alive());
    EXPECT_EQ(transport->describe(), "fake-hid-0");
    EXPECT_EQ(ctx.probes(), 1);
}

TEST_F(HidTransportTest, FrameToDeviceIsEnvelopedAndCutIntoZeroPaddedReports)
{
    ASSERT_TRUE(transport->connect(ctx));
    amp.forget_written();
    const Bytes frame = frame_of_size(64);  // 69 message bytes: 64 + 5

    ASSERT_TRUE(transport->send(frame));

    const auto reports = amp.written();
    ASSERT_EQ(reports.size(), 2u);
    // Report byte 0 is zero. Then come the envelope (AE 1E, total 0x0040 = 64, C8) and the first
    // 59 frame bytes, 65 bytes in all. The second report carries the last 5 frame bytes after its
    // zero byte, padded with zeros.
    Bytes expected_first{0, 0xAE, 0x1E, 0x00, 64, 0xC8};
    expected_first.insert(expected_first.end(), frame.begin(), frame.begin() + 59);
    EXPECT_EQ(Bytes(reports[0].begin(), reports[0].end()), expected_first);
    Bytes expected_second(kHidReportSize, 0);
    std::copy(frame.begin() + 59, frame.end(), expected_second.begin() + 1);
    EXPECT_EQ(Bytes(reports[1].begin(), reports[1].end()), expected_second);
    EXPECT_TRUE(ctx.connected());
}

TEST_F(HidTransportTest, ConnectedFollowsEveryFrameWrite)
{
    ASSERT_TRUE(transport->connect(ctx));
    // Connected status follows the result of each send, not just of the connect.
    amp.accept_writes.store(false);
    EXPECT_FALSE(transport->send(frame_of_size(7)));
    EXPECT_FALSE(ctx.connected());
    amp.accept_writes.store(true);
    EXPECT_TRUE(transport->send(frame_of_size(7)));
    EXPECT_TRUE(ctx.connected());
}

TEST_F(HidTransportTest, FrameSplitOverTwoInputReportsIsDeliveredOnceComplete)
{
    ASSERT_TRUE(transport->connect(ctx));
    const std::size_t before = ctx.frames().size();
    const Bytes frame = frame_of_size(61);
    const auto reports = hid_reports_for(frame);
    // 61 frame bytes: 59 go after the header in the first report and 2 in the second.
    ASSERT_EQ(reports.size(), 2u);  // 59 frame bytes after the header, then 2

    amp.input.push(reports[0]);
    // Gives the reader time to process the first report before checking that nothing was
    // delivered.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ctx.frames().size(), before) << "half a frame must not be delivered";
    amp.input.push(reports[1]);
    HidReport stray{};  // a report without a header after the message
    // An all-zero report after the complete message has no header, so it must not start or add a
    // frame.
    amp.input.push(stray);

    ASSERT_TRUE(ctx.wait_frames(before + 1, 2s));
    std::this_thread::sleep_for(20ms);
    const auto frames = ctx.frames();
    ASSERT_EQ(frames.size(), before + 1);
    // The delivered frame is the command and payload only: the start and length bytes and the two
    // check bytes are dropped.
    EXPECT_EQ(frames.back(), Bytes(frame.begin() + 2, frame.end() - 2));
}

TEST(HidAssembler, HostileReportsNeverOverrunTheBuffer)
{
    // Random headers with any announced total, continuation reports and odd sizes: every
    // message handed out is inside the buffer and exactly as long as announced.
    std::mt19937 rng(812);
    HidAssembler assembler;
    std::size_t announced = 0;
    int delivered = 0;
    for (int i = 0; i < 20000; ++i) {
        HidReport report{};
        // Report sizes range from 0 to the full report size inclusive, so short and empty pushes
        // are covered.
        const std::size_t size = rng() % (kHidReportSize + 1);
        for (auto& b : report)
            b = static_cast<std::uint8_t>(rng());
        // About one report in four of at least 6 bytes gets the header markers. Half of those
        // announce a total under 200 so that messages can complete; the rest keep a random total
        // of up to 65535.
        if (rng() % 4 == 0 && size >= 6) {
            report[1] = 0xAE, report[2] = 0x1E, report[5] = 0xC8;
            if (rng() % 2)
                report[3] = 0, report[4] = static_cast<std::uint8_t>(rng() % 200);
            // Tracks the total of the most recent header. A message handed out must be exactly
            // that long.
            announced = std::size_t{report[3]} << 8 | report[4];
        }
        const auto message = assembler.push(std::span<const std::uint8_t>(report.data(), size));
        ASSERT_LE(assembler.fill(), HidAssembler::kCapacity);
        if (!message.empty()) {
            ++delivered;
            ASSERT_EQ(message.size(), announced);
            ASSERT_LE(message.size(), HidAssembler::kCapacity);
        }
    }
    EXPECT_GT(delivered, 100);
}

TEST(HidAssembler, LongMessageCompletesAndLostHeaderRestartsAt959)
{
    HidAssembler assembler;
    Bytes message(1000);
    for (std::size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<std::uint8_t>(i * 7);
    // The same cut as the device uses; hid_reports_for adds the envelope.
    Bytes frame_like = message;
    // Only the last push completes the message, so out keeps the final result.
    std::span<const std::uint8_t> out;
    for (const auto& r : hid_reports_for(frame_like))
        out = assembler.push(r);
    EXPECT_EQ(Bytes(out.begin(), out.end()), message);

    HidAssembler headless;
    HidReport junk{};
    junk.fill(0x11);
    for (int i = 0; i < 15; ++i)
        headless.push(junk);
    // Each header-less report adds 64 bytes, one report minus its leading byte.
    EXPECT_EQ(headless.fill(), 960u);  // 15 * 64: one past the restart mark
    headless.push(junk);
    // Past 959 the buffer starts over, keeping only the newest report's 64 bytes.
    EXPECT_EQ(headless.fill(), 64u);
}

TEST_F(HidTransportTest, SilenceKeepsTheReaderAndAReadErrorEndsIt)
{
    ASSERT_TRUE(transport->connect(ctx));
    ASSERT_TRUE(ctx.connected());
    // Read timeouts with no report must not end the reader or the connection.
    std::this_thread::sleep_for(300ms);  // several read timeouts without a report
    EXPECT_TRUE(transport->alive());
    EXPECT_TRUE(ctx.connected());

    // From here every read fails. The loop polls for up to 2 s for the reader to end.
    amp.input.fail();
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (transport->alive() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    EXPECT_FALSE(transport->alive());
    EXPECT_FALSE(ctx.connected());
}

TEST_F(HidTransportTest, ReconnectsAfterTheReaderEnded)
{
    ASSERT_TRUE(transport->connect(ctx));
    amp.input.fail();
    while (transport->alive())
        std::this_thread::sleep_for(2ms);
    amp.input.recover();
    ASSERT_TRUE(transport->connect(ctx));
    // Each connect opens the device again: one open before the failure and one after it.
    EXPECT_EQ(backend_->opens.load(), 2);
    EXPECT_TRUE(transport->alive());
}

TEST_F(HidTransportTest, BlockedChannelIsReportedUntilTheOtherHolderLetsGo)
{
    // A second descriptor takes the exclusive lock first, so the transport's connect has to wait.
    const int other = ::open(transport->lock_path().c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    auto connected = std::async(std::launch::async, [&] { return transport->connect(ctx); });
    // Reported at once, then after each 2000 ms clock pause (400 ms real): twice in 700 ms.
    std::this_thread::sleep_for(700ms);
    ::close(other);
    // Releasing the other lock lets the waiting connect finish and return true.
    ASSERT_TRUE(connected.get());

    const auto boxes = ctx.recording_host().boxes();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_LE(boxes.size(), 3u);
    // The message text is the lock name followed by the translated blocked-channel text.
    EXPECT_EQ(boxes[0].text, std::string("HID_VID_4084_PID_4357") + text::tr(text::link_messages::kChannelBlocked));
    EXPECT_EQ(boxes[0].caption, "");
}

TEST_F(HidTransportTest, LockIsHeldForTheTransportsLife)
{
    ASSERT_TRUE(transport->connect(ctx));
    const auto path = transport->lock_path();
    const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // While the transport exists, a non-blocking exclusive lock from another descriptor fails.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    transport->close();
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "close keeps the lock";
    ctx.stop();
    transport.reset();
    // Only destroying the transport releases the lock.
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    // A fresh transport is built because the fixture's destructor calls close on it.
    transport = std::make_unique<HidTransport>(std::make_unique<fakes::FakeHidBackend>(amp.device), dir.path.string());
    ctx.attach(*transport);
}

TEST_F(HidTransportTest, StopEndsTheSearchForAnAbsentDevice)
{
    // With the device absent, connect keeps searching until the link is stopped and the transport
    // closed.
    backend_->present.store(false);
    auto connected = std::async(std::launch::async, [&] { return transport->connect(ctx); });
    std::this_thread::sleep_for(50ms);
    ctx.stop();
    transport->close();
    // A stopped search returns false without showing any message.
    EXPECT_FALSE(connected.get());
    EXPECT_EQ(ctx.recording_host().boxes().size(), 0u) << "no messages while searching";
}

TEST(HidHardware, ProbesARealAmplifier)
{
    auto backend = make_hidapi_backend();
    // Skips when no device with these ids is enumerated.
    if (backend->enumerate(kHidVendorId, kHidProductId).empty())
        GTEST_SKIP() << "no amplifier on USB";
    platform::RealClock clock;
    fakes::FakeLink ctx(clock);
    HidTransport transport(std::move(backend));
    ctx.attach(transport);
    auto connected = std::async(std::launch::async, [&] { return transport.connect(ctx); });
    if (connected.wait_for(5s) != std::future_status::ready) {
        ctx.stop();
        transport.close();
        // Waits for the connect task to finish after stop and close end its search, before the
        // test skips.
        connected.get();
        GTEST_SKIP() << "the device did not answer (held by another program?)";
    }
    EXPECT_TRUE(connected.get());
    ctx.stop();
    transport.close();
}
