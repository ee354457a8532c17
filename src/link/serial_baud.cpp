// Line settings through termios2, so that rates such as 128000 baud are possible.
// <asm/termbits.h> clashes with <termios.h>: this file includes only the kernel's view.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "link/serial_ports.h"

namespace qrt::link {

bool configure_serial_line(int fd, unsigned baud)
{
    struct termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    // Raw: no echo, no line editing, no signals, no byte translation either way.
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // 8N1 without hardware flow control; the rate is taken from c_ospeed / c_ispeed.
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= CS8 | CLOCAL | CREAD | BOTHER | (BOTHER << IBSHIFT);
    tio.c_ospeed = baud;
    tio.c_ispeed = baud;
    // With VMIN 1 an empty queue reads as EAGAIN on the non-blocking fd, and a read of 0
    // bytes means the line hung up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (::ioctl(fd, TCSETS2, &tio) != 0)
        return false;
    ::ioctl(fd, TCFLSH, TCIOFLUSH);
    return true;
}

unsigned serial_line_baud(int fd)
{
    struct termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return 0;
    return tio.c_ospeed;
}

}  // namespace qrt::link
