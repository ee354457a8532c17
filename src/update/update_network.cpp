// POSIX sockets for the update client.
#include "update/update_network.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace qrt::update {

namespace {

// At most this many resolved addresses are kept, which also bounds how many datagram sockets
// exchange_datagram opens.
constexpr std::size_t kMaxAddresses = 4;

std::vector<SocketAddress> addresses_of(const addrinfo* list)
{
    std::vector<SocketAddress> out;
    for (const addrinfo* a = list; a && out.size() < kMaxAddresses; a = a->ai_next) {
        // Only IPv4 and IPv6 entries that fit in sockaddr_storage are copied; others are skipped
        // without counting toward the limit.
        if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) || a->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        SocketAddress s;
        std::memcpy(&s.storage, a->ai_addr, a->ai_addrlen);
        s.length = a->ai_addrlen;
        out.push_back(s);
    }
    return out;
}

std::vector<SocketAddress> lookup(const std::string& host, std::uint16_t port, int flags)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;  // one entry per address; the port is the same for TCP
    // AI_NUMERICSERV lets getaddrinfo take the decimal port string without a service lookup.
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0)
        return {};
    auto out = addresses_of(list);
    ::freeaddrinfo(list);
    return out;
}

// A name lookup on its own thread: the resolver cannot be interrupted, so a stopped or
// impatient caller leaves it to finish and the shared state outlives whoever drops it.
struct PendingLookup {
    // If eventfd fails, done_fd is negative and resolve_host gives up before starting a thread.
    PendingLookup() : done_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~PendingLookup()
    {
        if (done_fd >= 0)
            ::close(done_fd);
    }
    int done_fd;
    // The mutex guards result between the lookup thread and the caller that reads it after the
    // eventfd signals.
    std::mutex mutex;
    std::vector<SocketAddress> result;
};

Socket open_socket(int family, int type)
{
    // Every socket is non-blocking, so each wait happens in StopSignal::wait_for, where a stop can
    // end it.
    return Socket(::socket(family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

}  // namespace

Socket::~Socket()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Socket& Socket::operator=(Socket&& o) noexcept
{
    // The self-check keeps a socket assigned to itself from closing its own descriptor.
    if (this != &o) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

std::vector<SocketAddress> resolve_host(const std::string& host, std::uint16_t port, const StopSignal& stop,
                                        platform::Clock& clock, std::uint32_t ms)
{
    if (host.empty())
        return {};
    // A numeric address is parsed on the calling thread, so no thread is started when the host
    // already is an address.
    if (auto numeric = lookup(host, port, AI_NUMERICHOST); !numeric.empty())
        return numeric;
    auto pending = std::make_shared<PendingLookup>();
    if (pending->done_fd < 0)
        return {};
    // The thread holds its own reference to the shared state, so after the caller times out or
    // stops, the lookup still writes into live memory, and the state is freed with its last owner.
    std::thread([pending, host, port] {
        // No AI_ADDRCONFIG: it hides "localhost" on a machine whose only network is the loopback.
        auto result = lookup(host, port, 0);
        std::lock_guard lock(pending->mutex);
        pending->result = std::move(result);
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(pending->done_fd, &one, sizeof one);
    }).detach();
    // A stop or timeout returns no addresses, which ask_server reports as Unresolved.
    if (stop.wait_for(pending->done_fd, POLLIN, clock, ms) != StopSignal::Wait::Ready)
        return {};
    std::lock_guard lock(pending->mutex);
    return pending->result;
}

std::optional<DatagramReply> exchange_datagram(const std::vector<SocketAddress>& addresses,
                                               std::span<const std::uint8_t> datagram, const StopSignal& stop,
                                               platform::Clock& clock, std::uint32_t ms)
{
    // Connected sockets: only the server's own address can answer, and a refused port
    // shows as an error on that socket alone.
    std::vector<std::pair<Socket, const SocketAddress*>> sockets;
    for (const SocketAddress& a : addresses) {
        Socket s = open_socket(a.storage.ss_family, SOCK_DGRAM);
        if (s.valid() && ::connect(s.get(), a.get(), a.length) == 0
            && ::send(s.get(), datagram.data(), datagram.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(datagram.size()))
            sockets.emplace_back(std::move(s), &a);
    }
    // Elapsed time comes from unsigned subtraction of clock ticks, which stays correct across a
    // wrap of the tick counter.
    const std::uint32_t start = clock.tick_ms();
    while (!sockets.empty()) {
        const std::uint32_t spent = clock.tick_ms() - start;
        if (spent >= ms)
            return std::nullopt;
        std::vector<pollfd> fds;
        for (const auto& [socket, address] : sockets)
            fds.push_back({socket.get(), POLLIN, 0});
        if (stop.wait_for(fds, clock, ms - spent) != StopSignal::Wait::Ready)
            return std::nullopt;
        // Walking the sockets backwards lets one be erased without shifting the indices still to
        // be visited.
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (!fds[i].revents)
                continue;
            DatagramReply reply{*sockets[i].second, Bytes(kReceiveChunk)};
            const ssize_t n = ::recv(fds[i].fd, reply.bytes.data(), reply.bytes.size(), 0);
            // A zero-length datagram is neither an answer nor an error and is ignored.
            if (n > 0) {
                reply.bytes.resize(static_cast<std::size_t>(n));
                return reply;
            }
            // EAGAIN or EINTR leave the socket in the set; once every socket has been dropped, the
            // loop ends without a reply.
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                sockets.erase(sockets.begin() + static_cast<std::ptrdiff_t>(i));  // refused: no server there
        }
    }
    return std::nullopt;
}

Socket connect_stream(const SocketAddress& address, const StopSignal& stop, platform::Clock& clock, std::uint32_t ms)
{
    Socket s = open_socket(address.storage.ss_family, SOCK_STREAM);
    if (!s.valid())
        return {};
    const int on = 1;
    ::setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(s.get(), address.get(), address.length) != 0) {
        // A non-blocking connect normally returns EINPROGRESS; writability then only means the
        // attempt finished, and SO_ERROR tells whether it succeeded.
        if (errno != EINPROGRESS || stop.wait_for(s.get(), POLLOUT, clock, ms) != StopSignal::Wait::Ready)
            return {};
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return {};
    }
    return s;
}

bool send_all(const Socket& socket, std::span<const std::uint8_t> bytes, const StopSignal& stop,
              platform::Clock& clock, std::uint32_t ms)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a peer that has closed into an EPIPE error instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = ::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // A full send buffer waits for writability; each wait gets the whole ms, so ms bounds one
        // stall rather than the whole send.
        if (stop.wait_for(socket.get(), POLLOUT, clock, ms) != StopSignal::Wait::Ready)
            return false;
    }
    return true;
}

Received receive(const Socket& socket, std::span<std::uint8_t> buffer, const StopSignal& stop,
                 platform::Clock& clock, std::uint32_t ms)
{
    while (true) {
        const auto wait = stop.wait_for(socket.get(), POLLIN, clock, ms);
        if (wait == StopSignal::Wait::Stopped)
            return {Received::Kind::Stopped};
        if (wait == StopSignal::Wait::Timeout)
            return {Received::Kind::Timeout};
        const ssize_t n = ::recv(socket.get(), buffer.data(), buffer.size(), 0);
        if (n > 0)
            return {Received::Kind::Data, static_cast<std::size_t>(n)};
        if (n == 0)
            return {Received::Kind::Closed};
        // EAGAIN after a ready poll, or EINTR, waits again with a fresh ms.
        if (errno != EAGAIN && errno != EINTR)
            return {Received::Kind::Failed};
    }
}

}  // namespace qrt::update
