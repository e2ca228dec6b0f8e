// TcpLink: the receiver's stream from a TCP server (QTcpSocket), polled on the main thread.
#pragma once

#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "io/receiver_link.h"

namespace veltrano {

class TcpLink : public ReceiverLink {
public:
    static constexpr int kPollIntervalMs = 100;
    // Pieces read at most in one poll: 2 MiB, 20 MiB/s at the poll's interval.
    static constexpr int kPiecesPerPoll = 512;
    static constexpr size_t kPollBytes = 4096; // taken per read
    // A connection to a host that answers completes in well under this; an unreachable one
    // must not hold the window for long.
    static constexpr int kConnectTimeoutMs = 2000;

    // Chunk runs on the main thread, from the poll timer, for every poll that got data.
    // PeerClosed runs once when the server ends a connection, after everything it sent has
    // been handed over.
    using ChunkHandler = std::function<void(const uint8_t* data, size_t length)>;
    using EventHandler = std::function<void()>;

    explicit TcpLink(ChunkHandler chunk = {}, EventHandler peerClosed = {},
                     int pollIntervalMs = kPollIntervalMs,
                     int connectTimeoutMs = kConnectTimeoutMs);
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;
    ~TcpLink() override;

    void SetChunkHandler(ChunkHandler chunk) { Chunk = std::move(chunk); }
    void SetPeerClosedHandler(EventHandler peerClosed) { PeerClosed = std::move(peerClosed); }

    // Connects to TcpHost:TcpPort and waits until the connection is made or has failed, at
    // most the connect time-out; true starts the poll timer. A refused or unreachable host
    // or a port text that is no port number gives false with nothing open.
    bool Open(const LinkSettings& settings) override;
    // Closes the client and stops polling; nothing happens when nothing is open.
    void Close() override;
    // Connected, as the socket reports it.
    bool IsOpen() const override;
    bool Send(std::span<const uint8_t> bytes) override;
    // "host:port: " and the socket's reason (refused, not found, timed out).
    std::string OpenFailureText() const override { return OpenFailure; }

    // One poll: takes up to kPollBytes bytes without blocking and hands them over.
    void TcpReadTimerTimer();
    bool Polling() const { return TcpReadTimer.isActive(); }

private:
    void PeerGone();

    ChunkHandler Chunk;
    EventHandler PeerClosed;
    const int ConnectTimeoutMs;
    bool Delivering = false;
    bool Closing = false; // our own Close, not the peer's
    std::string OpenFailure;
    QTcpSocket ProtocolTcpClient;
    QTimer TcpReadTimer;
    std::array<uint8_t, kPollBytes> TcpBuffer{};
};

} // namespace veltrano
