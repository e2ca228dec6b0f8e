// Reading a file, a device or standard input with plain POSIX calls.
#include "byte_source.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace veltrano::cli {

static_assert(sizeof(termios) <= 128, "saved terminal state does not fit");

namespace {
volatile std::sig_atomic_t gStopRequested = 0;

void RequestStop(int) { gStopRequested = 1; }
} // namespace

void ByteSource::StopOnSignals() {
    struct sigaction action{};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked read returns with EINTR
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

ByteSource::~ByteSource() {
    if (RestoreTerminal) {
        termios saved{};
        std::memcpy(&saved, SavedTerminal, sizeof saved);
        tcsetattr(Fd, TCSANOW, &saved);
    }
    if (OwnsFd && Fd >= 0) close(Fd);
}

bool ByteSource::Open(const std::string& path, std::string& error) {
    if (path == "-") {
        Fd = STDIN_FILENO;
        OwnsFd = false;
    } else {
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
            mode.c_cc[VMIN] = 1;
            mode.c_cc[VTIME] = 0;
            RestoreTerminal = tcsetattr(Fd, TCSANOW, &mode) == 0;
        }
    }
    return true;
}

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
