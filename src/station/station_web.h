// The field station's web server: its page, the state as JSON and pushed over a WebSocket, the
// Prometheus metrics and downloads of the files the station lists. Read-only: nothing it
// serves reaches the receiver.
#pragma once

#include <QHostAddress>
#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/station/station_state.h"

class QTimer;
class QWebSocket;

namespace veltrano {

class StationGate;
class StationHttpServer;

struct StationWebSettings {
    QHostAddress Address = QHostAddress::LocalHost;
    quint16 Port = 0; // 0: any free port
    // Where the access token lives; needed when Address is not a loopback address.
    std::string TokenFile;
};

class StationWeb : public QObject {
    Q_OBJECT

public:
    // `state`: the page state now; `metrics`: the /metrics text now; `download(name)`: the
    // absolute path of a file the station lists (name as in StationFile::Name), nullopt otherwise.
    StationWeb(std::function<StationPageState()> state, std::function<std::string()> metrics,
               std::function<std::optional<std::string>(const std::string&)> download,
               QObject* parent = nullptr);
    ~StationWeb() override;

    // Listens; false with a message in `error` that says what to do.
    bool Start(const StationWebSettings& settings, std::string& error);
    void Stop();
    quint16 Port() const; // the bound port (when 0 was asked: the one chosen)
    int Clients() const { return static_cast<int>(Sockets.size()); } // WebSocket clients now
    // Set when Start created a token: the caller prints it once.
    std::optional<std::string> NewToken() const { return CreatedToken; }

private:
    friend class StationHttpServer;

    void TakeWebSockets();
    void Push();
    void Send(QWebSocket* socket, const QString& json);
    void Drop(QWebSocket* socket);
    // Whether a request with these headers may be served.
    bool Allowed(const QList<QPair<QByteArray, QByteArray>>& headers) const;

    std::function<StationPageState()> State;
    std::function<std::string()> Metrics;
    std::function<std::optional<std::string>(const std::string&)> Download;
    StationHttpServer* Server = nullptr;
    StationGate* Gate = nullptr;
    QTimer* PushTimer = nullptr;
    std::vector<QWebSocket*> Sockets;
    QString LastJson;
    std::string Token; // empty when every request is allowed (loopback)
    bool NeedToken = false;
    std::optional<std::string> CreatedToken;
};

} // namespace veltrano
