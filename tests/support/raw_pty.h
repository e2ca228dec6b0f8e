// Test helper: a pseudo-terminal pair whose master side the test holds (non-blocking). The
// program opens SlavePath; the slave stays open (raw) in the test too, so the pair outlives the
// program's opens and closes, and what the program left unread can be read back from it.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace veltrano::test {

class RawPty {
public:
    RawPty() {
        char name[256] = {};
        if (openpty(&Master, &Slave, name, nullptr, nullptr) != 0) return;
        termios raw{};
        tcgetattr(Slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(Slave, TCSANOW, &raw);
        fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
        SlavePath = name;
    }
    RawPty(const RawPty&) = delete;
    RawPty& operator=(const RawPty&) = delete;
    ~RawPty() {
        CloseMaster();
        if (Slave >= 0) close(Slave);
    }

    bool Ok() const { return !SlavePath.empty(); }
    void CloseMaster() {
        if (Master >= 0) close(Master);
        Master = -1;
    }

    // Everything waiting in the slave's input queue: what no reader has taken yet.
    std::string Unread() const {
        fcntl(Slave, F_SETFL, fcntl(Slave, F_GETFL) | O_NONBLOCK);
        std::string rest;
        char buffer[4096];
        for (ssize_t n; (n = read(Slave, buffer, sizeof buffer)) > 0;)
            rest.append(buffer, static_cast<size_t>(n));
        return rest;
    }

    int Master = -1;
    int Slave = -1;
    std::string SlavePath;
};

} // namespace veltrano::test
