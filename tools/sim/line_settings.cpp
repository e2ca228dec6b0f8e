// termios2 access. <asm/termbits.h> clashes with <termios.h>, so this file includes only the
// kernel's definitions and declares ioctl itself.
#include "line_settings.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...); // NOLINT(readability-identifier-naming)

namespace veltrano::sim {

// Reads the current settings through TCGETS2 and takes only the output speed and the PARODD bit,
// so odd parity still shows after a pseudo-terminal has cleared PARENB.
bool ReadLineSettings(int fd, LineSettings& out) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    out.Baud = t.c_ospeed;
    out.OddParity = (t.c_cflag & PARODD) != 0;
    return true;
}

// Starts from the current settings, so any field not changed below keeps its value.
bool WriteLineSettings(int fd, uint32_t baud, bool oddParity) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Clears the output rate bits and the input rate bits (shifted by IBSHIFT), so BOTHER below
    // makes the kernel take c_ispeed and c_ospeed as plain numbers, e.g. 9600.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    if (oddParity) t.c_cflag |= PARENB | PARODD;
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    // With VMIN and VTIME both zero, a read returns at once with whatever is there, possibly
    // nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return ioctl(fd, TCSETS2, &t) == 0;
}

} // namespace veltrano::sim
