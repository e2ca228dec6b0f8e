// StreamServer: the receiver's stream, byte for byte as received, for other programs on TCP,
// either raw or as an NTRIP caster with one mountpoint. A client that falls behind is dropped,
// so none can slow the receiver path or the recording.
#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ntrip/caster_protocol.h"
#include "core/ntrip/stream_survey.h"

class QTcpServer;
class QTcpSocket;

namespace veltrano {

struct CasterSettings {
    std::string Mountpoint;
    std::string User;     // empty: no authorization asked
    std::string Password; // kept here only while the server runs
    // The receiver protocol the STR record names when the stream carries no RTCM 3 ("NMEA",
    // "BINR"); empty: RTCM 3.
    std::string Protocol = {};
};

struct StreamServerSettings {
    static constexpr int kDefaultMaxClients = 5;
    static constexpr qint64 kDefaultClientBufferBytes = 1024 * 1024;
    static constexpr int kDefaultMaxPending = 8;
    static constexpr int kDefaultRequestTimeoutMs = 5000;

    QHostAddress Address = QHostAddress::LocalHost;
    quint16 Port = 0; // 0: any free port (Port() tells which)
    // Clients taking the stream. In caster mode a connection counts only once its request is
    // authorised: connections that send nothing cannot keep a user out.
    int MaxClients = kDefaultMaxClients;
    // Caster mode: connections whose request has not come yet. Beyond it the oldest is closed,
    // so idle connections cannot hold the door either.
    int MaxPending = kDefaultMaxPending;
    // Caster mode: a request must be complete this soon after the connection opens.
    int RequestTimeoutMs = kDefaultRequestTimeoutMs;
    // Bytes waiting for one client beyond which it counts as fallen behind.
    qint64 ClientBufferBytes = kDefaultClientBufferBytes;
    std::optional<CasterSettings> Caster;
};

class StreamServer : public QObject {
    Q_OBJECT

public:
    // What a client sends is held up to this much; the system's buffer and TCP hold the rest
    // back until it is read (and dropped: nothing a client sends reaches the receiver).
    static constexpr qint64 kClientReadBuffer = 64 * 1024;

    explicit StreamServer(QObject* parent = nullptr);
    ~StreamServer() override;

    // False, with the reason in `error`, when the address cannot be bound.
    bool Listen(const StreamServerSettings& settings, QString* error);
    void Close();
    bool Listening() const;
    quint16 Port() const;

    // Hands `bytes` to every client that takes the stream; in caster mode the sourcetable
    // learns the stream's message types and base station position from them.
    void Publish(const uint8_t* data, size_t length);
    // The receiver's newest fix, the station position for the sourcetable unless the stream
    // carries its own (RTCM 3 message 1005 or 1006).
    void SetStationPosition(double latitudeDeg, double longitudeDeg);

    // Clients taking the stream.
    int ClientCount() const;
    // Caster mode: connections whose request has not been answered yet.
    int PendingCount() const;
    uint64_t DroppedClients() const { return Dropped; }

signals:
    void ClientsChanged(int count);
    // One line for a log: a client came, was refused, dropped or went.
    void Event(const QString& text);

private:
    struct Client {
        QTcpSocket* Socket = nullptr;
        QByteArray Request; // caster mode, until the request is complete
        bool Streaming = false;
        qint64 ConnectedMs = 0;
        QString Peer;
    };

    void Accept();
    void Read(QTcpSocket* socket);
    void Answer(Client& client, const CasterRequest& request);
    // Close: an answer already written still leaves. Abort: a dropped client's backlog does not.
    enum class Parting { Close, Abort };
    void Remove(QTcpSocket* socket, const QString& why, Parting parting = Parting::Close);
    void ExpireRequests();
    void DropOldestPending();
    Client* Find(QTcpSocket* socket);

    StreamServerSettings Config;
    QTcpServer* Server = nullptr;
    std::vector<Client> Clients;
    uint64_t Dropped = 0;
    StreamSurvey Survey; // caster mode: what the STR record says
    QTimer RequestTimer; // drops caster clients whose request does not come
    QElapsedTimer Clock;
};

} // namespace veltrano
