// The simulator's servers: pseudo-terminal, TCP with UDP discovery, and HID reports.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/fd_util.h"
#include "sim/hid_report_peer.h"
#include "sim/pty_server.h"
#include "sim/tcp_server.h"
#include "sim_harness.h"

using namespace qrt::link;
using namespace qrt::sim;
using namespace qrt::sim::test;
using namespace std::chrono_literals;

namespace {

// Reads from fd into the PC's parser until it has seen `frames` good frames.
bool read_answers(int fd, PcSide& pc, int frames, std::chrono::milliseconds timeout = 3s)
{
    // The deadline is fixed once, and each poll waits only for the time that is left.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (pc.good_frames() < frames) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // A timeout or a poll error both count as failure.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        std::uint8_t buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A read of 0 means the other end closed.
        if (n <= 0)
            return false;
        pc.parser->feed(buf, static_cast<std::size_t>(n));
    }
    return true;
}

bool send_frame(int fd, std::uint8_t command, const Bytes& payload)
{
    const Bytes f = build_frame(command, payload);
    // A single write must take the whole frame; a partial write counts as failure.
    return ::write(fd, f.data(), f.size()) == static_cast<ssize_t>(f.size());
}

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

UniqueFd tcp_client(std::uint16_t port)
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
    const sockaddr_in a = loopback(port);
    // On connect failure an invalid descriptor is returned, which callers test with valid().
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        fd.reset();
    return fd;
}

std::string udp_ask(std::uint16_t port, const std::string& text)
{
    UniqueFd fd(::socket(AF_INET, SOCK_DGRAM, 0));
    const sockaddr_in a = loopback(port);
    ::sendto(fd.get(), text.c_str(), text.size() + 1, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    pollfd p{fd.get(), POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0)
        return "(no reply)";
    char buf[1600];
    const ssize_t n = ::recv(fd.get(), buf, sizeof buf, 0);
    // A timeout yields "(no reply)" and a failed recv yields "(error)", so a failed exchange shows
    // in the mismatch message.
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "(error)";
}

}  // namespace

TEST(PtyServer, ServesFramesAndSurvivesTheSlaveBeingReopened)
{
    SimulatedAmplifier sim;
    PtyServer server(sim);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    ASSERT_FALSE(server.path().empty());
    // Each round opens the slave end again, so the server must survive the previous close.
    for (int round = 0; round < 3; ++round) {
        UniqueFd fd(::open(server.path().c_str(), O_RDWR | O_NOCTTY));
        ASSERT_TRUE(fd.valid()) << server.path();
        PcSide pc;
        ASSERT_TRUE(send_frame(fd.get(), cmd::kWrite, write_entries({{100, 10 + round}})));
        ASSERT_TRUE(send_frame(fd.get(), cmd::kSendAll, {0}));  // ~8 KB back, more than a tty buffer
        // The expected frames are 1 echo plus 33 bulk frames.
        ASSERT_TRUE(read_answers(fd.get(), pc, 1 + 33)) << "round " << round;
        EXPECT_EQ(pc.state->table.count_received(), kSlotCount);
        EXPECT_EQ(pc.state->table.value(100), 10 + round);
        EXPECT_EQ(pc.state->table.value(0), kIdentityReady);
    }
    server.stop();
    // All three bulk requests reached the simulator, one per round.
    EXPECT_EQ(sim.frames_received(cmd::kSendAll), 3u);
}

TEST(TcpServer, ServesOneClientAtATimeAndAnswersDiscovery)
{
    SimulatedAmplifier sim;
    TcpServer server(sim);
    std::string error;
    // Port 0 lets the kernel pick a port, and port() then reports the one chosen.
    ASSERT_TRUE(server.start(0, false, &error)) << error;
    ASSERT_NE(server.port(), 0);

    UniqueFd first = tcp_client(server.port());
    ASSERT_TRUE(first.valid());
    PcSide pc1;
    ASSERT_TRUE(send_frame(first.get(), cmd::kRead, read_entries({0, 12})));
    ASSERT_TRUE(read_answers(first.get(), pc1, 1));
    EXPECT_EQ(pc1.state->table.value(0), kIdentityReady);

    // A reconnecting PC takes over; the old connection is closed.
    UniqueFd second = tcp_client(server.port());
    ASSERT_TRUE(second.valid());
    PcSide pc2;
    ASSERT_TRUE(send_frame(second.get(), cmd::kDeviceInfo, {0}));
    // The device info answer is two frames: protection, then identity.
    ASSERT_TRUE(read_answers(second.get(), pc2, 2));
    EXPECT_EQ(pc2.state->identity.device_type.load(), kSimDeviceType);
    char byte;
    pollfd p{first.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    // A read of 0 means EOF: the server closed the first connection when the second client
    // connected.
    EXPECT_EQ(::read(first.get(), &byte, 1), 0);

    EXPECT_EQ(udp_ask(server.port(), "Get_IP:"), std::string("Get_IP:7F000001") + '\0');
    EXPECT_EQ(udp_ask(server.port(), "Get_LinkIP:"), std::string("Get_LinkIP:0") + '\0');
    // Setting the hotspot password stores it in the Wi-Fi settings, and the reply is the command
    // name alone.
    EXPECT_EQ(udp_ask(server.port(), "Set_HotPW:abcdefgh"), std::string("Set_HotPW:") + '\0');
    EXPECT_EQ(sim.wifi_settings().hot_pw, "abcdefgh");
    EXPECT_EQ(sim.last_wifi_text(), "Set_HotPW:abcdefgh");
    server.stop();
}

TEST(TcpServer, RepliesThatComeBackToTheSamePortAreNotAnswered)
{
    SimulatedAmplifier sim;
    TcpServer server(sim);
    std::string error;
    ASSERT_TRUE(server.start(0, false, &error)) << error;
    // A PC sharing the port: its requests come from the server's own address and port,
    // and so does every reply the server sends to it.
    UniqueFd pc(::socket(AF_INET, SOCK_DGRAM, 0));
    const int on = 1;
    ::setsockopt(pc.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(server.port());
    ASSERT_EQ(::bind(pc.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
    const sockaddr_in to = loopback(server.port());
    ::sendto(pc.get(), "Get_IP:", 8, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // A fresh request still gets its answer, so the server is still serving normally.
    EXPECT_EQ(udp_ask(server.port(), "Get_UDPPort:"), std::string("Get_UDPPort:1010") + '\0');  // still serving
    EXPECT_EQ(sim.last_wifi_text(), "Get_UDPPort:");
}

TEST(TcpServer, BusyPortIsReported)
{
    SimulatedAmplifier sim;
    TcpServer a(sim), b(sim);
    std::string error;
    ASSERT_TRUE(a.start(0, false, &error)) << error;
    // The second server cannot bind the first one's port, and its error must name that port.
    EXPECT_FALSE(b.start(a.port(), false, &error));
    EXPECT_NE(error.find(std::to_string(a.port())), std::string::npos) << error;
}

TEST(HidReportPeer, AnswerOf61BytesSpansTwoInputReports)
{
    SimulatedAmplifier sim;
    HidReportPeer peer(sim);
    Bytes entries;
    // 14 entries of 4 bytes give a 56-byte payload; with 5 bytes of framing that makes 61.
    for (int k = 0; k < 14; ++k)
        append_write_entry(entries, 200 + k, static_cast<std::uint16_t>(k));
    const Bytes frame = build_frame(cmd::kWrite, entries);  // 61 bytes, and so is its echo
    ASSERT_EQ(frame.size(), 61u);
    for (const auto& r : wrap_in_reports(frame))
        peer.write_report(r);

    // A report is 65 bytes: byte 0 is the report number, followed by 64 bytes of data.
    std::array<std::uint8_t, 65> r1{}, r2{}, extra{};
    ASSERT_TRUE(peer.read_report(r1, 1s));
    ASSERT_TRUE(peer.read_report(r2, 1s));
    // The 61-byte echo needs exactly two input reports, so a third read must time out.
    EXPECT_FALSE(peer.read_report(extra, 10ms));
    // The first report starts with a 5-byte envelope; bytes 3 and 4 hold the length 61, high byte
    // first.
    EXPECT_EQ(Bytes(r1.begin(), r1.begin() + 6), (Bytes{0, 0xAE, 0x1E, 0x00, 61, 0xC8}));
    // The other 59 bytes of the first report (65 - 6) carry the start of the frame.
    EXPECT_EQ(Bytes(r1.begin() + 6, r1.end()), Bytes(frame.begin(), frame.begin() + 59));
    EXPECT_EQ(r2[0], 0);
    EXPECT_EQ(Bytes(r2.begin() + 1, r2.begin() + 3), Bytes(frame.begin() + 59, frame.end()));
    // The second report has no envelope, only the last 2 frame bytes, and is zero-padded to its
    // full size.
    EXPECT_EQ(Bytes(r2.begin() + 3, r2.end()), Bytes(62, 0));
}

TEST(HidReportPeer, FrameOf64BytesNeedsTwoOutputReports)
{
    SimulatedAmplifier sim;
    HidReportPeer peer(sim);
    // The 45-byte text plus the 14 bytes of "Set_RouteSSID:" make the 59-byte payload.
    const std::string text = "Set_RouteSSID:" + std::string(45, 'r');  // 59 payload bytes
    const Bytes frame = build_frame(cmd::kWifiText, Bytes(text.begin(), text.end()));
    // 59 payload bytes plus 5 bytes of framing make 64, and with the 5-byte envelope the message
    // grows to 69 bytes.
    ASSERT_EQ(frame.size(), 64u);
    const auto reports = wrap_in_reports(frame);
    ASSERT_EQ(reports.size(), 2u);  // 69 message bytes
    // The first report carries 59 frame bytes, so the second holds the last 5 in bytes 1 to 5; the
    // rest is zero padding.
    EXPECT_EQ(Bytes(reports[1].begin() + 6, reports[1].end()), Bytes(59, 0));

    peer.write_report(reports[0]);
    // The frame is not passed to the simulator until the report that completes it arrives.
    EXPECT_EQ(sim.frames_received(cmd::kWifiText), 0u);
    peer.write_report(reports[1]);
    EXPECT_EQ(sim.frames_received(cmd::kWifiText), 1u);
    EXPECT_EQ(sim.wifi_settings().route_ssid, std::string(45, 'r'));
}

TEST(HidReportPeer, StrayAndOversizedReportsAreIgnored)
{
    SimulatedAmplifier sim;
    HidReportPeer peer(sim);
    const Bytes frame = build_frame(cmd::kDeviceInfo, Bytes{0});
    Report stray{};
    std::copy(frame.begin(), frame.end(), stray.begin() + 1);  // a frame without its envelope
    peer.write_report(stray);
    // A length of 0xFFFF is more than any message can hold, so this envelope is refused.
    Report huge{0, 0xAE, 0x1E, 0xFF, 0xFF, 0xC8};
    std::copy(frame.begin(), frame.end(), huge.begin() + 6);
    peer.write_report(huge);
    peer.write_report(stray);
    peer.write_report(Bytes{0});
    EXPECT_EQ(sim.frames_received(cmd::kDeviceInfo), 0u);

    // A new envelope starts over, so a well-formed message still gets through.
    for (const auto& r : wrap_in_reports(frame))
        peer.write_report(r);
    // Only the final, complete message counts; none of the earlier reports produced a frame.
    EXPECT_EQ(sim.frames_received(cmd::kDeviceInfo), 1u);
    EXPECT_EQ(peer.queued_reports(), 2u);  // protection and identity, one report each
}
