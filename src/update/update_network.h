// The update client's sockets: name resolution that a stop request interrupts, the UDP
// query to every address of the server, and a TCP stream with timed receives. Every wait
// is on the program's clock and ends at once when the thread is asked to stop.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "platform/clock.h"
#include "update/stop_signal.h"
#include "update/update_protocol.h"

namespace qrt::update {

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

// An owned socket descriptor.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket();
    Socket(Socket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Socket& operator=(Socket&& o) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The addresses of host, port (IPv4 and IPv6). Empty when the name does not resolve
// within ms clock milliseconds or the thread is stopped; a slow resolver is left to
// finish on its own.
std::vector<SocketAddress> resolve_host(const std::string& host, std::uint16_t port, const StopSignal& stop,
                                        platform::Clock& clock, std::uint32_t ms);

// Sends datagram to each address and waits up to ms for the first reply (at most one
// receive of kReceiveChunk bytes). The reply and the address it came from.
struct DatagramReply {
    SocketAddress from;
    Bytes bytes;
};
std::optional<DatagramReply> exchange_datagram(const std::vector<SocketAddress>& addresses,
                                               std::span<const std::uint8_t> datagram, const StopSignal& stop,
                                               platform::Clock& clock, std::uint32_t ms);

// A TCP stream with Nagle's algorithm off, connected within ms; invalid on failure.
Socket connect_stream(const SocketAddress& address, const StopSignal& stop, platform::Clock& clock, std::uint32_t ms);

// Writes every byte, waiting up to ms for room; false when it could not.
bool send_all(const Socket& socket, std::span<const std::uint8_t> bytes, const StopSignal& stop,
              platform::Clock& clock, std::uint32_t ms);

// One receive of up to buffer.size() bytes after waiting up to ms for data.
struct Received {
    enum class Kind { Data, Closed, Timeout, Failed, Stopped } kind = Kind::Failed;
    std::size_t count = 0;
};
Received receive(const Socket& socket, std::span<std::uint8_t> buffer, const StopSignal& stop,
                 platform::Clock& clock, std::uint32_t ms);

}  // namespace qrt::update
