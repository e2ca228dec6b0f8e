// Reading a file, a device or standard input with plain POSIX calls.
#include "byte_source.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace veltrano::cli {

// SavedTerminal holds a termios copied as raw bytes; this check guarantees the memcpy in Open and
// in the destructor stays inside its 128 bytes.
static_assert(sizeof(termios) <= 128, "saved terminal state does not fit");

namespace {
// Written only by the signal handler and read by Read before each read call; a volatile
// sig_atomic_t is the kind of object a handler may set.
volatile std::sig_atomic_t gStopRequested = 0;

void RequestStop(int) {
    gStopRequested = 1;
}
} // namespace

bool ParseTcpDevice(const std::string& device, std::string& host, std::string& port) {
    constexpr std::string_view kScheme = "tcp://";
    if (device.rfind(kScheme, 0) != 0) return false;
    const std::string rest = device.substr(kScheme.size());
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size()) return false;
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    // An IPv6 address comes in brackets.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return true;
}

void ByteSource::StopOnSignals() {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked read returns with EINTR
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The terminal is put back before the descriptor is closed, and only when Open's tcsetattr
// succeeded. Standard input is restored but never closed, since OwnsFd is false for it.
ByteSource::~ByteSource() {
    if (RestoreTerminal) {
        termios saved{};
        std::memcpy(&saved, SavedTerminal, sizeof saved);
        tcsetattr(Fd, TCSANOW, &saved);
    }
    if (OwnsFd && Fd >= 0) close(Fd);
}

// getaddrinfo may list several addresses, and each is tried in order until one connects. A failure
// reports the errno of the last attempt. The loop runs only while Fd is negative, so it needs Fd
// to be -1 on entry, as in a fresh ByteSource.
bool ByteSource::Connect(const std::string& host, const std::string& port, const std::string& path,
                         std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int code = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); code != 0) {
        error = "cannot reach " + path + ": " + gai_strerror(code);
        return false;
    }
    int lastError = 0;
    for (const addrinfo* a = found; a && Fd < 0; a = a->ai_next) {
        Fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (Fd < 0) {
            lastError = errno;
            continue;
        }
        if (connect(Fd, a->ai_addr, a->ai_addrlen) != 0) {
            lastError = errno;
            close(Fd);
            Fd = -1;
        }
    }
    freeaddrinfo(found);
    if (Fd < 0) {
        error = "cannot connect to " + host + ":" + port + ": " + std::strerror(lastError);
        return false;
    }
    // A socket is always live, and FileSize stays 0.
    OwnsFd = true;
    Live = true;
    return true;
}

bool ByteSource::Open(const std::string& path, std::string& error) {
    if (std::string host, port; ParseTcpDevice(path, host, port))
        return Connect(host, port, path, error);
    if (path == "-") {
        Fd = STDIN_FILENO;
        OwnsFd = false;
    } else {
        // O_NOCTTY keeps a terminal device from becoming the process's controlling terminal.
        Fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (Fd < 0) {
            error = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        OwnsFd = true;
    }
    struct stat info {};
    if (fstat(Fd, &info) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "cannot read " + path + ": it is a directory";
        return false;
    }
    // Only regular files get a size. A pipe, a device, a socket or a terminal on standard input
    // counts as live.
    if (S_ISREG(info.st_mode)) {
        FileSize = static_cast<uint64_t>(info.st_size);
    } else {
        Live = true;
    }
    if (isatty(Fd)) {
        // A serial port must pass every byte through unchanged: raw mode, speed as it is.
        termios mode{};
        if (tcgetattr(Fd, &mode) == 0) {
            std::memcpy(SavedTerminal, &mode, sizeof mode);
            cfmakeraw(&mode);
            // VMIN 1 with VTIME 0 makes read block until at least one byte has arrived, with no
            // timer.
            mode.c_cc[VMIN] = 1;
            mode.c_cc[VTIME] = 0;
            // If tcgetattr fails, the mode is left as it was and nothing is restored later.
            RestoreTerminal = tcsetattr(Fd, TCSANOW, &mode) == 0;
        }
    }
    return true;
}

// Returns 0 both at the end of input and after a stop request, so callers take Ctrl-C as the end
// of the stream. A signal wakes a blocked read with EINTR because StopOnSignals leaves out
// SA_RESTART, and the loop then sees the flag.
long ByteSource::Read(uint8_t* buffer, size_t capacity, std::string& error) {
    for (;;) {
        if (gStopRequested) return 0;
        const ssize_t n = read(Fd, buffer, capacity);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue; // the loop sees a stop request
        error = std::string("read error: ") + std::strerror(errno);
        return -1;
    }
}

} // namespace veltrano::cli
