// StreamServer: a QTcpServer whose clients each get the stream until they fall behind.
#include "io/stream_server.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace veltrano {

namespace {

// A small send buffer in the system makes a stalled reader show up in bytesToWrite soon.
constexpr int kSocketSendBuffer = 64 * 1024;

// The peer's address and port joined by a colon, used in every Event message about the client.
QString PeerText(const QTcpSocket& socket) {
    return socket.peerAddress().toString() + ":" + QString::number(socket.peerPort());
}

} // namespace

// Clock gives each client's connection age. The timer checks pending requests every 250 ms, but
// only Listen starts it, and only in caster mode.
StreamServer::StreamServer(QObject* parent) : QObject(parent) {
    Clock.start();
    RequestTimer.setInterval(250);
    connect(&RequestTimer, &QTimer::timeout, this, &StreamServer::ExpireRequests);
}

StreamServer::~StreamServer() {
    Close();
}

bool StreamServer::Listen(const StreamServerSettings& settings, QString* error) {
    Close();
    Config = settings;
    // Both limits are raised to at least 1, so a setting of 0 or less still allows one client and
    // one pending request.
    Config.MaxClients = std::max(Config.MaxClients, 1);
    Config.MaxPending = std::max(Config.MaxPending, 1);
    Server = new QTcpServer(this);
    if (!Server->listen(Config.Address, Config.Port)) {
        if (error)
            *error = Config.Address.toString() + ":" + QString::number(Config.Port) + ": " +
                     Server->errorString();
        // The server is deleted on failure, so Listening() is false and Port() returns 0.
        delete Server;
        Server = nullptr;
        return false;
    }
    connect(Server, &QTcpServer::newConnection, this, &StreamServer::Accept);
    if (Config.Caster) {
        // Each listen starts a fresh survey for the caster's protocol. Publish and
        // SetStationPosition feed it.
        Survey = StreamSurvey(Config.Caster->Protocol);
        RequestTimer.start();
    }
    return true;
}

void StreamServer::Close() {
    RequestTimer.stop();
    const bool had = !Clients.empty();
    for (Client& client : Clients) {
        // The socket's signals to this object are cut before aborting. Otherwise its disconnected
        // signal could call Remove while the loop is still walking Clients.
        client.Socket->disconnect(this);
        client.Socket->abort();
        client.Socket->deleteLater();
    }
    Clients.clear();
    if (Server != nullptr) {
        Server->close();
        delete Server;
        Server = nullptr;
    }
    // The password is cleared on close, so a later Listen needs it in its settings again.
    if (Config.Caster) Config.Caster->Password.clear();
    // ClientsChanged(0) is emitted only when there were clients to drop.
    if (had) emit ClientsChanged(0);
}

bool StreamServer::Listening() const {
    return Server != nullptr && Server->isListening();
}

quint16 StreamServer::Port() const {
    return Server != nullptr ? Server->serverPort() : 0;
}

void StreamServer::SetStationPosition(double latitudeDeg, double longitudeDeg) {
    if (Config.Caster) Survey.SetFix(latitudeDeg, longitudeDeg);
}

StreamServer::Client* StreamServer::Find(QTcpSocket* socket) {
    for (Client& client : Clients)
        if (client.Socket == socket) return &client;
    return nullptr;
}

int StreamServer::ClientCount() const {
    // Only clients that receive the stream are counted; caster clients still waiting for their
    // request are not.
    return static_cast<int>(
        std::count_if(Clients.begin(), Clients.end(), [](const Client& c) { return c.Streaming; }));
}

int StreamServer::PendingCount() const {
    return static_cast<int>(Clients.size()) - ClientCount();
}

void StreamServer::Accept() {
    // One newConnection signal may stand for several connections, so all waiting ones are taken
    // here.
    while (Server != nullptr && Server->hasPendingConnections()) {
        QTcpSocket* socket = Server->nextPendingConnection();
        const QString peer = PeerText(*socket);
        // A raw client takes the stream at once; a caster client once its request is authorised.
        if (!Config.Caster && ClientCount() >= Config.MaxClients) {
            // A refused raw client is never added to Clients; the socket deletes itself once it is
            // disconnected.
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            emit Event("client " + peer + " refused: already " +
                       QString::number(Config.MaxClients) + " clients");
            continue;
        }
        // When MaxPending requests are already waiting, the oldest is aborted to make room. With
        // MaxPending 4 and four waiting, the new one becomes the fourth.
        if (Config.Caster && PendingCount() >= Config.MaxPending) DropOldestPending();
        socket->setReadBufferSize(kClientReadBuffer);
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSocketSendBuffer);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Client client;
        client.Socket = socket;
        client.Streaming = !Config.Caster.has_value();
        client.ConnectedMs = Clock.elapsed();
        client.Peer = peer;
        Clients.push_back(client);
        // The handlers capture the socket pointer and look the client up each time, because
        // pointers into the vector change when it grows or erases.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::disconnected, this,
                [this, socket] { Remove(socket, "disconnected"); });
        emit Event("client " + peer + " connected");
        if (client.Streaming) emit ClientsChanged(ClientCount());
    }
}

void StreamServer::Read(QTcpSocket* socket) {
    Client* client = Find(socket);
    if (client == nullptr) return;
    if (client->Streaming) {
        // What a client sends (a GGA, a probe) never reaches the receiver: dropped as it comes,
        // so the socket's bounded buffer always has room and nothing piles up.
        socket->readAll();
        return;
    }
    // The read buffer bounds each piece; the parser refuses a head longer than its limit.
    client->Request.append(socket->readAll());
    const std::optional<CasterRequest> request = ParseCasterRequest(
        std::string_view(client->Request.constData(), static_cast<size_t>(client->Request.size())));
    if (request) Answer(*client, *request);
}

// The checks run in a fixed order: a malformed request, then an unknown mountpoint, then the
// credentials, then capacity. Each failing check writes its answer, flushes, disconnects and
// removes the client.
void StreamServer::Answer(Client& client, const CasterRequest& request) {
    const CasterSettings& caster = *Config.Caster;
    QTcpSocket* socket = client.Socket;
    auto reply = [socket](const std::string& text) {
        socket->write(text.data(), static_cast<qint64>(text.size()));
    };
    auto refuse = [&](const std::string& text, const QString& why) {
        reply(text);
        socket->flush();
        socket->disconnectFromHost();
        Remove(socket, why);
    };
    if (!request.Error.empty()) {
        refuse(CasterAnswerHead(CasterAnswer::BadRequest, request.Version),
               "refused: " + QString::fromStdString(request.Error));
        return;
    }
    if (request.Mountpoint != caster.Mountpoint) {
        // The sourcetable is the answer to "/" and to a mountpoint we do not have.
        CasterStream stream;
        stream.Mountpoint = caster.Mountpoint;
        Survey.Describe(stream);
        stream.Authentication = !caster.User.empty();
        const std::string table = CasterSourcetable(stream);
        refuse(CasterAnswerHead(CasterAnswer::Sourcetable, request.Version, table.size()) + table,
               "sourcetable sent");
        return;
    }
    // Credentials are checked only when a user name is configured; then the user name and the
    // password must both match.
    if (!caster.User.empty() &&
        !(request.HasAuthorization && SecretsEqual(request.User, caster.User) &&
          SecretsEqual(request.Password, caster.Password))) {
        refuse(CasterAnswerHead(CasterAnswer::Unauthorized, request.Version, 0, caster.Mountpoint),
               "refused: wrong user name or password");
        return;
    }
    // Capacity is checked after authorisation, so a busy answer only ever goes to a client whose
    // credentials were accepted.
    if (ClientCount() >= Config.MaxClients) {
        refuse(CasterAnswerHead(CasterAnswer::Busy, request.Version),
               "refused: already " + QString::number(Config.MaxClients) + " clients");
        return;
    }
    reply(CasterAnswerHead(CasterAnswer::Stream, request.Version));
    client.Streaming = true;
    // The buffer is cleared once the client streams; anything it sends later is dropped by Read.
    client.Request.clear();
    emit Event("client " + client.Peer + " takes /" + QString::fromStdString(caster.Mountpoint));
    emit ClientsChanged(ClientCount());
}

void StreamServer::Publish(const uint8_t* data, size_t length) {
    // The survey sees every chunk while caster mode is listening, even with no client, so the
    // sourcetable can describe the stream when one asks.
    if (Config.Caster && Server != nullptr) Survey.Feed(std::span(data, length));
    if (length == 0 || Clients.empty()) return;
    std::vector<QTcpSocket*> behind;
    for (Client& client : Clients) {
        if (!client.Streaming) continue;
        // A client with more than ClientBufferBytes still queued gets no part of this chunk. It is
        // removed only after the loop, because Remove erases from Clients.
        if (client.Socket->bytesToWrite() > Config.ClientBufferBytes) {
            behind.push_back(client.Socket);
            continue;
        }
        client.Socket->write(reinterpret_cast<const char*>(data), static_cast<qint64>(length));
    }
    for (QTcpSocket* socket : behind) {
        ++Dropped;
        Remove(socket,
               "dropped: it fell more than " + QString::number(Config.ClientBufferBytes / 1024) +
                   " KiB behind",
               Parting::Abort);
    }
}

void StreamServer::ExpireRequests() {
    std::vector<QTcpSocket*> late;
    const qint64 now = Clock.elapsed();
    for (const Client& client : Clients)
        if (!client.Streaming && now - client.ConnectedMs > Config.RequestTimeoutMs)
            late.push_back(client.Socket);
    for (QTcpSocket* socket : late)
        Remove(socket,
               "dropped: no request within " + QString::number(Config.RequestTimeoutMs / 1000.0) +
                   " s",
               Parting::Abort);
}

void StreamServer::DropOldestPending() {
    // Clients are kept in the order they came.
    const auto oldest =
        std::find_if(Clients.begin(), Clients.end(), [](const Client& c) { return !c.Streaming; });
    if (oldest != Clients.end())
        Remove(oldest->Socket,
               "dropped: " + QString::number(Config.MaxPending) +
                   " connections were waiting to send their request",
               Parting::Abort);
}

void StreamServer::Remove(QTcpSocket* socket, const QString& why, Parting parting) {
    const auto it = std::find_if(Clients.begin(), Clients.end(),
                                 [socket](const Client& c) { return c.Socket == socket; });
    if (it == Clients.end()) return;
    const QString peer = it->Peer;
    Clients.erase(it);
    // The socket's signals are cut first, so its disconnected signal cannot reach Remove a second
    // time.
    socket->disconnect(this);
    if (parting == Parting::Abort)
        socket->abort();
    else
        socket->disconnectFromHost();
    // A socket that is already unconnected is deleted at once. Otherwise it deletes itself when
    // its disconnected signal arrives, after any written reply has gone out.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    else
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    emit Event("client " + peer + " " + why);
    // This is emitted for a pending client as well, even though the streaming count is then
    // unchanged.
    emit ClientsChanged(ClientCount());
}

} // namespace veltrano
