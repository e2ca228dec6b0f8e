// The station page's listening socket: a look at the first request head of each connection.
#include "station/station_gate.h"

#include "station/station_token.h"

#include <QTcpSocket>
#include <QTimer>

namespace veltrano {

namespace {

constexpr qint64 kMaxHead = qint64{16} * 1024;
constexpr int kHeadTimeoutMs = 10000;
// Connections still sending their first head, and all connections open; more are closed at
// once, so idle sockets cannot use up the process's file handles.
constexpr int kMaxWaiting = 64;
constexpr int kMaxOpen = 256;

bool IsUpgrade(const QByteArray& head) {
    for (const auto& [name, value] : ParseHeadLines(head))
        if (name.compare("upgrade", Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

StationGate::StationGate(std::function<bool(const QByteArray&)> allowUpgrade, QObject* parent)
    : QTcpServer(parent), AllowUpgrade(std::move(allowUpgrade)) {}

void StationGate::incomingConnection(qintptr handle) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    if (WaitingCount >= kMaxWaiting || OpenCount >= kMaxOpen) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++WaitingCount;
    ++OpenCount;
    // The socket lives on in the HTTP server or a WebSocket; it counts until it is gone.
    // (Not with the gate as context: handing the socket over cuts the gate's connections.)
    connect(socket, &QObject::destroyed, &Tally, [this] { --OpenCount; });
    auto* timer = new QTimer(socket);
    timer->setObjectName("head timer");
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [this, socket] {
        --WaitingCount;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    });
    timer->start(kHeadTimeoutMs);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Look(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        --WaitingCount;
        socket->disconnect(this);
        socket->deleteLater();
    });
    if (socket->bytesAvailable() > 0) Look(socket);
}

void StationGate::Look(QTcpSocket* socket) {
    // peek, not read: the bytes stay for the HTTP server.
    QByteArray head = socket->peek(kMaxHead);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() >= kMaxHead)
            Refuse(socket, "431 Request Header Fields Too Large", "request head too large\n");
        return;
    }
    head.truncate(end);
    if (IsUpgrade(head) && !AllowUpgrade(head)) {
        Refuse(socket, "401 Unauthorized",
               "a WebSocket needs the station's token: log in at /login or send "
               "\"Authorization: Bearer TOKEN\"\n");
        return;
    }
    --WaitingCount;
    socket->disconnect(this);
    delete socket->findChild<QTimer*>("head timer");
    addPendingConnection(socket);
    // The HTTP server starts reading at the next readyRead; the head is already in the buffer.
    emit socket->readyRead();
}

void StationGate::Refuse(QTcpSocket* socket, const QByteArray& status, const QByteArray& body) {
    --WaitingCount;
    socket->disconnect(this);
    delete socket->findChild<QTimer*>("head timer");
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain; charset=utf-8\r\n" +
                  "Content-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A peer that never reads must not keep the socket.
    QTimer::singleShot(kHeadTimeoutMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

} // namespace veltrano
