// Serial transport: exclusive open at 128000 8N1, a poll()-driven reader, the port scan.
#include "link/serial_transport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "link/serial_ports.h"

namespace qrt::link {

namespace {

constexpr std::uint32_t kProbeWaitMs = 500;
constexpr std::uint32_t kPortPauseMs = 10;
constexpr std::uint32_t kListPauseMs = 100;
constexpr std::uint32_t kReaderPollMs = 1000;  // only bounds how often running() is seen
constexpr std::uint32_t kWriteWaitMs = 1000;
constexpr std::size_t kReadChunk = 4096;

int poll_ms(platform::Clock& clock, std::uint32_t ms)
{
    const auto us = clock.real_duration(ms).count();
    return static_cast<int>(std::max<std::int64_t>(1, (us + 999) / 1000));
}

int poll_ms(TransportContext* link, std::uint32_t ms)
{
    return link ? poll_ms(link->clock(), ms) : static_cast<int>(ms);
}

// Non-blocking, so that a port without carrier cannot hang open() and a stalled write
// can time out. On failure -1, and why in `error`.
int open_exclusive(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    // TIOCEXCL keeps other openers out; flock also keeps out root and our other instances.
    if (::ioctl(fd, TIOCEXCL) != 0 || !configure_serial_line(fd, kSerialBaud))
        error = errno == ENOTTY || errno == EINVAL ? "not a serial port" : std::strerror(errno);
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno == EWOULDBLOCK ? "in use by another program" : std::strerror(errno);
    else
        return fd;
    ::close(fd);
    return -1;
}

void drain_pipe(int fd)
{
    char junk[64];
    while (::read(fd, junk, sizeof junk) > 0) {
    }
}

}  // namespace

SerialTransport::SerialTransport(SerialOptions options) : options_(std::move(options))
{
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;  // the reader then stops on its poll timeout instead
}

SerialTransport::~SerialTransport()
{
    close();
    for (const int fd : wake_)
        if (fd >= 0)
            ::close(fd);
}

TransportKind SerialTransport::kind() const
{
    return options_.slow ? TransportKind::SerialSlow : TransportKind::Serial;
}

std::vector<std::string> SerialTransport::port_list() const
{
    if (!options_.port.empty())
        return {options_.port};
    return options_.list_ports ? options_.list_ports() : list_serial_ports();
}

bool SerialTransport::connect(TransportContext& link)
{
    link_.store(&link);
    closed_.store(false);
    if (cursor_ >= ports_.size()) {
        ports_ = port_list();
        cursor_ = 0;
    }
    while (link.running()) {
        link.clock().sleep_ms(kPortPauseMs);
        if (cursor_ >= ports_.size()) {
            ports_ = port_list();
            cursor_ = 0;
            link.clock().sleep_ms(kListPauseMs);
            continue;
        }
        const std::string path = ports_[cursor_++];
        if (!open_port(path, link))
            continue;
        if (link.probe(kProbeWaitMs)) {
            --cursor_;  // after a loss, try this port first
            return true;
        }
        {
            std::lock_guard life(life_mutex_);
            close_port();
        }
        link.report_disconnected();
    }
    return false;
}

bool SerialTransport::open_port(const std::string& path, TransportContext& link)
{
    std::lock_guard life(life_mutex_);
    close_port();
    if (closed_.load())
        return false;
    std::string error;
    const int fd = open_exclusive(path, error);
    std::lock_guard lock(mutex_);
    if (fd < 0) {
        open_error_ = "cannot open " + path + ": " + error;
        return false;
    }
    open_error_.clear();
    if (wake_[0] >= 0)
        drain_pipe(wake_[0]);
    fd_ = fd;
    path_ = path;
    stop_reader_.store(false);
    open_.store(true);
    reader_ = std::thread(&SerialTransport::reader_main, this, fd, &link);
    return true;
}

// Callers hold life_mutex_ (or are open_port, which does).
void SerialTransport::close_port()
{
    std::thread reader;
    {
        std::lock_guard lock(mutex_);
        stop_reader_.store(true);
        reader = std::move(reader_);
    }
    if (wake_[1] >= 0) {
        const char wake = 1;
        [[maybe_unused]] const auto n = ::write(wake_[1], &wake, 1);
    }
    if (reader.joinable())
        reader.join();
    std::lock_guard lock(mutex_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    path_.clear();
    open_.store(false);
}

void SerialTransport::reader_main(int fd, TransportContext* link)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const nfds_t count = wake_[0] >= 0 ? 2 : 1;
    while (!stop_reader_.load() && link->running()) {
        const int ready = ::poll(fds, count, poll_ms(link->clock(), kReaderPollMs));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return lose_port(fd, link);
        if (stop_reader_.load())
            return;
        if (fds[0].revents & POLLIN) {
            if (!drain(fd, link))
                return lose_port(fd, link);
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            return lose_port(fd, link);  // unplugged, or the far end of a pty went away
        }
    }
}

// Reads until the input queue is empty. False on a hang-up or an I/O error.
bool SerialTransport::drain(int fd, TransportContext* link)
{
    std::vector<std::uint8_t> buffer(kReadChunk);
    while (!stop_reader_.load()) {
        const auto n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0)
            link->feed(buffer.data(), static_cast<std::size_t>(n));
        else if (n == 0)
            return false;  // end of file: the line hung up
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        else if (errno != EINTR)
            return false;
    }
    return true;
}

// The reader's own end on a dead port: close it so that alive() turns false at once, and
// let a sender that waits for an answer go.
void SerialTransport::lose_port(int fd, TransportContext* link)
{
    {
        std::lock_guard lock(mutex_);
        if (fd_ != fd)
            return;
        ::close(fd_);
        fd_ = -1;
        open_.store(false);
    }
    link->set_connected(false);
    link->wake_waiter();
}

bool SerialTransport::send(std::span<const std::uint8_t> frame)
{
    TransportContext* link = link_.load();
    std::lock_guard lock(mutex_);
    if (fd_ < 0)
        return false;
    std::size_t done = 0;
    while (done < frame.size()) {
        const auto n = ::write(fd_, frame.data() + done, frame.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd room{fd_, POLLOUT, 0};
            if (::poll(&room, 1, poll_ms(link, kWriteWaitMs)) <= 0 || (room.revents & (POLLERR | POLLHUP | POLLNVAL)))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

void SerialTransport::close()
{
    closed_.store(true);
    bool was_open = false;
    {
        std::lock_guard life(life_mutex_);
        was_open = open_.load();
        close_port();
    }
    if (TransportContext* link = link_.load()) {
        if (was_open)
            link->set_connected(false);
        link->wake_waiter();
    }
}

std::string SerialTransport::open_error() const
{
    std::lock_guard lock(mutex_);
    return open_error_;
}

std::string SerialTransport::describe() const
{
    std::lock_guard lock(mutex_);
    if (!path_.empty())
        return path_;
    return options_.port.empty() ? "serial" : options_.port;
}

}  // namespace qrt::link
