// Line settings of a terminal device read and written with the termios2 calls, which carry any
// baud rate as a number (the classic calls know only the standard rates).
#pragma once

#include <cstdint>

namespace veltrano::sim {

struct LineSettings {
    uint32_t Baud = 0;      // output rate, bit/s
    bool OddParity = false; // PARODD: on a pseudo-terminal the kernel clears PARENB but keeps it
};

// On a pseudo-terminal's master this reads what the program set on the slave.
bool ReadLineSettings(int fd, LineSettings& out);
// Raw mode, 8 data bits, the given rate, odd parity or none (as a program opening a port does).
bool WriteLineSettings(int fd, uint32_t baud, bool oddParity);

} // namespace veltrano::sim
