// POSIX descriptor helpers for the simulator's servers.
#include "sim/fd_util.h"

#include <cerrno>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qrt::sim {

// Self-assignment is skipped so the object never closes the descriptor it is about to take.
// Otherwise the current descriptor is closed through reset and o is left holding -1.
UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept
{
    if (this != &o)
        reset(o.release());
    return *this;
}

// Hands the descriptor to the caller without closing it. This object then holds -1, so its
// destructor does nothing.
int UniqueFd::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

// Only a non-negative descriptor is closed, so reset() on an empty object, or reset(-1), just
// stores -1.
void UniqueFd::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

bool WakePipe::open(std::string* error)
{
    int fds[2];
    // Both ends are non-blocking, so notify never stalls on a full pipe and drain stops when the
    // pipe is empty instead of blocking.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error)
            *error = errno_text("pipe");
        return false;
    }
    // The ends are stored only after pipe2 succeeds. A failed open leaves any earlier ends in
    // place.
    read_.reset(fds[0]);
    write_.reset(fds[1]);
    return true;
}

void WakePipe::notify()
{
    const char b = 1;
    [[maybe_unused]] const auto n = ::write(write_.get(), &b, 1);  // a full pipe already wakes
}

void WakePipe::drain()
{
    char buf[64];
    // Reads until read returns 0 or -1, which is EAGAIN once the pipe is empty, so many notify
    // calls collapse into one wake-up.
    while (::read(read_.get(), buf, sizeof buf) > 0) {
    }
}

sockaddr_in ipv4(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Both values are given in host order and stored in network order; for example, port 5000 is
    // stored as the bytes 0x13 0x88.
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

bool bind_socket(int fd, std::uint32_t address, std::uint16_t port)
{
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in a = ipv4(address, port);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

bool set_nonblocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    // Keeps the existing status flags and adds O_NONBLOCK; returns false if either fcntl call
    // fails.
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size, std::chrono::milliseconds timeout, bool socket)
{
    // The deadline is fixed once, so the timeout bounds the whole write rather than each partial
    // write.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (size > 0) {
        // MSG_NOSIGNAL makes a vanished socket peer return an error instead of raising SIGPIPE;
        // pseudo-terminal descriptors use plain write.
        const ssize_t n = socket ? ::send(fd, data, size, MSG_NOSIGNAL) : ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        // The remaining time is truncated to whole milliseconds, so 0.4 ms left counts as 0 and
        // the call returns false.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLOUT, 0};
        // A poll timeout or EINTR just loops back to retry the write; that write then either
        // progresses or fails.
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
    }
    return true;
}

std::string errno_text(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

}  // namespace qrt::sim
