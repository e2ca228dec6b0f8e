// SerialLink: the receiver on a serial port (QSerialPort): open, configure, write with a
// time-out, change the rate, close, and hand received chunks to the main thread one at a time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "io/receiver_link.h"

class QSerialPort;

namespace veltrano {

// The driver's line-error counters of a port (Linux TIOCGICOUNT); they only ever grow.
struct LineErrorCounts {
    uint32_t Frame = 0;
    uint32_t Parity = 0;
    uint32_t Overrun = 0;
    uint32_t Break = 0;
    uint32_t BufferOverrun = 0;
};

// Line-error events between two readings of the counters: the sum of their increases (modulo
// 2^32, as the driver's counters wrap).
uint64_t LineErrorEvents(const LineErrorCounts& before, const LineErrorCounts& after);

class SerialLink : public ReceiverLink {
public:
    static constexpr size_t kReadBufferSize = 65536;  // bytes per hand-over at most
    static constexpr size_t kWriteBufferSize = 32768; // bytes per write at most
    static constexpr size_t kPlainBlock = 32768;      // hand-over size in plain I/O mode
    static constexpr int kWriteTimeoutMs = 1000;

    // Chunk runs on the main thread for every chunk received, never nested: a chunk that
    // arrives while one is handled waits until that call has returned. LineError runs once
    // per line-error event (framing, parity, overrun, break); PortLost once when the device
    // went away (the port is closed by then).
    using ChunkHandler = std::function<void(const uint8_t* data, size_t length)>;
    using EventHandler = std::function<void()>;

    // Plain I/O mode hands data over only in whole blocks of kPlainBlock bytes, as a blocking
    // read of that size would.
    explicit SerialLink(bool plainIoMode = false, ChunkHandler chunk = {},
                        EventHandler lineError = {}, EventHandler portLost = {});
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;
    ~SerialLink() override;

    void SetChunkHandler(ChunkHandler chunk) { Chunk = std::move(chunk); }
    void SetLineErrorHandler(EventHandler lineError) { LineError = std::move(lineError); }
    void SetPortLostHandler(EventHandler portLost) { PortLost = std::move(portLost); }

    // Opens "/dev/" + name (a name with a "/" is a path) exclusively: 8 data bits, odd parity
    // or none, 1 stop bit, no flow control, DTR and RTS off, both queues purged. Without the
    // reader nothing is handed over (the port list's test-open). False leaves no port open.
    bool OpenPort(const std::string& name, int baud, bool oddParity, bool startReader);
    // Safe to call with nothing open; a chunk still being handled finishes first.
    void ClosePort();
    // Bytes handed to the driver (at most kWriteBufferSize); 0 when nothing is open or when
    // the write has not gone out within kWriteTimeoutMs, in which case its rest is dropped.
    int WritePort(const uint8_t* data, size_t length);
    // False when nothing is open or the rate is refused.
    bool SetPortBaud(int baud);
    // The line-error counters could be read at open (false on devices without them, such as
    // pseudo-terminals); while false no line error is ever reported.
    bool CountsLineErrors() const { return LastCounts.has_value(); }

    bool Open(const LinkSettings& settings) override;
    void Close() override { ClosePort(); }
    // For a port the user may not open: what to do about it.
    std::string OpenFailureText() const override { return OpenFailure; }
    bool IsOpen() const override;
    bool Send(std::span<const uint8_t> bytes) override;

private:
    void DeliverPending();
    void PortFailed(QSerialPort* port);
    void CheckLineErrors();
    void ScheduleDelivery();

    const bool PlainIoMode;
    ChunkHandler Chunk;
    EventHandler LineError;
    EventHandler PortLost;
    QSerialPort* Port = nullptr; // deleted later, since its own signal may be running
    bool Reading = false;        // the reader was started with this open
    bool Delivering = false;     // a chunk is being handled
    bool Writing = false;        // WritePort is waiting: received data wait for it
    std::optional<LineErrorCounts> LastCounts;
    std::string OpenFailure;
    std::unique_ptr<std::array<uint8_t, kReadBufferSize>> ReadBuffer;
};

} // namespace veltrano
