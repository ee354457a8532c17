// The serial transport: one port, or a scan over the system's ports until one answers
// the probe; a reader thread feeds whatever arrives to the frame parser.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "link/transport.h"

namespace qrt::link {

struct SerialOptions {
    // The port to use, e.g. "/dev/ttyUSB0"; empty means scan the ports list_ports gives.
    std::string port = {};
    // TransportKind::SerialSlow (the slow timing profile) instead of Serial.
    bool slow = false;
    // Scan mode's port list; list_serial_ports when empty.
    std::function<std::vector<std::string>()> list_ports = {};
};

class SerialTransport final : public Transport {
public:
    // Opens nothing yet: connect() does.
    explicit SerialTransport(SerialOptions options = {});
    // Closes the port.
    ~SerialTransport() override;
    SerialTransport(const SerialTransport&) = delete;
    SerialTransport& operator=(const SerialTransport&) = delete;

    // TransportKind::SerialSlow when built slow, else TransportKind::Serial.
    TransportKind kind() const override;
    // Blocks until a port answered the probe within 500 ms (true, the port stays open) or
    // link.running() turned false (false). Ports that cannot be opened exclusively are
    // passed over; a port that does not answer is closed and (4, 1) reported. After the
    // last port the list is read again and the loop pauses 100 ms. link must stay valid
    // until close() or destruction.
    bool connect(TransportContext& link) override;
    // Writes the whole frame, waiting up to 1000 ms for room; false when no port is open
    // or the write failed or timed out.
    bool send(std::span<const std::uint8_t> frame) override;
    // True while the port is open (the reader closes it on a hang-up or I/O error).
    bool alive() const override { return open_.load(); }
    // Stops the reader, closes the port, clears connected and wakes a waiting sender.
    // Safe from any thread, also while connect() or send() run.
    void close() override;
    // The open port's path; otherwise the configured port, or "serial" when scanning.
    std::string describe() const override;
    // Why the last port tried could not be opened, with the system's reason ("not a
    // serial port", "in use by another program"); cleared by an open that succeeds.
    std::string open_error() const override;

private:
    bool open_port(const std::string& path, TransportContext& link);
    void close_port();
    void reader_main(int fd, TransportContext* link);
    bool drain(int fd, TransportContext* link);
    void lose_port(int fd, TransportContext* link);
    std::vector<std::string> port_list() const;

    SerialOptions options_;
    std::vector<std::string> ports_;  // connect() only
    std::size_t cursor_ = 0;          // connect() only

    std::mutex life_mutex_;     // one open or close at a time; the reader never takes it
    mutable std::mutex mutex_;  // guards fd_, path_, open_error_ and reader_; held across a write
    int fd_ = -1;
    std::string path_;
    std::string open_error_;
    std::thread reader_;
    int wake_[2] = {-1, -1};  // a pipe that interrupts the reader's poll
    std::atomic<bool> open_{false};
    std::atomic<bool> stop_reader_{false};
    std::atomic<bool> closed_{false};
    std::atomic<TransportContext*> link_{nullptr};
};

}  // namespace qrt::link
