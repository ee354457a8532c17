// The serial transport against a pseudo-terminal that plays the amplifier, and the
// port-name rules.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <set>

#include "link/frame.h"
#include "link/frame_scanner.h"
#include "link/serial_ports.h"
#include "link/serial_transport.h"
#include "recording_host.h"

using namespace qrt::link;
using namespace std::chrono_literals;
namespace fakes = qrt::fakes;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The amplifier's end of a pty: collects the frames the PC sends and, if asked to,
// answers "read slot 0".
class PtyDevice {
public:
    // Opens the master side of a new pseudo-terminal and makes its slave usable; the slave's path
    // is what the transport under test opens. The master is non-blocking, and a reader thread
    // starts at once.
    explicit PtyDevice(bool answer) : answer_(answer)
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        // ptsname gives the slave's path.
        slave_ = ::ptsname(master_);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        thread_ = std::thread([this] { run(); });
    }
    // The hang-up stops the reader before the master is closed.
    ~PtyDevice() { hang_up(); }

    const std::string& slave() const { return slave_; }

    // One write() from the device side, however long.
    void write_all(const Bytes& bytes)
    {
        // A non-blocking write may take only part of the data, so it loops. When the pty has no
        // room it waits up to 2 s and throws if room never comes. The lock keeps the reader
        // thread's answers and a test's write from interleaving.
        std::lock_guard lock(write_mutex_);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const auto n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            pollfd room{master_, POLLOUT, 0};
            if (::poll(&room, 1, 2000) <= 0)
                throw std::runtime_error("pty full");
        }
    }
    // The frames the PC sent, command byte first.
    std::vector<Bytes> frames()
    {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    bool wait_frames(std::size_t n, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, timeout, [&] { return frames_.size() >= n; });
    }
    // The device goes away: the PC's side sees a hang-up.
    void hang_up()
    {
        // The stop flag and join come before close, so the reader never polls a closed descriptor.
        // Setting master_ to -1 makes a second call, as from the destructor, harmless.
        stop_.store(true);
        if (thread_.joinable())
            thread_.join();
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    // Each turn polls for 5 ms, so the thread sees the stop flag quickly; it reads only when
    // POLLIN is reported.
    void run()
    {
        Bytes buffer(4096);
        while (!stop_.load()) {
            pollfd in{master_, POLLIN, 0};
            ::poll(&in, 1, 5);
            const auto n = (in.revents & POLLIN) ? ::read(master_, buffer.data(), buffer.size()) : -1;
            if (n > 0)
                scanner_.feed(buffer.data(), static_cast<std::size_t>(n));
            else
                std::this_thread::sleep_for(1ms);  // no slave open yet: POLLHUP
        }
    }
    // Every frame is logged and waiters are woken, whether or not this device answers.
    void on_frame(const FrameView& f)
    {
        {
            std::lock_guard lock(mutex_);
            Bytes bytes{f.command};
            bytes.insert(bytes.end(), f.payload.begin(), f.payload.end());
            frames_.push_back(std::move(bytes));
        }
        cv_.notify_all();
        // Only a read with exactly two zero bytes is a probe. The answer has a four-byte payload
        // starting 0, 0, which FakeLink takes as the slot 0 answer.
        if (answer_ && f.command == cmd::kRead && f.payload.size() == 2 && f.payload[0] == 0 && f.payload[1] == 0)
            write_all(build_frame(cmd::kRead, Bytes{0, 0, 0x0F, 0xFF}));
    }

    bool answer_;
    int master_ = -1;
    std::string slave_;
    std::mutex write_mutex_, mutex_;
    std::condition_variable cv_;
    std::vector<Bytes> frames_;
    FrameScanner scanner_{[this](const FrameView& f) { on_frame(f); }};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Byte i is i * 37 + seed modulo 256: with seed 0 the bytes run 0, 37, 74, and byte 7 is 259 - 256
// = 3.
Bytes awkward_payload(std::size_t size, unsigned seed)
{
    // Every byte value a cooked tty would touch: CR, LF, XON, XOFF, ^C, DEL, 0x00, 0xFF.
    Bytes payload(size);
    for (std::size_t i = 0; i < size; ++i)
        payload[i] = static_cast<std::uint8_t>(i * 37 + seed);
    return payload;
}

// A command byte followed by the payload, the form in which both fakes log frames.
Bytes command_and_payload(std::uint8_t command, const Bytes& payload)
{
    Bytes b{command};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

struct SerialRig {
    // The link holds a reference to this clock, so the clock is declared first.
    qrt::platform::FastClock clock{10};
    fakes::FakeLink link{clock};
};

// Polls the predicate every millisecond, in real time, until it holds or the timeout passes.
bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 2s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace

TEST(SerialTransport, ConnectsAndCarriesFramesBothWaysIntact)
{
    PtyDevice device(true);
    SerialRig rig;
    SerialTransport transport({.port = device.slave()});
    rig.link.attach(transport);

    // connect succeeds only once the device answers a probe of slot 0.
    ASSERT_TRUE(transport.connect(rig.link));
    EXPECT_TRUE(transport.alive());
    EXPECT_EQ(transport.describe(), device.slave());
    EXPECT_EQ(transport.kind(), TransportKind::Serial);
    // The baud check runs only when the slave can be opened a second time.
    if (const int peek = ::open(device.slave().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); peek >= 0) {
        EXPECT_EQ(serial_line_baud(peek), kSerialBaud);  // TIOCEXCL lets only root in here
        ::close(peek);
    }

    // PC to device: every byte value, unchanged.
    const std::size_t already = device.frames().size();
    // connect's probes are already logged, so the new frames are counted from the earlier total.
    for (unsigned i = 0; i < 3; ++i)
        ASSERT_TRUE(transport.send(build_frame(cmd::kWrite, awkward_payload(240, i * 80))));
    ASSERT_TRUE(device.wait_frames(already + 3, 2s));
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(device.frames()[already + i], command_and_payload(cmd::kWrite, awkward_payload(240, i * 80)));

    // Device to PC: 40 frames, 4800 bytes, in one write.
    const std::size_t before = rig.link.frames().size();
    // Forty read frames with different payloads are joined into one buffer.
    Bytes burst;
    for (unsigned i = 0; i < 40; ++i) {
        const auto f = build_frame(cmd::kRead, awkward_payload(115, i));
        burst.insert(burst.end(), f.begin(), f.end());
    }
    // The burst must exceed 4096 bytes, so a reader whose buffer is that size or smaller gets it
    // in several pieces and must join frames cut at a boundary.
    ASSERT_GT(burst.size(), 4096u);
    device.write_all(burst);
    ASSERT_TRUE(rig.link.wait_frames(before + 40, 3s));
    const auto frames = rig.link.frames();
    ASSERT_EQ(frames.size(), before + 40);
    for (unsigned i = 0; i < 40; ++i)
        EXPECT_EQ(frames[before + i], command_and_payload(cmd::kRead, awkward_payload(115, i))) << "frame " << i;
    transport.close();
}

TEST(SerialTransport, ScanPassesOverMissingAndSilentPortsToTheAnsweringOne)
{
    PtyDevice silent(false), amp(true);
    SerialRig rig;
    // The candidate list holds a path that does not exist, a pty that never answers, and one that
    // does.
    SerialTransport transport({.slow = true, .list_ports = [&] {
                                   return std::vector<std::string>{"/dev/qrt-no-such-port", silent.slave(), amp.slave()};
                               }});
    rig.link.attach(transport);

    ASSERT_TRUE(transport.connect(rig.link));
    EXPECT_EQ(transport.describe(), amp.slave());
    EXPECT_EQ(transport.kind(), TransportKind::SerialSlow);
    // The silent port is probed once before the scan moves on.
    EXPECT_EQ(silent.frames().size(), 1u) << "the silent port got one probe";
    EXPECT_EQ(rig.link.disconnects(), 1) << "its failure was reported";
    transport.close();
}

TEST(SerialTransport, ConnectGivesUpPromptlyWhenTheLinkStops)
{
    PtyDevice silent(false);
    SerialRig rig;
    SerialTransport transport({.port = silent.slave()});
    rig.link.attach(transport);
    // connect runs on another thread because, against a silent device, it keeps probing until
    // stopped.
    auto connected = std::async(std::launch::async, [&] { return transport.connect(rig.link); });
    ASSERT_TRUE(silent.wait_frames(2, 2s)) << "probes are repeated";

    // Stopping the link and closing the transport must make connect return false.
    rig.link.stop();
    transport.close();
    EXPECT_FALSE(connected.get());
    EXPECT_FALSE(transport.alive());
}

TEST(SerialTransport, PortIsExclusive)
{
    PtyDevice device(true);
    SerialRig first, second;
    SerialTransport owner({.port = device.slave()});
    first.link.attach(owner);
    ASSERT_TRUE(owner.connect(first.link));

    SerialTransport intruder({.port = device.slave()});
    second.link.attach(intruder);
    // The second connect cannot open the port, so it never probes; after 100 ms its link is
    // stopped to end it.
    auto connected = std::async(std::launch::async, [&] { return intruder.connect(second.link); });
    std::this_thread::sleep_for(100ms);
    second.link.stop();
    EXPECT_FALSE(connected.get());
    EXPECT_EQ(second.link.probes(), 0);
    EXPECT_TRUE(owner.alive());
    owner.close();
}

TEST(SerialTransport, PortEndsOnHangUpOrClose)
{
    for (const bool hang_up : {true, false}) {
        SCOPED_TRACE(hang_up ? "device hung up" : "closed");
        PtyDevice device(true);
        SerialRig rig;
        SerialTransport transport({.port = device.slave()});
        rig.link.attach(transport);
        ASSERT_TRUE(transport.connect(rig.link));
        // Marked connected so the test can see the transport clear the mark when the port ends.
        rig.link.set_connected(true);

        if (hang_up)
            device.hang_up();
        else
            transport.close();
        EXPECT_TRUE(eventually([&] { return !transport.alive(); }));
        EXPECT_FALSE(rig.link.connected());
        EXPECT_GE(rig.link.wakes(), 1) << "a waiting sender is let go";
        // Once the port has ended, sending fails.
        EXPECT_FALSE(transport.send(build_frame(cmd::kRead, Bytes{0, 0})));
    }
}

TEST(SerialPorts, ComPortNames)
{
    struct Case {
        std::vector<std::string> names;
        std::vector<int> ports;
    };
    // A name must be COM followed by a number from 1 to 255. Duplicates count once, text after the
    // number is allowed but text before COM is not, and a twenty-digit number is refused.
    const Case cases[] = {
        {{"COM12"}, {12}},
        {{"COM1", "COM1"}, {1}},
        {{"LPT1", "COM3"}, {3}},
        {{"COM0", "COM256", "COM", "COMx"}, {}},
        {{"COM255", "COM7 (USB)", "\\Device\\COM9"}, {255, 7}},
        {{"COM99999999999999999999"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_com_port_names(c.names), c.ports) << ::testing::PrintToString(c.names);
}

TEST(SerialPorts, SystemListHoldsExistingDevicesOnce)
{
    // Checks only properties that any port list must have, so it passes even on a machine with no
    // serial ports.
    const auto ports = list_serial_ports();
    const std::set<std::string> unique(ports.begin(), ports.end());
    EXPECT_EQ(unique.size(), ports.size());
    for (const auto& p : ports) {
        EXPECT_TRUE(std::filesystem::exists(p)) << p;
        EXPECT_FALSE(std::filesystem::is_symlink(p)) << p << " should be resolved";
    }
}
