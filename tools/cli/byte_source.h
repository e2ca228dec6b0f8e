// ByteSource: the bytes of a file, a device (a live serial port), a TCP server or standard
// input, in chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrano::cli {

// tcp://HOST:PORT into host and port texts; false for anything else.
bool ParseTcpDevice(const std::string& device, std::string& host, std::string& port);

class ByteSource {
public:
    ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    ~ByteSource();

    // Opens `path` ("-" is standard input, tcp://HOST:PORT a connection to a TCP server). A
    // terminal device is switched to raw mode for the time it is read. On failure returns false
    // with a message in `error`.
    bool Open(const std::string& path, std::string& error);

    // Reads up to `capacity` bytes; 0 at the end; -1 on a read error (message in `error`).
    long Read(uint8_t* buffer, size_t capacity, std::string& error);

    // Makes Ctrl-C and SIGTERM end the reading of a stream like its end, so that what was
    // read so far is still reported.
    static void StopOnSignals();

    // Size of a regular file, 0 for streams.
    uint64_t Size() const { return FileSize; }
    // A stream that delivers bytes as they arrive (device, pipe, socket): output is flushed per
    // chunk.
    bool IsLive() const { return Live; }

private:
    bool Connect(const std::string& host, const std::string& port, const std::string& path,
                 std::string& error);

    int Fd = -1;
    bool OwnsFd = false;
    bool Live = false;
    bool RestoreTerminal = false;
    uint64_t FileSize = 0;
    unsigned char SavedTerminal[128] = {};
};

} // namespace veltrano::cli
