// Serves the simulated amplifier the way its WiFi module does: frames over TCP (one
// client at a time) and the module's text commands over UDP on the same port.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/fd_util.h"
#include "sim/simulated_amplifier.h"

namespace qrt::sim {

inline constexpr std::uint16_t kDevicePort = 1010;

class TcpServer {
public:
    explicit TcpServer(SimulatedAmplifier& amplifier) : amplifier_(amplifier) {}
    ~TcpServer() { stop(); }
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Listens on TCP and UDP port `port` (0: any free port, the same for both) of
    // 127.0.0.1 or, with any_address, of every interface; makes this the amplifier's sink.
    bool start(std::uint16_t port, bool any_address, std::string* error);
    void stop();
    std::uint16_t port() const { return port_; }
    bool has_client() const { return has_client_.load(); }
    // Writes one answer to the connected client, if any.
    void write_answer(const std::vector<std::uint8_t>& frame);

private:
    bool open_sockets(std::uint16_t port, bool any_address, std::string* error);
    void serve();
    void accept_client();
    void read_client();
    void drop_client();
    void answer_datagram();

    SimulatedAmplifier& amplifier_;
    UniqueFd listener_;
    UniqueFd udp_;
    WakePipe wake_;
    std::uint16_t port_ = 0;
    std::uint32_t bound_address_ = 0;  // host order; 0 for any
    std::atomic<bool> running_{false};
    std::atomic<bool> has_client_{false};
    std::mutex client_mutex_;          // the client descriptor, shared with writers
    UniqueFd client_;
    std::thread thread_;
};

// The local IPv4 address (host order) that traffic to `peer` leaves from.
std::uint32_t local_address_towards(std::uint32_t peer);

}  // namespace qrt::sim
