// Small POSIX helpers the simulator's servers share: owned descriptors, a wake-up pipe
// for poll loops, and writes that never block for long.
#pragma once

#include <chrono>
#include <netinet/in.h>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qrt::sim {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// A self-pipe: a poll loop watches read_fd(); notify() wakes it.
class WakePipe {
public:
    bool open(std::string* error);
    int read_fd() const { return read_.get(); }
    void notify();
    void drain();

private:
    UniqueFd read_;
    UniqueFd write_;
};

// An IPv4 address (host order) and port as the socket calls take them.
sockaddr_in ipv4(std::uint32_t address, std::uint16_t port);
// Binds fd to address:port with address reuse (a restarted server gets its port back).
bool bind_socket(int fd, std::uint32_t address, std::uint16_t port);

bool set_nonblocking(int fd);
// Writes all bytes to a non-blocking descriptor, waiting up to timeout for room;
// false when it could not (the peer is gone or does not read).
bool write_all(int fd, const std::uint8_t* data, std::size_t size, std::chrono::milliseconds timeout, bool socket);
std::string errno_text(const std::string& what);

}  // namespace qrt::sim
