// NtripClient: one QTcpSocket at a time, driven by its signals and three timers.
#include "io/ntrip_client.h"

#include <QDateTime>
#include <QTcpSocket>

#include <span>

#include "core/ntrip/gga_upload.h"
#include "core/ntrip/ntrip_response.h"

namespace veltrano {

namespace {

struct SocketReason {
    NtripErrorKind Kind;
    std::string Text;
};

// The kind decides in Fail whether the client retries, through NtripErrorIsFinal; an unlisted
// error keeps Qt's own text under Network.
SocketReason ReasonOf(const QTcpSocket& socket) {
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return {NtripErrorKind::ConnectionRefused, "connection refused"};
    case QAbstractSocket::HostNotFoundError:
        return {NtripErrorKind::HostNotFound, "host not found"};
    case QAbstractSocket::RemoteHostClosedError:
        return {NtripErrorKind::Dropped, "the caster closed the connection"};
    case QAbstractSocket::SocketTimeoutError:
        return {NtripErrorKind::Timeout, "timed out"};
    default:
        return {NtripErrorKind::Network, socket.errorString().toStdString()};
    }
}

} // namespace

// Clock is a monotonic millisecond base for rates, GGA timing and the retry countdown. One
// Deadline serves both as the connect-and-head timeout and as the data-silence timeout.
NtripClient::NtripClient(QObject* parent) : QObject(parent) {
    Clock.start();
    Deadline.setSingleShot(true);
    Retry.setSingleShot(true);
    Heartbeat.setInterval(1000);
    connect(&Deadline, &QTimer::timeout, this, [this] {
        // The message depends on the phase. A SilenceTimeoutMs of 15000 reads "no data from the
        // caster for 15 s"; the division is integer, so 1500 reads "1 s".
        Fail(NtripErrorKind::Timeout, Shown.Phase == NtripPhase::Connected
                                          ? "no data from the caster for " +
                                                std::to_string(Config.SilenceTimeoutMs / 1000) +
                                                " s"
                                          : "timed out waiting for the caster");
    });
    connect(&Retry, &QTimer::timeout, this, &NtripClient::Connect);
    connect(&Heartbeat, &QTimer::timeout, this, &NtripClient::Tick);
}

NtripClient::~NtripClient() {
    DropSocket();
}

bool NtripClient::Start(const NtripClientSettings& settings) {
    return Begin(settings, Purpose::Stream);
}

bool NtripClient::FetchSourcetable(const NtripClientSettings& settings) {
    return Begin(settings, Purpose::Table);
}

// Stop ends any earlier run first. A request that cannot be built fails with BadRequest before any
// socket exists. Shown is reset only after a good build, so this also clears an earlier failure.
bool NtripClient::Begin(const NtripClientSettings& settings, Purpose purpose) {
    Stop();
    Config = settings;
    std::string error;
    const std::optional<std::string> request = purpose == Purpose::Table
                                                   ? BuildSourcetableRequest(Config.Request, error)
                                                   : BuildNtripRequest(Config.Request, error);
    if (!request) {
        Shown.Phase = NtripPhase::Failed;
        Shown.ErrorKind = NtripErrorKind::BadRequest;
        Shown.Error = error;
        emit StatusChanged();
        if (purpose == Purpose::Table) emit SourcetableFailed(QString::fromStdString(error));
        return false;
    }
    RequestText = *request;
    Job = purpose;
    Shown = NtripClientStatus{};
    Rate.Clear();
    LastDataMs.reset();
    Backoff.Reset();
    Heartbeat.start();
    Connect();
    return true;
}

// Also called by Begin, so every start passes through here before the new Config is set.
void NtripClient::Stop() {
    Deadline.stop();
    Retry.stop();
    Heartbeat.stop();
    DropSocket();
    // A failure stays shown until the next start.
    if (Shown.Phase != NtripPhase::Failed) Shown.Phase = NtripPhase::Idle;
    emit StatusChanged();
}

// Fail uses this to ignore errors arriving after a stop or a final failure.
bool NtripClient::Active() const {
    return Shown.Phase == NtripPhase::Connecting || Shown.Phase == NtripPhase::Connected ||
           Shown.Phase == NtripPhase::Reconnecting;
}

void NtripClient::SetPosition(double latitudeDeg, double longitudeDeg, double heightM) {
    const bool first = !Rover.has_value();
    // Only the first position is sent at once; later ones go out on the heartbeat's GGA schedule.
    Rover = Position{latitudeDeg, longitudeDeg, heightM};
    // A network that waits for the rover's position gets it as soon as there is one.
    if (first && Shown.Phase == NtripPhase::Connected) SendGga();
}

void NtripClient::DropSocket() {
    if (Socket == nullptr) return;
    // Disconnected first so the signals abort may emit do not reach Lost; deleteLater because this
    // can run inside the socket's own signal.
    Socket->disconnect(this);
    Socket->abort();
    Socket->deleteLater();
    Socket = nullptr;
}

// Used for the first attempt and, through Retry, every reconnect, so it clears all per-connection
// state, including the head buffer, dechunker and GGA time.
void NtripClient::Connect() {
    DropSocket();
    Head.clear();
    Table.clear();
    Chunked = false;
    Chunks = ChunkedDecoder{};
    LastGgaMs = -1;
    Shown.Phase = NtripPhase::Connecting;
    emit StatusChanged();

    Socket = new QTcpSocket(this);
    connect(Socket, &QTcpSocket::connected, this, &NtripClient::Connected);
    connect(Socket, &QTcpSocket::readyRead, this, &NtripClient::ReadyRead);
    connect(Socket, &QTcpSocket::errorOccurred, this, [this] {
        if (Socket == nullptr) return;
        const SocketReason reason = ReasonOf(*Socket);
        Lost(reason.Kind, reason.Text);
    });
    std::string host = Config.Request.Host;
    // An IPv6 literal in brackets, such as "[::1]", is unwrapped to "::1" for connectToHost; "[]"
    // is left as it is.
    if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
    // Started before connecting, so one timeout covers both the TCP connect and the wait for the
    // response head.
    Deadline.start(Config.ConnectTimeoutMs);
    Socket->connectToHost(QString::fromStdString(host), Config.Request.Port);
}

void NtripClient::Connected() {
    Socket->write(RequestText.data(), static_cast<qint64>(RequestText.size()));
}

void NtripClient::ReadyRead() {
    while (Socket != nullptr && Socket->bytesAvailable() > 0) {
        const QByteArray bytes = Socket->read(qint64{64} * 1024);
        if (Shown.Phase == NtripPhase::Connected) {
            Body(bytes.constData(), bytes.size());
            continue;
        }
        Head.append(bytes);
        const std::optional<NtripResponse> head = ParseNtripResponseHead(
            std::string_view(Head.constData(), static_cast<size_t>(Head.size())),
            Job == Purpose::Table);
        // The head is incomplete: bytes keep accumulating in Head until the parser finds its end.
        if (!head) continue;
        if (!head->Error.empty()) {
            Fail(head->ErrorKind, head->Error);
            return;
        }
        Shown.Phase = NtripPhase::Connected;
        Chunked = head->Chunked;
        // Only a stream switches the deadline to the silence timeout. A sourcetable keeps the
        // connect timeout from Connect, so the whole table must arrive within it.
        if (Job == Purpose::Stream) {
            Shown.ErrorKind = NtripErrorKind::None;
            Shown.Error.clear();
            Deadline.start(Config.SilenceTimeoutMs);
            emit StatusChanged();
            if (Rover) SendGga();
        }
        // Bytes that came in the same read after the head are body data and must not be dropped.
        const QByteArray rest = Head.mid(static_cast<qsizetype>(head->HeadSize));
        Head.clear();
        if (!rest.isEmpty()) Body(rest.constData(), rest.size());
    }
}

void NtripClient::Body(const char* data, qsizetype length) {
    QByteArray plain;
    if (Chunked) {
        std::vector<uint8_t> out;
        if (!Chunks.Feed(
                std::span(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(length)),
                out)) {
            Fail(NtripErrorKind::BadAnswer,
                 "the caster's chunked data is malformed: " + Chunks.Error());
            return;
        }
        plain = QByteArray(reinterpret_cast<const char*>(out.data()),
                           static_cast<qsizetype>(out.size()));
    } else {
        plain = QByteArray(data, length);
    }
    if (Job == Purpose::Table) {
        Table.append(plain);
        if (Table.size() > kMaxSourcetableBytes) {
            Fail(NtripErrorKind::BadAnswer, "the sourcetable is larger than 4 MiB");
            return;
        }
        // The table ends at its end marker, or at the final chunk of a chunked answer.
        if (Table.contains("ENDSOURCETABLE") || Chunks.Finished()) FinishTable();
        return;
    }
    // A read that held only chunk framing gives no bytes and counts as no data.
    if (plain.isEmpty()) return;
    const qint64 now = Clock.elapsed();
    Shown.Bytes += static_cast<uint64_t>(plain.size());
    Rate.Add(now, static_cast<uint64_t>(plain.size()));
    LastDataMs = now;
    Backoff.Reset(); // data came: the connection works
    Deadline.start(Config.SilenceTimeoutMs);
    emit Data(plain);
    // A final chunk on a stream is treated as a drop, so it leads to a reconnect like any other
    // lost connection.
    if (Chunks.Finished()) Lost(NtripErrorKind::Dropped, "the caster ended the stream");
}

void NtripClient::FinishTable() {
    const Sourcetable table =
        ParseSourcetable(std::string_view(Table.constData(), static_cast<size_t>(Table.size())));
    Deadline.stop();
    Heartbeat.stop();
    DropSocket();
    Shown.Phase = NtripPhase::Idle;
    emit StatusChanged();
    emit SourcetableReady(table);
}

void NtripClient::Lost(NtripErrorKind kind, const std::string& why) {
    const bool headRead = Shown.Phase == NtripPhase::Connected;
    if (!headRead && Socket != nullptr) {
        // Old casters refuse with a status line alone and close: that line is the verdict.
        Head.append(Socket->readAll());
        if (const std::optional<NtripResponse> refusal = NtripRefusalAtClose(
                std::string_view(Head.constData(), static_cast<size_t>(Head.size())),
                Job == Purpose::Table)) {
            Fail(refusal->ErrorKind, refusal->Error);
            return;
        }
    }
    // A table answer that had a head and some data is kept when the connection closes, instead of
    // failing.
    if (Job == Purpose::Table && headRead && !Table.isEmpty()) {
        // A 1.0 caster may end the table by closing the connection.
        FinishTable();
        return;
    }
    Fail(kind, why);
}

// The socket is always dropped, but the status changes only while the run is live. A table, or a
// final kind, ends in Failed; any other error schedules a reconnect after the backoff's next
// delay.
void NtripClient::Fail(NtripErrorKind kind, const std::string& why) {
    Deadline.stop();
    DropSocket();
    if (!Active()) return;
    Shown.ErrorKind = kind;
    Shown.Error = why;
    if (Job == Purpose::Table || NtripErrorIsFinal(kind)) {
        Heartbeat.stop();
        Shown.Phase = NtripPhase::Failed;
        emit StatusChanged();
        if (Job == Purpose::Table) emit SourcetableFailed(QString::fromStdString(why));
        return;
    }
    const int delayS = Backoff.NextDelayS();
    // Kept so Tick can count the shown seconds down to the retry.
    RetryAtMs = Clock.elapsed() + delayS * 1000LL;
    Shown.Phase = NtripPhase::Reconnecting;
    Shown.RetryInS = delayS;
    Retry.start(delayS * 1000);
    emit StatusChanged();
}

void NtripClient::SendGga() {
    if (Job != Purpose::Stream || !Rover || Socket == nullptr || Config.GgaEveryS <= 0) return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Seconds of the UTC day: 12:30:05.250 gives 45005.25.
    const double seconds = now.time().msecsSinceStartOfDay() / 1000.0;
    const std::string gga = NtripGgaUpload(Rover->Lat, Rover->Lon, Rover->Height, seconds);
    Socket->write(gga.data(), static_cast<qint64>(gga.size()));
    LastGgaMs = Clock.elapsed();
    ++Shown.GgaSent;
}

void NtripClient::Tick() {
    if (Shown.Phase == NtripPhase::Reconnecting) {
        // Rounded up: 4001 ms left shows 5 s, exactly 4000 shows 4. A tick that comes after the
        // retry time would go negative and is held at 0.
        Shown.RetryInS = static_cast<int>((RetryAtMs - Clock.elapsed() + 999) / 1000);
        if (Shown.RetryInS < 0) Shown.RetryInS = 0;
    }
    if (Shown.Phase == NtripPhase::Connected && Config.GgaEveryS > 0 && Rover &&
        (LastGgaMs < 0 || Clock.elapsed() - LastGgaMs >= Config.GgaEveryS * 1000LL - 100))
        SendGga();
    emit StatusChanged();
}

// Rate and data age are worked out at the moment of asking, from the same clock reading.
NtripClientStatus NtripClient::Status() const {
    NtripClientStatus status = Shown;
    const qint64 now = Clock.elapsed();
    status.RateBytesPerS = Rate.Rate(now);
    if (LastDataMs) status.LastDataAgeS = static_cast<double>(now - *LastDataMs) / 1000.0;
    return status;
}

} // namespace veltrano
