// Test helpers for the links: a pseudo-terminal pair whose master the test holds, bounded
// waits that keep the event loop running, and a recorder of handed-over chunks.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "support/event_wait.h"
#include "support/raw_pty.h"

namespace veltrano::test {

// A pseudo-terminal pair, with writes and reads that keep the event loop running.
class PtyPair : public RawPty {
public:
    // Writes everything, keeping the event loop running while the pty's buffer is full.
    bool WriteAll(const std::vector<uint8_t>& bytes, int ms = 3000) {
        size_t done = 0;
        return WaitUntil(
            [&] {
                const ssize_t n = write(Master, bytes.data() + done, bytes.size() - done);
                if (n > 0) done += static_cast<size_t>(n);
                return done == bytes.size();
            },
            ms);
    }

    // Reads what the link sent until `count` bytes have come or `ms` have passed.
    std::vector<uint8_t> Read(size_t count, int ms = 2000) {
        std::vector<uint8_t> got;
        WaitUntil(
            [&] {
                uint8_t buffer[4096];
                const ssize_t n = read(Master, buffer, sizeof buffer);
                if (n > 0) got.insert(got.end(), buffer, buffer + n);
                return got.size() >= count;
            },
            ms);
        return got;
    }
};

// Collects what a link hands over, and checks how it was handed over.
struct ChunkRecorder {
    std::vector<uint8_t> Bytes;
    std::vector<size_t> Sizes;
    int Depth = 0;
    int MaxDepth = 0;
    bool AllOnMainThread = true;

    void operator()(const uint8_t* data, size_t length) {
        ++Depth;
        MaxDepth = std::max(MaxDepth, Depth);
        AllOnMainThread &= QThread::currentThread() == QCoreApplication::instance()->thread();
        Bytes.insert(Bytes.end(), data, data + length);
        Sizes.push_back(length);
        --Depth;
    }
};

inline std::vector<uint8_t> Pattern(size_t size, uint32_t seed = 1) {
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return bytes;
}

} // namespace veltrano::test
