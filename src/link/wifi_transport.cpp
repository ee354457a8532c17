// WiFi transport: connect loop, TCP connection and reader, UDP discovery and requests.
#include "link/wifi_transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace qrt::link {

namespace {

// Each pause below is given in ms to link.clock(). This one comes before discovery starts, before
// each round of connect's outer loop, and at the start of wait_for_device.
constexpr std::uint32_t kStartPauseMs = 50;
constexpr std::uint32_t kWaitStepMs = 20;
constexpr std::uint32_t kChoosePauseMs = 100;
constexpr std::uint32_t kRetryPauseMs = 100;
// The first probe after connect may wait this long for slot 0. reconnect_probe uses instead up to
// kReconnectProbes probes of kReconnectProbeMs each.
constexpr std::uint32_t kProbeWaitMs = 5000;
constexpr std::uint32_t kReconnectProbeMs = 1000;
constexpr int kReconnectAttempts = 3;
constexpr int kReconnectProbes = 5;
// Becomes SO_SNDTIMEO on the blocking TCP socket, so a stalled ::send returns an error, which
// send() treats as failure.
constexpr std::uint32_t kSendTimeoutMs = 1000;
// Size of one TCP read and the largest datagram kept. The UDP buffer has one byte more for the
// terminating zero.
constexpr std::size_t kReceiveMax = 1500;
// The poll timeout in open_tcp and receive, so a stop or close is noticed within about this long.
constexpr auto kSlice = std::chrono::milliseconds(20);  // how often a blocked step looks at stop

constexpr const char* kGetIp = "Get_IP:";
constexpr std::uint32_t kBroadcastListenMs = 100;
constexpr std::uint32_t kListenMs = 200;
constexpr std::uint32_t kSweepGapMs = 2;
constexpr std::uint32_t kLinkIpPauseMs = 50;
constexpr std::uint32_t kTurnPauseMs = 1;
constexpr std::uint32_t kIdlePauseMs = 10;
// Discovery asks hosts .2 to .254 of each /24 network: 253 datagrams kSweepGapMs apart, so about
// 506 ms of gaps per network.
constexpr std::uint32_t kFirstHost = 2, kLastHost = 254;

sockaddr_in ipv4_socket_address(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    return to;
}

}  // namespace

std::string ipv4_text(std::uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    return text;
}

std::vector<std::uint32_t> own_ipv4_addresses()
{
    std::vector<std::uint32_t> own;
    ifaddrs* list = nullptr;
    // When the interface list cannot be read, the result is simply empty, which callers treat as
    // no own address.
    if (::getifaddrs(&list) != 0)
        return own;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // Skips entries without an address, non-IPv4 ones and interfaces that are down. Duplicates
        // are kept once.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        const std::uint32_t address = ntohl(in->sin_addr.s_addr);
        if (std::find(own.begin(), own.end(), address) == own.end())
            own.push_back(address);
    }
    ::freeifaddrs(list);
    return own;
}

bool parse_wifi_target(std::string_view host_port, WifiOptions& options)
{
    std::string host(host_port);
    std::uint16_t port = options.device_tcp_port;
    // The last colon splits host from port, so "box:8080" gives host "box" and port 8080. Without
    // a colon the port already in options is kept.
    if (const auto colon = host_port.rfind(':'); colon != std::string_view::npos) {
        host = std::string(host_port.substr(0, colon));
        const auto digits = host_port.substr(colon + 1);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535)
            return false;
        port = static_cast<std::uint16_t>(value);
    }
    std::uint32_t address = 0;
    if (in_addr in{}; ::inet_pton(AF_INET, host.c_str(), &in) == 1) {
        address = ntohl(in.s_addr);
    } else if (!host.empty()) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        // Only the first IPv4 result of name resolution is used.
        if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
            address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
            ::freeaddrinfo(found);
        }
    }
    if (address == 0)
        return false;
    options.fixed_address = address;
    options.device_tcp_port = port;
    return true;
}

WifiTransport::WifiTransport(WifiSettings& settings, WifiOptions options)
    : settings_(settings), options_(std::move(options))
{
}

WifiTransport::~WifiTransport() { close(); }

// Every wait loop checks this, so close() from another thread or a stopped link ends it.
bool WifiTransport::halted(TransportContext& link) const { return closing_.load() || !link.running(); }

bool WifiTransport::connect(TransportContext& link)
{
    link_.store(&link);
    closing_.store(false);
    // Any discovery thread and TCP reader from an earlier connect are stopped before the addresses
    // are reset, so they cannot overwrite the new values.
    stop_discovery();
    close_tcp();
    device_ip_.store(options_.fixed_address);
    // With a fixed address, link IP 0 means "nobody holds it": serve_requests then never asks
    // Get_LinkIP. Otherwise -1 means not known yet.
    link_ip_.store(options_.fixed_address ? 0 : -1);
    target_ip_.store(options_.fixed_address);
    link.clock().sleep_ms(kStartPauseMs);
    start_discovery(link);
    // Only discovery needs the wait. A fixed address goes straight to TCP, while discovery still
    // runs to serve text requests.
    if (!options_.fixed_address && !wait_for_device(link))
        return false;
    while (!halted(link)) {
        link.report_disconnected();
        link.clock().sleep_ms(kStartPauseMs);
        choose_target(link);
        link.set_connected(false);
        while (!halted(link)) {
            // Each inner pass retries the TCP connect every kRetryPauseMs. A connect whose probe
            // goes unanswered breaks out, so the outer loop reports the disconnect and chooses a
            // target again.
            if (tcp_connect(link)) {
                if (link.probe(kProbeWaitMs))
                    return true;
                break;  // no answer: report and choose again
            }
            link.clock().sleep_ms(kRetryPauseMs);
        }
    }
    return false;
}

// The module answers; it is ours to connect to once no other client holds its link
// (link IP 0) or the client it holds is this PC.
bool WifiTransport::wait_for_device(TransportContext& link)
{
    link.clock().sleep_ms(kStartPauseMs);
    // Own addresses are read once per wait, not on every step.
    const auto own = own_ipv4_addresses();
    while (!halted(link)) {
        const std::uint32_t device = device_ip_.load();
        const std::int64_t held = link_ip_.load();
        // A positive link IP that is one of this PC's addresses counts as ours. -1 and 0 never do.
        const bool ours = held > 0 && std::find(own.begin(), own.end(), static_cast<std::uint32_t>(held)) != own.end();
        if ((device != 0 && held == 0) || ours)
            return true;
        link.clock().sleep_ms(kWaitStepMs);
    }
    return false;
}

void WifiTransport::choose_target(TransportContext& link)
{
    const auto found = settings_.found_devices();
    // Several modules answered. The found list is cleared so the next choice rests on fresh
    // answers. exchange also resets chosen_, so a choice is used only once, and without one the
    // first that answered is taken.
    if (found.size() > 1) {
        // The chooser answers through set_chosen_device before send returns.
        link.host().send(platform::kMsgLink, 10, static_cast<std::intptr_t>(found.size()));
        settings_.clear_found_devices();
        link.clock().sleep_ms(kChoosePauseMs);
        const std::uint32_t chosen = chosen_.exchange(0);
        target_ip_.store(chosen ? chosen : found.front());
    } else if (found.size() == 1) {
        target_ip_.store(found.front());
    } else if (target_ip_.load() == 0) {
        target_ip_.store(device_ip_.load());
    }
}

bool WifiTransport::tcp_connect(TransportContext& link)
{
    close_tcp();
    const std::uint32_t address = target_ip_.load();
    if (address == 0)
        return false;
    // open_tcp runs without life_mutex_, so close() can run meanwhile. Its closing_ flag is
    // checked under life_mutex_ below, so a new reader is never started after close_tcp has
    // joined.
    const int fd = open_tcp(link, address);
    if (fd < 0)
        return false;
    std::lock_guard life(life_mutex_);
    if (closing_.load()) {
        ::close(fd);
        return false;
    }
    std::lock_guard lock(mutex_);
    tcp_fd_ = fd;
    reader_running_.store(true);
    // The reader gets its own copy of fd, so it never reads tcp_fd_, which mutex_ guards.
    reader_ = std::thread(&WifiTransport::reader_main, this, fd, &link);
    return true;
}

// A connected, blocking socket without Nagle's delay, or -1. The connect itself waits in
// short slices so that close() and a stopped link end it promptly.
int WifiTransport::open_tcp(TransportContext& link, std::uint32_t address)
{
    const std::string target = ipv4_text(address) + ":" + std::to_string(options_.device_tcp_port);
    // Closes the socket and records why for open_error(); always gives -1.
    auto fail = [&](int fd, const std::string& reason) {
        if (fd >= 0)
            ::close(fd);
        std::lock_guard lock(error_mutex_);
        open_error_ = "cannot connect to " + target + ": " + reason;
        return -1;
    };
    // Non-blocking only for the connect wait, so the loop can check halted() every kSlice.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(fd, std::strerror(errno));
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const sockaddr_in to = ipv4_socket_address(address, options_.device_tcp_port);
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    if (!connected && errno != EINPROGRESS)
        return fail(fd, std::strerror(errno));
    const auto deadline = std::chrono::steady_clock::now() + link.clock().real_duration(options_.connect_timeout_ms);
    while (!connected) {
        if (halted(link)) {
            ::close(fd);
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return fail(fd, "no answer within " + std::to_string(options_.connect_timeout_ms / 1000) + " s");
        pollfd out{fd, POLLOUT, 0};
        // Writable means the connect finished. SO_ERROR then tells whether it succeeded.
        if (::poll(&out, 1, static_cast<int>(kSlice.count())) > 0) {
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
                return fail(fd, std::strerror(error != 0 ? error : errno));
            connected = true;
        }
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const auto limit = std::chrono::duration_cast<std::chrono::microseconds>(link.clock().real_duration(kSendTimeoutMs));
    // Splits microseconds into seconds and the rest: 1500000 µs becomes {1, 500000}.
    timeval send_limit{static_cast<time_t>(limit.count() / 1000000), static_cast<suseconds_t>(limit.count() % 1000000)};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
    {
        std::lock_guard lock(error_mutex_);
        open_error_.clear();
    }
    return fd;
}

std::string WifiTransport::open_error() const
{
    std::lock_guard lock(error_mutex_);
    return open_error_;
}

void WifiTransport::close_tcp()
{
    std::lock_guard life(life_mutex_);
    std::thread reader;
    {
        std::lock_guard lock(mutex_);
        // The shutdown happens before the join; without it the join could wait forever on a recv
        // that gets no data.
        if (tcp_fd_ >= 0)
            ::shutdown(tcp_fd_, SHUT_RDWR);  // wakes the reader's recv
        reader = std::move(reader_);
    }
    // The join runs with mutex_ released, so send() and others needing mutex_ are not held up by
    // it.
    if (reader.joinable())
        reader.join();
    std::lock_guard lock(mutex_);
    // The descriptor is closed only after the reader ended, so its recv never sees a closed or
    // reused number.
    if (tcp_fd_ >= 0)
        ::close(tcp_fd_);
    tcp_fd_ = -1;
}

void WifiTransport::reader_main(int fd, TransportContext* link)
{
    std::vector<std::uint8_t> buffer(kReceiveMax);
    // The link's running state is checked only between reads. A blocked recv is ended by
    // close_tcp's shutdown.
    while (link->running()) {
        const auto n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // closed by the module, by close(), or an error
        link->feed(buffer.data(), static_cast<std::size_t>(n));
    }
    // alive() turns false here, and the next send() sees it and closes the connection.
    reader_running_.store(false);
}

bool WifiTransport::send(std::span<const std::uint8_t> frame)
{
    // close_tcp takes mutex_ itself, so a failure is only noted inside the lock and handled after
    // it is released.
    bool failed = false;
    {
        std::lock_guard lock(mutex_);
        if (tcp_fd_ < 0)
            return false;
        // A module that closed its end still takes the first send; the reader knows.
        failed = !reader_running_.load();
        // Loops over partial sends until the whole frame is written. MSG_NOSIGNAL makes a closed
        // peer give an error instead of SIGPIPE.
        for (std::size_t done = 0; !failed && done < frame.size();) {
            const auto n = ::send(tcp_fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failed = true;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    if (failed)
        close_tcp();
    return !failed;
}

bool WifiTransport::reconnect_probe(TransportContext& link)
{
    bool connected = false;
    // Each tcp_connect first closes the previous connection. Attempts stop at the first success or
    // when halted.
    for (int i = 0; i < kReconnectAttempts && !connected && !halted(link); ++i)
        connected = tcp_connect(link);
    if (!connected)
        return false;
    for (int i = 0; i < kReconnectProbes && !halted(link); ++i)
        if (link.probe(kReconnectProbeMs))
            return true;
    return false;
}

void WifiTransport::close()
{
    // closing_ is set first, so connect loops and a tcp_connect in progress see it before the
    // threads are joined.
    closing_.store(true);
    stop_discovery();
    close_tcp();
}

// --- UDP discovery and the module's text requests ---

void WifiTransport::start_discovery(TransportContext& link)
{
    std::lock_guard lock(discovery_mutex_);
    // Does nothing while closing or while a discovery thread exists. connect stops the old one
    // first, so each connect gets a fresh thread.
    if (closing_.load() || discovery_.joinable())
        return;
    discovery_stop_.store(false);
    discovery_ = std::thread(&WifiTransport::discovery_main, this, &link);
}

void WifiTransport::stop_discovery()
{
    std::thread discovery;
    {
        std::lock_guard lock(discovery_mutex_);
        // The thread is moved out under the lock and joined outside it.
        discovery_stop_.store(true);
        discovery = std::move(discovery_);
    }
    if (discovery.joinable())
        discovery.join();
}

void WifiTransport::discovery_main(TransportContext* link)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local = ipv4_socket_address(INADDR_ANY, options_.local_udp_port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // Port 0 lets the system choose a free port.
        local.sin_port = 0;  // the module answers the sender's port
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd);
            return;
        }
    }
    int cursor = 0;
    while (!discovery_stop_.load() && link->running()) {
        // Once a module is known, each pass serves one turn of requests instead of sweeping again.
        if (device_ip_.load() != 0) {
            serve_requests(fd, *link, cursor);
            continue;
        }
        sweep(fd, *link);
        if (device_ip_.load() == 0)
            link->clock().sleep_ms(kIdlePauseMs);
    }
    ::close(fd);
}

// Asks everyone who may be a module for its address: the broadcast address, then each
// host of the /24 networks, 2 ms apart.
void WifiTransport::sweep(int fd, TransportContext& link)
{
    if (options_.broadcast_address)
        send_text(fd, options_.broadcast_address, kGetIp);
    receive(fd, link, kBroadcastListenMs);
    std::vector<std::uint32_t> networks = options_.discovery_networks;
    if (networks.empty())
        for (const std::uint32_t own : own_ipv4_addresses())
            if (std::find(networks.begin(), networks.end(), own & 0xFFFFFF00u) == networks.end())
                networks.push_back(own & 0xFFFFFF00u);
    for (const std::uint32_t network : networks) {
        for (std::uint32_t host = kFirstHost; host <= kLastHost; ++host) {
            // The stop check runs before every datagram, so a long sweep ends within one gap.
            if (discovery_stop_.load() || !link.running())
                return;
            send_text(fd, (network & 0xFFFFFF00u) | host, kGetIp);
            link.clock().sleep_ms(kSweepGapMs);
        }
    }
    // Who holds the link is unknown again after a sweep, so serve_requests will ask Get_LinkIP
    // anew.
    link_ip_.store(-1);
    receive(fd, link, kListenMs);
    receive(fd, link, kListenMs);
}

// One turn with a known module: its next pending request, the question who holds its
// link (until the answer is nobody or this PC), answers, confirmations.
void WifiTransport::serve_requests(int fd, TransportContext& link, int& cursor)
{
    const std::uint32_t device = device_ip_.load();
    // The cursor lives in discovery_main, so pending records are sent in turn, one per turn.
    if (const int index = settings_.next_pending(cursor); index >= 0)
        send_text(fd, device, settings_.text(index));
    const std::int64_t held = link_ip_.load();
    if (!options_.fixed_address && held != 0) {
        const auto own = own_ipv4_addresses();
        // Asks while the holder is unknown or another address, and stops once it is nobody (0) or
        // this PC.
        if (held < 0 || std::find(own.begin(), own.end(), static_cast<std::uint32_t>(held)) == own.end()) {
            link.clock().sleep_ms(kLinkIpPauseMs);
            // set_text does not mark the record pending, so the question is sent only here, each
            // turn, and not also through next_pending.
            settings_.set_text(wifi::kGetLinkIp, wifi_command_word(wifi::kGetLinkIp));
            send_text(fd, device, settings_.text(wifi::kGetLinkIp));
        }
    }
    receive(fd, link, kListenMs);
    link.clock().sleep_ms(kTurnPauseMs);
    // Confirmations are shown from the discovery thread, once per turn.
    settings_.show_confirmations(link.host());
}

// The module reads zero-terminated text.
void WifiTransport::send_text(int fd, std::uint32_t address, const std::string& text)
{
    // Empty text and address 0 are skipped. Sending size()+1 includes the terminating zero that
    // the module reads.
    if (text.empty() || address == 0)
        return;
    const sockaddr_in to = ipv4_socket_address(address, options_.device_udp_port);
    ::sendto(fd, text.c_str(), text.size() + 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// Parses every datagram that arrives within ms (clock); Get_IP and Get_LinkIP answers
// update the module's and its link's address.
void WifiTransport::receive(int fd, TransportContext& link, std::uint32_t ms)
{
    const auto deadline = std::chrono::steady_clock::now() + link.clock().real_duration(ms);
    std::vector<std::uint8_t> buffer(kReceiveMax + 1);
    while (!discovery_stop_.load()) {
        // Time left is recomputed each pass. At or below zero, receiving ends even if datagrams
        // keep arriving.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        pollfd in{fd, POLLIN, 0};
        if (::poll(&in, 1, static_cast<int>(std::min(left, kSlice).count())) <= 0)
            continue;
        const auto n = ::recv(fd, buffer.data(), kReceiveMax, 0);
        if (n <= 0)
            continue;
        // n is at most kReceiveMax, so the extra byte always holds the terminator.
        buffer[static_cast<std::size_t>(n)] = 0;
        const WifiReply reply = settings_.parse_reply(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
        // A Get_IP answer of 0 is ignored, but a Get_LinkIP answer of 0 is kept: it means nobody
        // holds the link.
        if (reply.index == wifi::kGetIp && reply.value != 0)
            device_ip_.store(reply.value);
        else if (reply.index == wifi::kGetLinkIp)
            link_ip_.store(reply.value);
    }
}

std::string WifiTransport::describe() const
{
    const std::uint32_t target = target_ip_.load();
    // Before any target is set, target_ip_ is 0 and the text is just "WiFi".
    return target ? ipv4_text(target) + ":" + std::to_string(options_.device_tcp_port) : "WiFi";
}

}  // namespace qrt::link
