// TCP client link: a blocking connect with a bound, then polls in 4 KiB pieces from a
// main-thread timer.
#include "io/tcp_link.h"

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
                         if (!Closing) PeerGone();
                     });
}

TcpLink::~TcpLink() {
    // The socket is destroyed after the timer and may still report its disconnection then:
    // nobody is told of a peer going away while the link itself goes.
    QObject::disconnect(&ProtocolTcpClient, nullptr, nullptr, nullptr);
}

bool TcpLink::Open(const LinkSettings& settings) {
    Close();
    OpenFailure.clear();
    bool isNumber = false;
    const uint port = QString::fromStdString(settings.TcpPort).trimmed().toUInt(&isNumber);
    if (!isNumber || port == 0 || port > 65535 || settings.TcpHost.empty()) {
        OpenFailure =
            "No TCP host and port number: '" + settings.TcpHost + ":" + settings.TcpPort + "'";
        return false;
    }
    ProtocolTcpClient.connectToHost(QString::fromStdString(settings.TcpHost),
                                    static_cast<quint16>(port));
    if (!ProtocolTcpClient.waitForConnected(ConnectTimeoutMs)) {
        OpenFailure = settings.TcpHost + ":" + std::to_string(port) + ": " +
                      (ProtocolTcpClient.error() == QAbstractSocket::SocketTimeoutError
                           ? std::string("no answer")
                           : ProtocolTcpClient.errorString().toStdString());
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

void TcpLink::PeerGone() {
    // Called from inside a hand-over (a handler that ran the event loop): the poll that is
    // running finishes first.
    if (Delivering) {
        QTimer::singleShot(0, &TcpReadTimer, [this] { PeerGone(); });
        return;
    }
    // What the server sent before it left is the end of the recording: hand it all over
    // before anyone hears that the peer has gone.
    for (;;) {
        const qint64 got = ProtocolTcpClient.read(reinterpret_cast<char*>(TcpBuffer.data()),
                                                  static_cast<qint64>(TcpBuffer.size()));
        if (got <= 0) break;
        Delivering = true;
        if (Chunk) Chunk(TcpBuffer.data(), static_cast<size_t>(got));
        Delivering = false;
    }
    TcpReadTimer.stop();
    if (PeerClosed) PeerClosed();
}

void TcpLink::TcpReadTimerTimer() {
    if (Delivering) return;
    // One poll takes what has come, in pieces, up to a bound that keeps the event loop
    // answering: a fast server is kept up with instead of piling up in the socket's buffer.
    for (int piece = 0; piece < kPiecesPerPoll; ++piece) {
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
        // The handler may have closed the link.
        if (!TcpReadTimer.isActive() || got < static_cast<qint64>(TcpBuffer.size())) return;
    }
}

} // namespace veltrano
