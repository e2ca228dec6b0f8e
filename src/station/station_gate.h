// The listening socket of the station page. Qt's HTTP server turns a WebSocket upgrade into a
// WebSocket before any handler sees the request, so the gate reads each new connection's first
// request head itself and answers 401 to an upgrade the caller does not allow.
#pragma once

#include <QByteArray>
#include <QTcpServer>

#include <functional>

namespace veltrano {

class StationGate : public QTcpServer {
    Q_OBJECT

public:
    // `allowUpgrade(head)`: whether this upgrade request (its head without the blank line) may
    // go on.
    StationGate(std::function<bool(const QByteArray&)> allowUpgrade, QObject* parent = nullptr);

    // Connections whose first request head has not come in yet.
    int Waiting() const { return WaitingCount; }
    // Connections open now, however far they have come.
    int Open() const { return OpenCount; }

protected:
    void incomingConnection(qintptr handle) override;

private:
    void Look(QTcpSocket* socket);
    void Refuse(QTcpSocket* socket, const QByteArray& status, const QByteArray& body);

    std::function<bool(const QByteArray&)> AllowUpgrade;
    int WaitingCount = 0;
    int OpenCount = 0;
    QObject Tally; // the context of the sockets' destroyed connections
};

} // namespace veltrano
