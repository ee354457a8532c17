// The serial ports an amplifier may sit behind, and the line settings it needs.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace qrt::link {

// The amplifier's line: 128000 baud, 8 data bits, no parity, 1 stop bit.
inline constexpr unsigned kSerialBaud = 128000;

// Device paths of the system's serial ports, each once: /dev/serial/by-id links resolved,
// then /dev/ttyUSB*, /dev/ttyACM*, and /dev/ttyS* whose driver reports a real UART.
// Numbered names sort by number (ttyUSB2 before ttyUSB10). Never fails; may be empty.
std::vector<std::string> list_serial_ports();

// Port numbers from Windows-style port names ("COM12" gives 12): names not beginning with
// "COM", 0 and numbers above 255 are skipped, each number is kept once, in first-seen order.
std::vector<int> parse_com_port_names(std::span<const std::string> names);

// Puts an open terminal fd in raw mode at baud with 8N1, no flow control, and purges
// both queues. Arbitrary rates go through the termios2 ioctl. False when the driver
// refuses the settings.
bool configure_serial_line(int fd, unsigned baud);
// The output rate the terminal fd is set to, or 0 when it cannot be read.
unsigned serial_line_baud(int fd);

}  // namespace qrt::link
