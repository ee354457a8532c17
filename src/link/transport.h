// One interface for every way frames reach the amplifier: USB HID, serial, WiFi (TCP with
// UDP discovery) and the in-process loopback to the simulated amplifier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/clock.h"
#include "platform/host.h"

namespace qrt::link {

// Timing profiles are chosen by this kind.
enum class TransportKind : int { Hid = 1, Wifi = 2, SerialSlow = 3, Serial = 4 };

// What a transport needs of the link while it connects and receives.
class TransportContext {
public:
    virtual ~TransportContext() = default;
    virtual bool running() const = 0;                  // the link's run flag
    virtual void set_connected(bool connected) = 0;
    virtual bool connected() const = 0;
    // Sends (4, 1) to the main window: disconnected, or a connect attempt failed.
    virtual void report_disconnected() = 0;
    // Clears slot 0's received mark, sends the probe (read slot 0) as a waited send of
    // up to wait_ms, and tells whether slot 0 arrived.
    virtual bool probe(std::uint32_t wait_ms) = 0;
    // Every receive path hands what it read to the frame parser through this.
    virtual void feed(const std::uint8_t* bytes, std::size_t count) = 0;
    // Text replies of the WiFi module that arrive outside frames (UDP).
    virtual void wifi_reply(std::span<const std::uint8_t> text) = 0;
    // Releases the answer semaphore if a sender waits (used when a port closes).
    virtual void wake_waiter() = 0;
    virtual platform::Clock& clock() = 0;
    virtual platform::Host& host() = 0;
};

class Transport {
public:
    virtual ~Transport() = default;
    virtual TransportKind kind() const = 0;
    // Blocks until the device answered the probe (true) or the run flag dropped (false).
    virtual bool connect(TransportContext& link) = 0;
    // Hands one whole frame to the device; false when it could not be written.
    virtual bool send(std::span<const std::uint8_t> frame) = 0;
    // Every wait for an answer is skipped while this is false.
    virtual bool alive() const = 0;
    virtual void close() = 0;
    // For messages: what the transport is connected to, e.g. "/dev/ttyUSB0".
    virtual std::string describe() const = 0;
    // Why the last attempt to open the connection failed, e.g. "cannot open /dev/ttyUSB0:
    // No such file or directory"; empty when nothing failed to open (a device that is
    // there but does not answer is no open error). Safe from any thread.
    virtual std::string open_error() const { return {}; }
};

}  // namespace qrt::link
