// The update server's loop: UDP queries, one TCP download at a time.
#include "sim/update_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

#include "update/update_signature.h"

namespace qrt::sim {

// The token counter starts at a random value and grows by one for each answered query, so tokens
// differ between runs and between answers of one run.
UpdateServer::UpdateServer(UpdateServerOptions options, update::Bytes file)
    : options_(options), file_(std::move(file)), next_token_(std::random_device{}())
{
}

bool UpdateServer::start(std::string* error)
{
    // Stopping first lets start be called again: the old thread is joined and its sockets closed
    // before anything is bound anew.
    stop();
    // The failure path fills *error through errno_text and closes whichever sockets were opened,
    // so a failed start leaves no port bound; the wake pipe stays open.
    auto fail = [&](const std::string& what) {
        if (error)
            *error = errno_text(what);
        udp_.reset();
        listener_.reset();
        return false;
    };
    if (!wake_.open(error))
        return false;
    listener_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // TCP is bound first: with port 0 the kernel picks a free port, which getsockname then reads
    // back.
    if (!listener_.valid() || !bind_socket(listener_.get(), INADDR_LOOPBACK, options_.port) || ::listen(listener_.get(), 4) != 0)
        return fail("TCP port " + std::to_string(options_.port));
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // UDP binds port_, the port TCP actually got, so both protocols share one number even when
    // options_.port is 0.
    udp_.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!udp_.valid() || !bind_socket(udp_.get(), INADDR_LOOPBACK, port_))
        return fail("UDP port " + std::to_string(port_));
    // running_ is set before the thread starts, so serve's loop test passes on its first check.
    running_.store(true);
    thread_ = std::thread([this] { serve(); });
    return true;
}

void UpdateServer::stop()
{
    if (!thread_.joinable())
        return;
    // The wake pipe breaks a poll that would otherwise block without end; the session and sockets
    // are reset only after the join because the thread uses them without a lock.
    running_.store(false);
    wake_.notify();
    thread_.join();
    session_ = Session{};
    listener_.reset();
    udp_.reset();
}

std::vector<update::CompletionReport> UpdateServer::reports() const
{
    // A copy is returned under the lock because the server thread appends reports as they arrive.
    std::lock_guard lock(reports_mutex_);
    return reports_;
}

void UpdateServer::serve()
{
    while (running_.load()) {
        // -1 makes poll wait for an event; sendable_now lowers it to 10 ms while the rate limit
        // holds bytes back.
        int wait_ms = -1;
        const bool may_send = session_.sending && sendable_now(wait_ms) > 0;
        // While sending but rate-limited, the client is left out of poll (count 3); watching it
        // for POLLOUT would wake at once and spin, so the 10 ms timeout resumes sending instead.
        const int client = session_.sending && !may_send ? -1 : session_.fd.get();
        // During a download only write space is watched; the completion report is read once the
        // half-close turns sending off.
        const short client_events = session_.sending ? POLLOUT : POLLIN;
        pollfd fds[4] = {{wake_.read_fd(), POLLIN, 0}, {udp_.get(), POLLIN, 0}, {listener_.get(), POLLIN, 0},
                         {client, client_events, 0}};
        if (::poll(fds, client >= 0 ? 4 : 3, wait_ms) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            wake_.drain();
        if (fds[1].revents & POLLIN)
            answer_query();
        // The client is served before a new connection is accepted, because accepting may replace
        // the session and fds[3] would then describe a descriptor that is no longer the session's.
        if (client >= 0 && fds[3].revents) {
            if (session_.sending)
                write_session();
            else
                read_session();
        }
        if (fds[2].revents & POLLIN)
            accept_session();
    }
}

// The last byte is taken as the frame's check value; the frame must not be empty.
update::Bytes UpdateServer::sent_frame(update::Bytes frame) const
{
    if (options_.bad_check_value)
        frame.back() ^= 0x5A;
    return frame;
}

// One datagram per call; only its first frame that parses as a query is answered, and any later
// frames in it are ignored.
void UpdateServer::answer_query()
{
    std::uint8_t buf[update::kReceiveChunk];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(udp_.get(), buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n <= 0)
        return;
    for (const auto& frame : update::scan_frames(std::span(buf, static_cast<std::size_t>(n)))) {
        const auto query = update::parse_query(frame);
        if (!query)
            continue;
        queries_.fetch_add(1);
        update::Answer answer;
        // Only a strictly newer version is offered: with offered 65538 (1.2) a query for 1.2 gets
        // not available, one for 1.1 gets available.
        answer.available = options_.offered_version > query->version;
        answer.offered_version = options_.offered_version;
        if (options_.echo_machine)
            answer.machine = query->machine;
        const std::uint64_t token = next_token_++;
        // The token goes out as 8 bytes, most significant first: 0x0102030405060708 gives 01 02 03
        // 04 05 06 07 08.
        for (int i = 7; i >= 0; --i)
            answer.token.push_back(static_cast<std::uint8_t>(token >> (8 * i)));
        const auto reply = sent_frame(update::build_answer(answer));
        ::sendto(udp_.get(), reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), len);
        log("query: version " + update::version_text(query->version) + ", machine " + update::to_hex(query->machine)
            + (answer.available ? ": offered " : ": not newer than ") + update::version_text(options_.offered_version));
        return;
    }
}

// Only one session exists at a time: a new connection ends the current one, logging why.
void UpdateServer::accept_session()
{
    UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd.valid())
        return;
    if (session_.fd.valid())
        end_session("replaced by a new connection");
    // Without Nagle's delay, small frames such as the size announcement go out at once.
    const int on = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    session_ = Session{};
    session_.fd = std::move(fd);
}

void UpdateServer::read_session()
{
    std::uint8_t buf[update::kReceiveChunk];
    const ssize_t n = ::recv(session_.fd.get(), buf, sizeof buf, 0);
    // EAGAIN and EINTR leave the session as it is; zero bytes or any other error end it, quietly
    // when the file was already requested.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        end_session(session_.file_bytes ? "" : "closed before asking for the file");
        return;
    }
    session_.in.insert(session_.in.end(), buf, buf + n);
    std::size_t used = 0;
    for (const auto& frame : update::scan_frames(session_.in)) {
        // used marks the end of the last whole frame found, which relies on each frame's bytes
        // pointing into session_.in.
        used = static_cast<std::size_t>(frame.bytes.data() + frame.bytes.size() - session_.in.data());
        if (auto report = update::parse_completion_report(frame)) {
            log("completion report: " + std::to_string(report->byte_count) + " bytes, program \""
                + report->program_name + "\"");
            std::lock_guard lock(reports_mutex_);
            reports_.push_back(*report);
        } else if (update::parse_download_request(frame) && !session_.file_bytes) {
            const std::uint64_t announced = options_.announced_size.value_or(file_.size());
            // For a 1000-byte file with cut_after 300: served is 300, cut is true, and 1000 is
            // still announced unless announced_size overrides it.
            const std::uint64_t served = std::min<std::uint64_t>(file_.size(), options_.cut_after.value_or(file_.size()));
            // The outgoing stream is the size frame followed by the raw file bytes, with no
            // framing around the file.
            session_.out = sent_frame(update::build_download_size(announced));
            session_.out.insert(session_.out.end(), file_.begin(), file_.begin() + static_cast<std::ptrdiff_t>(served));
            session_.file_bytes = served;
            session_.cut = served < file_.size();
            session_.sending = true;
            session_.started = std::chrono::steady_clock::now();
            downloads_.fetch_add(1);
            log("download: announced " + std::to_string(announced) + " bytes, sending " + std::to_string(served));
        }
    }
    // Keep what may be the start of a frame still on its way; a client sending nothing
    // but noise is dropped.
    session_.in.erase(session_.in.begin(), session_.in.begin() + static_cast<std::ptrdiff_t>(used));
    // More than four receive chunks held without a complete frame means the client sends no frames
    // at all.
    if (session_.in.size() > 4 * update::kReceiveChunk)
        end_session("no frame in what the client sent");
}

// No rate means everything left may go, and wait_ms is left untouched.
std::size_t UpdateServer::sendable_now(int& wait_ms) const
{
    const std::size_t left = session_.out.size() - session_.sent;
    if (!options_.rate)
        return left;
    using namespace std::chrono;
    const auto elapsed = duration_cast<milliseconds>(steady_clock::now() - session_.started).count();
    // One receive chunk is allowed ahead of the rate: at 1000 bytes per second, after 500 ms, 500
    // plus kReceiveChunk bytes may have gone.
    const auto allowed = static_cast<std::uint64_t>(elapsed) * options_.rate / 1000 + update::kReceiveChunk;
    if (allowed > session_.sent)
        return std::min<std::size_t>(left, allowed - session_.sent);
    wait_ms = 10;
    return 0;
}

void UpdateServer::write_session()
{
    int wait_ms = 0;
    // MSG_NOSIGNAL turns a vanished peer into an error result rather than a SIGPIPE.
    const ssize_t n = ::send(session_.fd.get(), session_.out.data() + session_.sent, sendable_now(wait_ms),
                             MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n < 0) {
        end_session("the client went away during the download");
        return;
    }
    session_.sent += static_cast<std::size_t>(n);
    // After a partial send the rest waits for the next POLLOUT.
    if (session_.sent < session_.out.size())
        return;
    // A cut download closes the whole connection, so the client sees fewer bytes than announced
    // and cannot report completion.
    if (session_.cut) {
        end_session("download cut after " + std::to_string(session_.file_bytes) + " bytes");
        return;
    }
    // Half-close: the client sees the end of the file; its completion report still arrives.
    ::shutdown(session_.fd.get(), SHUT_WR);
    // Clearing sending switches poll back to POLLIN for the completion report.
    session_.sending = false;
    session_.out.clear();
}

void UpdateServer::end_session(const std::string& why)
{
    if (!why.empty())
        log("connection: " + why);
    // An empty reason logs nothing; the session is replaced by an empty one either way.
    session_ = Session{};
}

void UpdateServer::log(const std::string& line)
{
    // No log function is set by default; calls then do nothing.
    if (log_)
        log_(line);
}

}  // namespace qrt::sim
