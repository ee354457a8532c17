// The WiFi transport: the amplifier's WiFi module found by UDP discovery (or given
// directly), frames over TCP, and the module's text requests sent as UDP datagrams.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/transport.h"
#include "link/wifi_settings.h"

namespace qrt::link {

// IPv4 addresses are 32-bit numbers whose most significant byte is the first of the
// dotted form (0xC0A80164 is 192.168.1.100), as the module reports them.
struct WifiOptions {
    std::uint16_t device_tcp_port = 1010;
    std::uint16_t device_udp_port = 1010;
    // Bound on any address; when it cannot be bound (ports below 1024 need privileges)
    // a free port is used instead.
    std::uint16_t local_udp_port = 1010;
    // Non-zero: connect to this address directly, without discovery.
    std::uint32_t fixed_address = 0;
    // Where discovery asks "Get_IP:": this address (0: nowhere) and hosts .2 to .254 of
    // these /24 networks (empty: the networks of this PC's IPv4 interfaces).
    std::uint32_t broadcast_address = 0xFFFFFFFF;
    std::vector<std::uint32_t> discovery_networks = {};
    // How long one TCP connect may take (clock ms).
    std::uint32_t connect_timeout_ms = 3000;
};

// "a.b.c.d".
std::string ipv4_text(std::uint32_t address);
// The IPv4 addresses of this PC's interfaces that are up, loopback included.
std::vector<std::uint32_t> own_ipv4_addresses();
// Reads "HOST[:PORT]" (a dotted address or a name that resolves to IPv4) into
// options.fixed_address and options.device_tcp_port. False, changing nothing, when the
// host does not resolve or the port is not 1..65535.
bool parse_wifi_target(std::string_view host_port, WifiOptions& options);

class WifiTransport final : public Transport {
public:
    // settings: the link's WiFi request table; UDP answers are parsed into it and its
    // pending requests are sent from here. It must outlive the transport.
    explicit WifiTransport(WifiSettings& settings, WifiOptions options = {});
    // Closes everything and joins both threads.
    ~WifiTransport() override;
    WifiTransport(const WifiTransport&) = delete;
    WifiTransport& operator=(const WifiTransport&) = delete;

    // TransportKind::Wifi.
    TransportKind kind() const override { return TransportKind::Wifi; }
    // (Re)starts discovery, waits until a module answered and no other client holds its
    // link, asks the main window to choose with (10, n) when several answered, then
    // connects over TCP and probes (5000 ms) until slot 0 arrives (true) or
    // link.running() turns false or close() is called (false). link must stay valid
    // until close() or destruction.
    bool connect(TransportContext& link) override;
    // Sends the frame on the TCP connection (a stalled send gives up after 1000 ms); on an
    // error, or once the module has closed its end, the connection is closed. False when
    // not connected or on error.
    bool send(std::span<const std::uint8_t> frame) override;
    // True while the TCP reader runs, i.e. the connection is up.
    bool alive() const override { return reader_running_.load(); }
    // Stops discovery, closes the TCP connection and joins both threads. Safe from any
    // thread, also while connect() runs (which then returns false promptly). The discovery
    // thread shows the module's confirmations, so the host must not hold a message box
    // open on the closing thread's behalf.
    void close() override;
    // "a.b.c.d:port" of the module, or "WiFi" before one is known.
    std::string describe() const override;
    // Why the last TCP connection to the module could not be made ("Connection refused");
    // cleared by one that succeeds.
    std::string open_error() const override;

    // After a silence: up to 3 TCP connects, then up to 5 probes of 1000 ms. True at the
    // first answered probe.
    bool reconnect_probe(TransportContext& link);
    // The module to use when several answered; called by the chooser (during the (10, n)
    // message or before). Without a choice the first that answered is used.
    void set_chosen_device(std::uint32_t address) { chosen_.store(address); }
    // The module discovery last heard from (0: none).
    std::uint32_t device_address() const { return device_ip_.load(); }

private:
    bool wait_for_device(TransportContext& link);
    void choose_target(TransportContext& link);
    bool tcp_connect(TransportContext& link);
    int open_tcp(TransportContext& link, std::uint32_t address);
    void close_tcp();
    void reader_main(int fd, TransportContext* link);
    bool halted(TransportContext& link) const;

    void start_discovery(TransportContext& link);
    void stop_discovery();
    void discovery_main(TransportContext* link);
    void sweep(int fd, TransportContext& link);
    void serve_requests(int fd, TransportContext& link, int& cursor);
    void send_text(int fd, std::uint32_t address, const std::string& text);
    void receive(int fd, TransportContext& link, std::uint32_t ms);

    WifiSettings& settings_;
    const WifiOptions options_;

    std::atomic<std::uint32_t> device_ip_{0};
    std::atomic<std::int64_t> link_ip_{-1};  // -1: the module has not said yet
    std::atomic<std::uint32_t> chosen_{0};
    std::atomic<std::uint32_t> target_ip_{0};
    std::atomic<bool> closing_{false};
    std::atomic<TransportContext*> link_{nullptr};

    std::mutex life_mutex_;     // one TCP close at a time; the reader never takes it
    mutable std::mutex mutex_;  // guards tcp_fd_ and reader_; held across a send
    int tcp_fd_ = -1;
    std::thread reader_;
    std::atomic<bool> reader_running_{false};
    mutable std::mutex error_mutex_;  // guards open_error_
    std::string open_error_;

    std::mutex discovery_mutex_;  // guards discovery_
    std::thread discovery_;
    std::atomic<bool> discovery_stop_{false};
};

}  // namespace qrt::link
