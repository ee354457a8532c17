// TCP and UDP service of the simulated WiFi module.
#include "sim/tcp_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qrt::sim {

namespace {

// Time limit on each answer write to the TCP client.
constexpr auto kWriteTimeout = std::chrono::milliseconds(500);
// recvfrom reads at most this many bytes of a datagram.
constexpr std::size_t kDatagramMax = 1500;

}  // namespace

// Connecting a UDP socket sends nothing, but the kernel picks the route and source address, which
// getsockname then reads. Any failure gives loopback. The result is in host byte order.
std::uint32_t local_address_towards(std::uint32_t peer)
{
    UniqueFd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const sockaddr_in to = ipv4(peer, kDevicePort);
    sockaddr_in me{};
    socklen_t len = sizeof me;
    if (!s.valid() || ::connect(s.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0
        || ::getsockname(s.get(), reinterpret_cast<sockaddr*>(&me), &len) != 0)
        return INADDR_LOOPBACK;
    return ntohl(me.sin_addr.s_addr);
}

// Reading the bound TCP port back means a port chosen by the system at bind time is the one the
// UDP socket also binds. On failure the sockets are left open; start closes them.
bool TcpServer::open_sockets(std::uint16_t port, bool any_address, std::string* error)
{
    bound_address_ = any_address ? INADDR_ANY : INADDR_LOOPBACK;
    listener_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener_.valid() || !bind_socket(listener_.get(), bound_address_, port) || ::listen(listener_.get(), 4) != 0) {
        if (error)
            *error = errno_text("TCP port " + std::to_string(port));
        return false;
    }
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    udp_.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!udp_.valid() || !bind_socket(udp_.get(), bound_address_, port_)) {
        if (error)
            *error = errno_text("UDP port " + std::to_string(port_));
        return false;
    }
    return true;
}

// Calls stop first, so start can be called again. The thread starts before the sink is installed;
// stop clears the sink before it joins the thread.
bool TcpServer::start(std::uint16_t port, bool any_address, std::string* error)
{
    stop();
    if (!wake_.open(error) || !open_sockets(port, any_address, error)) {
        listener_.reset();
        udp_.reset();
        return false;
    }
    running_.store(true);
    thread_ = std::thread([this] { serve(); });
    amplifier_.set_sink([this](std::vector<std::uint8_t> frame) { write_answer(frame); });
    return true;
}

// Does nothing unless a thread was started. The sink is cleared first, and set_sink promises the
// old sink is no longer called, so no answer goes to a client being dropped. notify wakes the
// blocked poll so the loop sees running_ false.
void TcpServer::stop()
{
    if (!thread_.joinable())
        return;
    amplifier_.set_sink(nullptr);
    running_.store(false);
    wake_.notify();
    thread_.join();
    drop_client();
    listener_.reset();
    udp_.reset();
}

// Runs on whichever thread delivers answers. client_mutex_ keeps the client from being replaced or
// closed mid-write. With no client the answer is dropped.
void TcpServer::write_answer(const std::vector<std::uint8_t>& frame)
{
    std::lock_guard lock(client_mutex_);
    if (client_.valid())
        write_all(client_.get(), frame.data(), frame.size(), kWriteTimeout, true);
}

void TcpServer::serve()
{
    // Refreshed under the lock at the end of every round, after accept or drop may have changed
    // client_.
    int client_fd = -1;  // this thread's copy; only this thread replaces the client
    while (running_.load()) {
        pollfd fds[4] = {{wake_.read_fd(), POLLIN, 0}, {listener_.get(), POLLIN, 0}, {udp_.get(), POLLIN, 0},
                         {client_fd, POLLIN, 0}};
        // With no client only three entries are polled, so the fourth entry is not watched.
        if (::poll(fds, client_fd >= 0 ? 4 : 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            wake_.drain();
        if (fds[2].revents & POLLIN)
            answer_datagram();
        // Any event, hang-up or error included, goes to read_client; there recv returns 0 or fails
        // and the client is dropped.
        if (client_fd >= 0 && fds[3].revents)
            read_client();
        // Accepting comes after reading, so pending bytes of the old client are handled in this
        // round before a new connection replaces it.
        if (fds[1].revents & POLLIN)
            accept_client();
        std::lock_guard lock(client_mutex_);
        client_fd = client_.get();
    }
}

// A new client replaces the old one: the PC reconnects after it lost the link, and its
// old connection may never have been closed cleanly.
void TcpServer::accept_client()
{
    // Non-blocking, so recv in read_client never stalls the serve loop. TCP_NODELAY sends small
    // answer frames at once. Moving fd into client_ closes any earlier connection.
    UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd.valid())
        return;
    const int on = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard lock(client_mutex_);
    client_ = std::move(fd);
    has_client_.store(true);
}

// The descriptor is copied under the lock, and the lock is released before recv. receive may
// deliver answers through write_answer, which takes client_mutex_ itself. Only this thread
// replaces the client, so the copy stays valid.
void TcpServer::read_client()
{
    int fd;
    {
        std::lock_guard lock(client_mutex_);
        fd = client_.get();
    }
    std::uint8_t buf[4096];
    // EAGAIN and EINTR lose nothing; the next poll round tries again.
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n > 0)
        amplifier_.receive(buf, static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        drop_client();
}

void TcpServer::drop_client()
{
    std::lock_guard lock(client_mutex_);
    client_.reset();
    has_client_.store(false);
}

void TcpServer::answer_datagram()
{
    char buf[kDatagramMax + 1];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(udp_.get(), buf, kDatagramMax, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n <= 0)
        return;
    // The module reports the address the asker can reach it on.
    const std::uint32_t peer = ntohl(from.sin_addr.s_addr);
    const std::uint32_t own = bound_address_ != INADDR_ANY ? bound_address_ : local_address_towards(peer);
    // A PC on this host bound to the same port (with address reuse) makes our replies
    // come back to us; answering them would echo forever.
    if (ntohs(from.sin_port) == port_ && peer == own)
        return;
    const auto reply = amplifier_.wifi_reply(std::string_view(buf, static_cast<std::size_t>(n)), own);
    if (!reply)
        return;
    // Datagram replies end with a zero byte, as the module's requests do.
    ::sendto(udp_.get(), reply->c_str(), reply->size() + 1, 0, reinterpret_cast<const sockaddr*>(&from), len);
}

}  // namespace qrt::sim
