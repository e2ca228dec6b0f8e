// The station page's server: listening, the token, and the WebSocket pushes.
#include "station/station_web.h"

#include "station/station_gate.h"
#include "station/station_http_server.h"
#include "station/station_token.h"

#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>

namespace veltrano {

namespace {

constexpr int kPushIntervalMs = 200; // at most 5 states a second
// A client that falls this far behind is dropped: its queue would otherwise grow for as long as
// the station runs.
constexpr qint64 kMaxBacklogBytes = qint64{4} * 1024 * 1024;
// The page sends nothing; a client that does gets no large buffers from us.
constexpr quint64 kMaxIncomingBytes = 4096;

// Whether a browser's Origin names the host it connected to (empty: not a browser, allowed).
bool SameOrigin(const QString& origin, const QByteArray& host) {
    if (origin.isEmpty()) return true;
    const QUrl url(origin);
    return url.isValid() &&
           url.authority().compare(QString::fromLatin1(host.trimmed()), Qt::CaseInsensitive) == 0;
}

// Turns the gate's listen failure into an instruction; `where` shows the port as asked, so a
// request for any free port appears as "port 0".
QString ListenError(const QTcpServer& server, const StationWebSettings& settings) {
    const QString where = QString("%1 port %2").arg(settings.Address.toString()).arg(settings.Port);
    switch (server.serverError()) {
    case QAbstractSocket::AddressInUseError:
        return where + " is in use by another program: stop it or choose another port";
    case QAbstractSocket::SocketAddressNotAvailableError:
        return settings.Address.toString() +
               " is not an address of this machine: give one of its own addresses, or 0.0.0.0 "
               "for all of them";
    case QAbstractSocket::SocketAccessError:
        return "no permission to listen on " + where +
               " (ports below 1024 need privileges): choose a port above 1023";
    default:
        return "cannot listen on " + where + ": " + server.errorString();
    }
}

} // namespace

StationWeb::StationWeb(std::function<StationPageState()> state,
                       std::function<std::string()> metrics,
                       std::function<std::optional<std::string>(const std::string&)> download,
                       QObject* parent)
    : QObject(parent), State(std::move(state)), Metrics(std::move(metrics)),
      Download(std::move(download)), PushTimer(new QTimer(this)) {
    // The timer is only armed here; TakeWebSockets starts it with the first client and Push stops
    // it once none are left.
    PushTimer->setInterval(kPushIntervalMs);
    connect(PushTimer, &QTimer::timeout, this, &StationWeb::Push);
}

StationWeb::~StationWeb() {
    // Closes the clients and deletes the server while the callbacks and the timer still exist.
    Stop();
}

bool StationWeb::Start(const StationWebSettings& settings, std::string& error) {
    // A second Start first tears down the previous listener and all its clients.
    Stop();
    if (settings.Address.isNull()) {
        error = "no address to serve the station page on: give an address such as 127.0.0.1";
        return false;
    }
    NeedToken = !settings.Address.isLoopback();
    Token.clear();
    // Reset so that a later loopback start keeps no token from an earlier non-loopback one.
    CreatedToken.reset();
    if (NeedToken) {
        bool created = false;
        if (!LoadOrCreateStationToken(settings.TokenFile, Token, created, error)) return false;
        if (created) CreatedToken = Token;
    }
    // The gate calls back into this object for every request head, so it must not outlive it; Stop
    // deletes it through the server.
    Gate =
        new StationGate([this](const QByteArray& head) { return Allowed(ParseHeadLines(head)); });
    if (!Gate->listen(settings.Address, settings.Port)) {
        error = ListenError(*Gate, settings).toStdString();
        // The gate is not yet bound to a server here, so it is deleted directly; Server stays null
        // and Port() returns 0.
        delete Gate;
        Gate = nullptr;
        return false;
    }
    Server = new StationHttpServer(this);
    Server->bind(Gate); // the server owns the gate from here
    connect(Server, &QAbstractHttpServer::newWebSocketConnection, this,
            &StationWeb::TakeWebSockets);
    return true;
}

void StationWeb::Stop() {
    PushTimer->stop();
    // The list is taken out first, and each socket is disconnected from this before close(), so
    // Drop, reached through `disconnected`, cannot edit the list being walked.
    const std::vector<QWebSocket*> sockets = std::exchange(Sockets, {});
    for (QWebSocket* socket : sockets) {
        socket->disconnect(this);
        socket->close(QWebSocketProtocol::CloseCodeGoingAway, "the station stops");
        socket->deleteLater();
    }
    delete Server; // and the gate with it
    Server = nullptr;
    Gate = nullptr;
    LastJson.clear();
}

quint16 StationWeb::Port() const {
    return Gate ? Gate->serverPort() : 0;
}

bool StationWeb::Allowed(const QList<QPair<QByteArray, QByteArray>>& headers) const {
    return !NeedToken || HeadersCarryToken(headers, Token);
}

void StationWeb::TakeWebSockets() {
    // Drains every pending connection; each accepted socket is reparented to this, so it goes away
    // with StationWeb at the latest.
    while (Server && Server->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> taken = Server->nextPendingWebSocketConnection();
        if (!taken) break;
        QWebSocket* socket = taken.release();
        socket->setParent(this);
        socket->setMaxAllowedIncomingFrameSize(kMaxIncomingBytes);
        socket->setMaxAllowedIncomingMessageSize(kMaxIncomingBytes);
        // Checked again here: a kept-alive connection can ask for the upgrade after the gate
        // let its first request through.
        const QNetworkRequest request = socket->request();
        QList<QPair<QByteArray, QByteArray>> headers;
        for (const QByteArray& name : request.rawHeaderList())
            headers.append({name, request.rawHeader(name)});
        const QByteArray host = request.rawHeader("Host");
        // A socket is refused for a path other than /ws, a missing token, an Origin that differs
        // from Host, or, when no token is asked, a Host that does not name this machine.
        if (socket->requestUrl().path() != "/ws" || !Allowed(headers) ||
            !SameOrigin(socket->origin(), host) || (!NeedToken && !NamesThisMachine(host))) {
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                          "not allowed: /ws from the station's own page, with its token when "
                          "asked");
            // The socket is the timer's context, so if it was deleted after a completed close the
            // lambda never runs; otherwise, after 5 s, it is aborted and deleted.
            QTimer::singleShot(5000, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
            continue;
        }
        // With no clients the timer may have stopped and LastJson be stale, so the first client
        // gets a fresh state; later clients get the last JSON pushed.
        if (Sockets.empty()) LastJson = QString::fromStdString(StationStateJson(State()));
        Sockets.push_back(socket);
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { Drop(socket); });
        Send(socket, LastJson);
        if (!PushTimer->isActive()) PushTimer->start();
    }
}

void StationWeb::Push() {
    if (Sockets.empty()) {
        PushTimer->stop(); // nobody watches: the state is not even asked for
        return;
    }
    const QString json = QString::fromStdString(StationStateJson(State()));
    // An unchanged state is not resent, so a quiet station sends nothing on its ticks.
    if (json == LastJson) return;
    LastJson = json;
    // Loops over a copy because Send may call Drop, which erases from Sockets.
    for (QWebSocket* socket : std::vector<QWebSocket*>(Sockets))
        Send(socket, json);
}

void StationWeb::Send(QWebSocket* socket, const QString& json) {
    // More than 4 * 1024 * 1024 = 4194304 bytes still queued drops the client instead of adding
    // more.
    if (socket->bytesToWrite() > kMaxBacklogBytes) {
        Drop(socket);
        return;
    }
    socket->sendTextMessage(json);
}

void StationWeb::Drop(QWebSocket* socket) {
    const auto at = std::find(Sockets.begin(), Sockets.end(), socket);
    // Drop can be reached twice, from Send and from the `disconnected` signal; this lookup makes
    // the second call do nothing, and disconnecting before abort() keeps abort's own signal from
    // coming back here.
    if (at == Sockets.end()) return;
    Sockets.erase(at);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace veltrano
