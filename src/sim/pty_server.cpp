// Pseudo-terminal server: bytes the PC writes to the slave reach the amplifier, its
// answers come back through the master.
#include "sim/pty_server.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace qrt::sim {

namespace {
constexpr auto kWriteTimeout = std::chrono::milliseconds(200);
}

bool PtyServer::open_pty(std::string* error)
{
    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master.valid() || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) {
        if (error)
            *error = errno_text("pseudo-terminal");
        return false;
    }
    char name[128];
    if (::ptsname_r(master.get(), name, sizeof name) != 0) {
        if (error)
            *error = errno_text("ptsname");
        return false;
    }
    UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios tio{};
    if (!slave.valid() || ::tcgetattr(slave.get(), &tio) != 0) {
        if (error)
            *error = errno_text(name);
        return false;
    }
    // Raw bytes both ways: no echo, no line editing, no newline translation.
    ::cfmakeraw(&tio);
    if (::tcsetattr(slave.get(), TCSANOW, &tio) != 0 || !set_nonblocking(master.get())) {
        if (error)
            *error = errno_text(name);
        return false;
    }
    master_ = std::move(master);
    slave_ = std::move(slave);
    path_ = name;
    return true;
}

bool PtyServer::start(std::string* error)
{
    stop();
    if (!wake_.open(error) || !open_pty(error))
        return false;
    running_.store(true);
    thread_ = std::thread([this] { read_loop(); });
    amplifier_.set_sink([this](std::vector<std::uint8_t> frame) { write_answer(frame); });
    return true;
}

void PtyServer::stop()
{
    if (!thread_.joinable())
        return;
    amplifier_.set_sink(nullptr);
    running_.store(false);
    wake_.notify();
    thread_.join();
    std::lock_guard lock(write_mutex_);
    master_.reset();
    slave_.reset();
}

void PtyServer::write_answer(const std::vector<std::uint8_t>& frame)
{
    std::lock_guard lock(write_mutex_);
    if (master_.valid())  // nobody reading: the answer is lost, as on an unplugged line
        write_all(master_.get(), frame.data(), frame.size(), kWriteTimeout, false);
}

void PtyServer::read_loop()
{
    std::uint8_t buf[4096];
    while (running_.load()) {
        pollfd fds[2] = {{master_.get(), POLLIN, 0}, {wake_.read_fd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            wake_.drain();
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = ::read(master_.get(), buf, sizeof buf);
        if (n > 0)
            amplifier_.receive(buf, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EIO)
            ::usleep(10000);  // no slave open at this instant; we hold one, so it passes
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

}  // namespace qrt::sim
