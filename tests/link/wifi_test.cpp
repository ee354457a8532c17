// The WiFi module's settings table and reply parser, and the WiFi transport against fake
// modules on the loopback network (UDP discovery, TCP frames).
#include <gtest/gtest.h>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <thread>

#include "link/frame.h"
#include "link/frame_scanner.h"
#include "link/wifi_settings.h"
#include "link/wifi_transport.h"
#include "recording_host.h"
#include "text/text_row.h"

using namespace qrt::link;
using namespace std::chrono_literals;
namespace fakes = qrt::fakes;
namespace platform = qrt::platform;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint32_t kLoopbackNet = 0x7F000000;

// Switches the texts to English for its lifetime and restores the saved language afterwards, so
// confirmations can be compared as English strings.
struct EnglishTexts {
    int saved = qrt::text::language_index();
    EnglishTexts() { qrt::text::set_language_index(qrt::text::kEnglish); }
    ~EnglishTexts() { qrt::text::set_language_index(saved); }
};

// Polls every millisecond, in real time, until the predicate holds or 3 s pass.
bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 3s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Creates an IPv4 socket of the given type, bound to an address and port given in host byte order;
// port 0 lets the kernel choose a free port. SO_REUSEADDR lets a port be bound again soon after an
// earlier socket on it closed. Throws if the bind fails.
int bound_socket(int type, std::uint32_t address, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
        throw std::runtime_error("bind failed");
    return fd;
}

// Reads back the port the socket is bound to, which is how the kernel's choice for port 0 becomes
// known.
std::uint16_t port_of(int fd)
{
    sockaddr_in at{};
    socklen_t size = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
    return ntohs(at.sin_port);
}

// A WiFi module on a loopback address: answers "Get_IP:" with its address and
// "Get_LinkIP:" with link_ip, confirms "Set_" commands, and serves frames over TCP,
// answering "read slot 0".
class FakeModule {
public:
    // Both sockets use one address. With ports of 0 the kernel picks them, and udp_port and
    // tcp_port report the choice. One thread answers UDP and one serves TCP.
    FakeModule(std::uint32_t address, std::string link_ip, std::uint16_t udp_port = 0, std::uint16_t tcp_port = 0)
        : address_(address), link_ip_(std::move(link_ip))
    {
        udp_ = bound_socket(SOCK_DGRAM, address, udp_port);
        listener_ = bound_socket(SOCK_STREAM, address, tcp_port);
        ::listen(listener_, 4);
        udp_thread_ = std::thread([this] { serve_udp(); });
        tcp_thread_ = std::thread([this] { serve_tcp(); });
    }
    // The threads are joined before the sockets close, so neither polls a closed descriptor;
    // serve_tcp closes its connection itself on the way out.
    ~FakeModule()
    {
        stop_.store(true);
        udp_thread_.join();
        tcp_thread_.join();
        ::close(udp_);
        ::close(listener_);
    }

    std::uint16_t udp_port() const { return port_of(udp_); }
    std::uint16_t tcp_port() const { return port_of(listener_); }
    int accepted() const { return accepted_.load(); }
    std::vector<std::string> texts()
    {
        std::lock_guard lock(mutex_);
        return texts_;
    }
    std::vector<Bytes> frames()
    {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    // The lock keeps conn_ from being closed or replaced during the send. MSG_NOSIGNAL turns a
    // closed peer into an error instead of a SIGPIPE.
    void send_to_pc(const Bytes& bytes)
    {
        std::lock_guard lock(mutex_);
        if (conn_ >= 0)
            ::send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Ends the current TCP connection from the module's side.
    void drop_connection() { drop_.store(true); }

private:
    // Each datagram is logged and then answered according to its text; unknown texts get no
    // answer.
    void serve_udp()
    {
        char buffer[1600];
        while (!stop_.load()) {
            pollfd in{udp_, POLLIN, 0};
            if (::poll(&in, 1, 5) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t size = sizeof from;
            // One byte is kept free for the terminator written next.
            const auto n = ::recvfrom(udp_, buffer, sizeof buffer - 1, 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (n <= 0)
                continue;
            // The text ends at the first zero byte, so anything after it is not compared.
            buffer[n] = 0;
            const std::string text(buffer);
            {
                std::lock_guard lock(mutex_);
                texts_.push_back(text);
            }
            std::string answer;
            if (text == "Get_IP:") {
                char hex[9];
                std::snprintf(hex, sizeof hex, "%08X", address_);
                answer = std::string("Get_IP:") + hex;
            } else if (text == "Get_LinkIP:") {
                answer = "Get_LinkIP:" + link_ip_;
            } else if (text.rfind("Set_", 0) == 0) {
                // Echoes the command up to and including its colon, so "Set_Restart:1" is answered
                // "Set_Restart:". Without a colon, find gives npos, npos + 1 wraps to 0, and the
                // answer is empty, so nothing is sent.
                answer = text.substr(0, text.find(':') + 1);
            }
            if (!answer.empty())
                ::sendto(udp_, answer.c_str(), answer.size() + 1, 0, reinterpret_cast<sockaddr*>(&from), size);
        }
    }
    // Every 5 ms it polls the listener, and the current connection if there is one. A new
    // connection replaces the old one, a failed or empty recv closes it, and a drop request is
    // handled on the next turn.
    void serve_tcp()
    {
        Bytes buffer(2048);
        while (!stop_.load()) {
            pollfd polls[2] = {{listener_, POLLIN, 0}, {current(), POLLIN, 0}};
            ::poll(polls, polls[1].fd >= 0 ? 2 : 1, 5);
            if (drop_.exchange(false))
                replace_connection(-1);
            if (polls[0].revents & POLLIN) {
                replace_connection(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
                accepted_.fetch_add(1);
            } else if (polls[1].fd >= 0 && (polls[1].revents & (POLLIN | POLLHUP))) {
                const auto n = ::recv(polls[1].fd, buffer.data(), buffer.size(), 0);
                if (n > 0)
                    scanner_.feed(buffer.data(), static_cast<std::size_t>(n));
                else
                    replace_connection(-1);
            }
        }
        replace_connection(-1);
    }
    int current()
    {
        std::lock_guard lock(mutex_);
        return conn_;
    }
    // Closes any current connection before taking the new descriptor, which is -1 when there is
    // none.
    void replace_connection(int fd)
    {
        {
            std::lock_guard lock(mutex_);
            if (conn_ >= 0)
                ::close(conn_);
            conn_ = fd;
        }
        scanner_.clear();  // outside mutex_: on_frame takes it inside the scanner's lock
    }
    // Frames are logged under the lock, and the slot 0 answer goes back over the same TCP
    // connection.
    void on_frame(const FrameView& f)
    {
        Bytes bytes{f.command};
        bytes.insert(bytes.end(), f.payload.begin(), f.payload.end());
        {
            std::lock_guard lock(mutex_);
            frames_.push_back(bytes);
        }
        if (f.command == cmd::kRead && f.payload.size() == 2 && f.payload[0] == 0 && f.payload[1] == 0)
            send_to_pc(build_frame(cmd::kRead, Bytes{0, 0, 0x0F, 0xFF}));
    }

    // address_ is in host byte order, as the hex formatting in serve_udp needs.
    std::uint32_t address_;
    std::string link_ip_;
    int udp_ = -1, listener_ = -1, conn_ = -1;
    std::mutex mutex_;
    std::vector<std::string> texts_;
    std::vector<Bytes> frames_;
    FrameScanner scanner_{[this](const FrameView& f) { on_frame(f); }};
    std::atomic<int> accepted_{0};
    std::atomic<bool> stop_{false}, drop_{false};
    std::thread udp_thread_, tcp_thread_;
};

// Discovery confined to the loopback network: "broadcast" to 127.0.0.1 and a sweep of
// 127.0.0.2 to .254, never the PC's real networks.
WifiOptions loopback_options(const FakeModule& module)
{
    WifiOptions o;
    // The transport is pointed at the ports the module's sockets were given.
    o.device_tcp_port = module.tcp_port();
    o.device_udp_port = module.udp_port();
    o.local_udp_port = 0;
    o.broadcast_address = kLoopback;
    o.discovery_networks = {kLoopbackNet};
    return o;
}

// The settings are shared by the transport and the test, which reads what discovery found.
struct WifiRig {
    platform::FastClock clock{10};
    fakes::FakeLink link{clock};
    WifiSettings settings;
};

}  // namespace

// --- settings table and reply parser ---

TEST(WifiReplies, ParsedByTheFirstCommandWordTheyContain)
{
    struct Case {
        std::string text;
        int index;
        std::uint32_t value;
    };
    // Each case gives the index parse_reply should report and the value it should store; an index
    // of -1 means the text is ignored.
    const Case cases[] = {
        {"Get_IP:C0A80164", wifi::kGetIp, 0xC0A80164},
        {"Get_IP:", -1, 0},                           // 7 characters: ignored
        {"Get_IP:c0 a8", wifi::kGetIp, 0xC00A8},      // a blank shifts in a zero digit
        {"xx Get_IP:1-2z", wifi::kGetIp, 0x12},       // anywhere; other characters skipped
        {std::string("Get_IP:0A000001\0Set_Restart:", 28), wifi::kGetIp, 0x0A000001},
        {"Get_LinkIP:0", wifi::kGetLinkIp, 0},
        {"Get_LinkIP:", -1, 0},
        {"Get_WiFiMode:3", wifi::kGetWifiMode, 3},
        {"Get_TCPPort:8080", wifi::kGetTcpPort, 8080},
        {"Get_UDPPort:10a10", wifi::kGetUdpPort, 1010},
        {"Get_TCPPort:", -1, 0},
        {"Get_HotSSID:MyAmp", wifi::kGetHotSsid, 5},  // text answers: length after the word
        {"Set_RouteSSID:", wifi::kSetRouteSsid, 0},
        {"Set_Restart:", wifi::kSetRestart, 0},
        {"hello", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new settings object for each case, so flags from one case cannot carry over into the
        // next.
        WifiSettings settings;
        const WifiReply reply = settings.parse_reply(c.text);
        EXPECT_EQ(reply.index, c.index);
        // An ignored reply has no value or answered flag to check.
        if (c.index < 0)
            continue;
        EXPECT_EQ(reply.value, c.value);
        EXPECT_EQ(settings.value(c.index), c.value);
        EXPECT_TRUE(settings.answered(c.index));
    }
}

TEST(WifiReplies, AnswerStoresTextAndEndsTheRequest)
{
    WifiSettings settings;
    // The request marks the setting pending, and add_retry adds one retry, which the answer must
    // clear.
    settings.request(wifi::kGetHotSsid, "Get_HotSSID:");
    settings.add_retry(wifi::kGetHotSsid);
    int cursor = 20;  // above 16: starts at 0
    // The cursor starts out of range, yet the only pending setting is still found; the next call
    // finds it again by wrapping round.
    EXPECT_EQ(settings.next_pending(cursor), wifi::kGetHotSsid);
    EXPECT_EQ(settings.next_pending(cursor), wifi::kGetHotSsid) << "wraps round to it again";

    // Text replies keep the whole text, command word included.
    settings.parse_reply("Get_HotSSID:MyAmp");
    EXPECT_FALSE(settings.pending(wifi::kGetHotSsid));
    EXPECT_EQ(settings.retries(wifi::kGetHotSsid), 0);
    EXPECT_EQ(settings.text(wifi::kGetHotSsid), "Get_HotSSID:MyAmp");
    // With nothing pending, next_pending returns -1.
    EXPECT_EQ(settings.next_pending(cursor), -1);
}

TEST(WifiReplies, FoundDevicesAreListedOnceAndNeverZero)
{
    WifiSettings settings;
    // Of four replies, the repeat of the first address and the all-zero address are not added, and
    // the rest keep the order they arrived in.
    for (const char* text : {"Get_IP:C0A80164", "Get_IP:00000000", "Get_IP:C0A80165", "Get_IP:C0A80164"})
        settings.parse_reply(text);
    EXPECT_EQ(settings.found_devices(), (std::vector<std::uint32_t>{0xC0A80164, 0xC0A80165}));
    // ipv4_text writes the host-order address in dotted form.
    EXPECT_EQ(ipv4_text(settings.found_devices().front()), "192.168.1.100");
}

TEST(WifiConfirmations, EachCompletedSettingIsShownOnce)
{
    EnglishTexts english;
    struct Case {
        std::vector<std::string> answers;
        std::vector<std::string> shown;
    };
    // A setting made of two answers, such as the router SSID and password, is confirmed only once
    // both have arrived; one answer alone shows nothing.
    const Case cases[] = {
        {{"Set_RoutePW:"}, {}},
        {{"Set_RoutePW:", "Set_RouteSSID:"}, {"Set RouteS:OK"}},
        {{"Set_HotSSID:", "Set_HotPW:"}, {"Set Hot:OK"}},
        {{"Set_WiFiMode:"}, {"WiFiMode:OK"}},
        {{"Set_Restore:", "Set_Restart:"}, {"Restore:OK", "Restart:OK"}},
    };
    for (const auto& c : cases) {
        WifiSettings settings;
        fakes::RecordingHost host;
        for (const auto& a : c.answers) {
            settings.parse_reply(a);
            settings.show_confirmations(host);  // after every answer, as the senders do
        }
        // This extra call, after all the answers are in, must not show any confirmation a second
        // time.
        settings.show_confirmations(host);
        std::vector<std::string> shown;
        for (const auto& box : host.boxes()) {
            shown.push_back(box.text);
            // Every confirmation uses the caption "WiFi".
            EXPECT_EQ(box.caption, "WiFi");
        }
        EXPECT_EQ(shown, c.shown) << c.answers.front();
    }
}

TEST(WifiSettings, SharedBetweenThreads)
{
    WifiSettings settings;
    fakes::RecordingHost host;
    std::atomic<bool> stop{false};
    // The parser alternates two replies and adds IP replies from 7F000010 to 7F000059, 50 distinct
    // addresses. Meanwhile, the worker keeps requesting, scanning, showing confirmations and
    // reading text on the same settings.
    std::thread parser([&] {
        for (int i = 0; i < 2000; ++i) {
            settings.parse_reply(i % 2 ? "Set_WiFiMode:" : "Get_HotPW:secret99");
            settings.parse_reply("Get_IP:7F0000" + std::to_string(10 + i % 50));
        }
    });
    std::thread worker([&] {
        int cursor = 0;
        while (!stop.load()) {
            settings.request(wifi::kGetHotPassword, "Get_HotPW:");
            settings.next_pending(cursor);
            settings.show_confirmations(host);
            (void)settings.text(wifi::kGetHotPassword);
        }
    });
    parser.join();
    stop.store(true);
    worker.join();
    settings.show_confirmations(host);
    // 2000 IP replies repeat only 50 addresses, so each address is listed once.
    EXPECT_EQ(settings.found_devices().size(), 50u);
    // The parser's last reply was Set_WiFiMode, and the final show_confirmations is expected to
    // have used that answer up.
    EXPECT_FALSE(settings.answered(wifi::kSetWifiMode));
    // At least one confirmation box appeared.
    EXPECT_GE(host.boxes().size(), 1u);
}

// --- transport ---

TEST(WifiTransport, DiscoversTheModuleOnItsPortsAndConnects)
{
    // This module answers Get_LinkIP with "0".
    FakeModule module(kLoopback, "0");
    WifiRig rig;
    WifiTransport transport(rig.settings, loopback_options(module));
    rig.link.attach(transport);

    // connect finds the module by UDP, opens TCP to it and probes it.
    ASSERT_TRUE(transport.connect(rig.link));
    EXPECT_EQ(transport.device_address(), kLoopback);
    EXPECT_EQ(transport.describe(), "127.0.0.1:" + std::to_string(module.tcp_port()));
    EXPECT_TRUE(transport.alive());
    EXPECT_EQ(rig.link.probes(), 1) << "the loop ends once the probe is answered";
    const auto texts = module.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Get_IP:"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Get_LinkIP:"), texts.end());
    EXPECT_EQ(rig.settings.found_devices(), std::vector<std::uint32_t>{kLoopback});

    // Requests go to the module by UDP and are confirmed.
    EnglishTexts english;
    // Sent while connected: the module echoes "Set_Restart:", and the transport shows the English
    // confirmation.
    rig.settings.request(wifi::kSetRestart, "Set_Restart:1");
    auto& host = rig.link.recording_host();
    // The box comes from another thread, so the test waits in real time.
    ASSERT_TRUE(host.wait_until([](const auto& h) { return !h.boxes().empty(); }, 3s));
    EXPECT_EQ(host.boxes()[0].text, "Restart:OK");
    transport.close();
    EXPECT_FALSE(transport.alive());
}

TEST(WifiTransport, WaitsWhileAnotherClientHoldsTheModulesLink)
{
    struct Case {
        const char* link_ip;
        bool connects;
    };
    // A link IP of "0" or the PC's own loopback address lets the connection through. A different
    // address means the link is held elsewhere, so connect keeps waiting.
    for (const Case c : {Case{"0", true}, Case{"7F000001", true}, Case{"0A000005", false}}) {
        SCOPED_TRACE(c.link_ip);
        FakeModule module(kLoopback, c.link_ip);
        WifiRig rig;
        WifiTransport transport(rig.settings, loopback_options(module));
        rig.link.attach(transport);
        auto connected = std::async(std::launch::async, [&] { return transport.connect(rig.link); });
        // A connect still running after 1500 ms has found the module but is waiting; close must
        // then end it with false.
        if (connected.wait_for(1500ms) != std::future_status::ready) {
            EXPECT_TRUE(transport.device_address() == kLoopback);
            transport.close();
        }
        EXPECT_EQ(connected.get(), c.connects);
        // A TCP connection is accepted only in the cases that connect.
        EXPECT_EQ(module.accepted() > 0, c.connects);
    }
}

TEST(WifiTransport, SeveralModulesLetTheMainWindowChoose)
{
    FakeModule first(kLoopback, "0");
    // Same ports on 127.0.0.2, which the sweep reaches.
    FakeModule second(kLoopback + 1, "0", first.udp_port(), first.tcp_port());
    WifiRig rig;
    WifiTransport transport(rig.settings, loopback_options(first));
    rig.link.attach(transport);
    rig.link.recording_host().on_send([&](const fakes::RecordingHost::Message& m) {
        if (m.message == platform::kMsgLink && m.wparam == 10)
            transport.set_chosen_device(kLoopback + 1);
    });

    ASSERT_TRUE(transport.connect(rig.link));
    const auto sends = rig.link.recording_host().sends();
    // That message must have been sent with lparam 2.
    EXPECT_NE(std::find(sends.begin(), sends.end(), fakes::RecordingHost::Message{platform::kMsgLink, 10, 2}), sends.end());
    EXPECT_EQ(transport.describe(), "127.0.0.2:" + std::to_string(first.tcp_port()));
    // Only the chosen module received a TCP connection.
    EXPECT_EQ(second.accepted(), 1);
    EXPECT_EQ(first.accepted(), 0);
    EXPECT_TRUE(rig.settings.found_devices().empty()) << "emptied after the choice";
}

TEST(WifiTransport, DirectConnectionCarriesFramesBothWays)
{
    FakeModule module(kLoopback, "0");
    WifiRig rig;
    WifiOptions options = loopback_options(module);
    // A fixed target makes connect skip discovery and go straight to TCP.
    ASSERT_TRUE(parse_wifi_target("127.0.0.1:" + std::to_string(module.tcp_port()), options));
    WifiTransport transport(rig.settings, options);
    rig.link.attach(transport);

    ASSERT_TRUE(transport.connect(rig.link));
    for (const auto& t : module.texts())
        EXPECT_NE(t, "Get_IP:") << "no discovery with a fixed address";

    Bytes payload(240);
    // Byte i is i * 13 modulo 256, so byte 20 is 260 - 256 = 4.
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i * 13);
    ASSERT_TRUE(transport.send(build_frame(cmd::kWrite, payload)));
    // Two frames are expected: the connect probe first, then the write.
    ASSERT_TRUE(eventually([&] { return module.frames().size() >= 2; }));
    Bytes expected(payload.size() + 1);
    expected[0] = cmd::kWrite;
    std::copy(payload.begin(), payload.end(), expected.begin() + 1);
    EXPECT_EQ(module.frames().back(), expected);

    const std::size_t before = rig.link.frames().size();
    Bytes burst;
    // 30 frames of 200 bytes, each filled with its own index, go out in one TCP send, so they
    // arrive back to back.
    for (unsigned i = 0; i < 30; ++i) {
        const auto f = build_frame(cmd::kRead, Bytes(200, static_cast<std::uint8_t>(i)));
        burst.insert(burst.end(), f.begin(), f.end());
    }
    module.send_to_pc(burst);
    ASSERT_TRUE(rig.link.wait_frames(before + 30, 3s));
    // The last frame is a read whose 200 payload bytes are all 29.
    Bytes last{cmd::kRead};
    last.insert(last.end(), 200, 29);
    EXPECT_EQ(rig.link.frames().back(), last);
    transport.close();
}

TEST(WifiTransport, ReconnectProbeAfterTheModuleDroppedTheConnection)
{
    FakeModule module(kLoopback, "0");
    WifiRig rig;
    WifiOptions options = loopback_options(module);
    // A fixed address, so reconnecting needs no discovery.
    options.fixed_address = kLoopback;
    WifiTransport transport(rig.settings, options);
    rig.link.attach(transport);
    ASSERT_TRUE(transport.connect(rig.link));

    // The module drops the connection on its next 5 ms poll turn, and the transport must notice
    // that the peer closed.
    module.drop_connection();
    ASSERT_TRUE(eventually([&] { return !transport.alive(); }));
    EXPECT_FALSE(transport.send(build_frame(cmd::kRead, Bytes{0, 0})));
    // reconnect_probe opens a new TCP connection and probes it, so the module counts two accepted
    // connections.
    EXPECT_TRUE(transport.reconnect_probe(rig.link));
    EXPECT_TRUE(transport.alive());
    EXPECT_EQ(module.accepted(), 2);
}

TEST(WifiTransport, CloseEndsAConnectInProgress)
{
    struct Case {
        const char* name;
        bool fixed;  // else discovery finds nobody
    };
    for (const Case c : {Case{"discovering", false}, Case{"connecting", true}}) {
        SCOPED_TRACE(c.name);
        WifiRig rig;
        WifiOptions options;
        options.local_udp_port = 0;
        options.broadcast_address = kLoopback;
        options.discovery_networks = {kLoopbackNet};
        // A port nobody listens on, for UDP and TCP alike.
        const int probe_fd = bound_socket(SOCK_STREAM, kLoopback, 0);
        // The port of a socket that is closed at once, so nothing listens on it: discovery finds
        // no module, and a fixed-address connect finds no listener.
        options.device_tcp_port = options.device_udp_port = port_of(probe_fd);
        ::close(probe_fd);
        if (c.fixed)
            options.fixed_address = kLoopback;
        WifiTransport transport(rig.settings, options);
        rig.link.attach(transport);

        auto connected = std::async(std::launch::async, [&] { return transport.connect(rig.link); });
        // 150 ms gives connect time to be discovering or trying to connect when close comes.
        std::this_thread::sleep_for(150ms);
        transport.close();  // the link still runs: close alone must end it
        EXPECT_FALSE(connected.get());
        // Neither case reaches the probe, since no TCP connection was made.
        EXPECT_EQ(rig.link.probes(), 0);
    }
}

TEST(WifiAddresses, TargetsAndOwnAddresses)
{
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t address;
        std::uint16_t port;
    };
    // A target is an address or host name with an optional port. Without a port, device_tcp_port
    // keeps 1010. A port of 0, 70000 or 12x, an empty host or an empty text fails, leaving
    // fixed_address at 0 and the port at 1010.
    const Case cases[] = {
        {"127.0.0.1:1234", true, kLoopback, 1234},
        {"localhost:80", true, kLoopback, 80},
        {"192.168.1.100", true, 0xC0A80164, 1010},  // parsed only, nothing is sent
        {"127.0.0.1:0", false, 0, 1010},
        {"127.0.0.1:70000", false, 0, 1010},
        {"127.0.0.1:12x", false, 0, 1010},
        {":80", false, 0, 1010},
        {"", false, 0, 1010},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WifiOptions options;
        EXPECT_EQ(parse_wifi_target(c.text, options), c.ok);
        EXPECT_EQ(options.fixed_address, c.address);
        EXPECT_EQ(options.device_tcp_port, c.port);
    }
    // The PC's own addresses must include 127.0.0.1.
    const auto own = own_ipv4_addresses();
    EXPECT_NE(std::find(own.begin(), own.end(), kLoopback), own.end());
}
