// TCP client link: a blocking connect with a bound, then 4 KiB polls from a main-thread timer.
#include "tcp_link.h"

namespace veltrano {

TcpLink::TcpLink(ChunkHandler chunk, EventHandler peerClosed, int pollIntervalMs,
                 int connectTimeoutMs)
    : Chunk(std::move(chunk)), PeerClosed(std::move(peerClosed)),
      ConnectTimeoutMs(connectTimeoutMs) {
    TcpReadTimer.setInterval(pollIntervalMs);
    QObject::connect(&TcpReadTimer, &QTimer::timeout, &TcpReadTimer,
                     [this] { TcpReadTimerTimer(); });
    QObject::connect(&ProtocolTcpClient, &QAbstractSocket::disconnected, &ProtocolTcpClient,
                     [this] {
                         if (!Closing && PeerClosed) PeerClosed();
                     });
}

bool TcpLink::Open(const LinkSettings& settings) {
    Close();
    bool isNumber = false;
    const uint port = QString::fromStdString(settings.TcpPort).trimmed().toUInt(&isNumber);
    if (!isNumber || port == 0 || port > 65535 || settings.TcpHost.empty()) return false;
    ProtocolTcpClient.connectToHost(QString::fromStdString(settings.TcpHost),
                                    static_cast<quint16>(port));
    if (!ProtocolTcpClient.waitForConnected(ConnectTimeoutMs)) {
        Closing = true;
        ProtocolTcpClient.abort();
        Closing = false;
        return false;
    }
    TcpReadTimer.start();
    return true;
}

void TcpLink::Close() {
    TcpReadTimer.stop();
    Closing = true;
    // abort, not close: close would first try to send what is still queued.
    ProtocolTcpClient.abort();
    Closing = false;
}

bool TcpLink::IsOpen() const {
    return ProtocolTcpClient.state() == QAbstractSocket::ConnectedState;
}

bool TcpLink::Send(std::span<const uint8_t> bytes) {
    if (bytes.empty() || !IsOpen()) return false;
    const qint64 queued = ProtocolTcpClient.write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qint64>(bytes.size()));
    // Out now: the caller may block the event loop in its waits between commands.
    ProtocolTcpClient.flush();
    return queued == static_cast<qint64>(bytes.size());
}

void TcpLink::TcpReadTimerTimer() {
    if (Delivering) return;
    const qint64 got = ProtocolTcpClient.read(reinterpret_cast<char*>(TcpBuffer.data()),
                                              static_cast<qint64>(TcpBuffer.size()));
    if (got <= 0) {
        // The peer has gone and everything it sent has been handed over.
        if (!IsOpen()) TcpReadTimer.stop();
        return;
    }
    Delivering = true;
    if (Chunk) Chunk(TcpBuffer.data(), static_cast<size_t>(got));
    Delivering = false;
}

} // namespace veltrano
