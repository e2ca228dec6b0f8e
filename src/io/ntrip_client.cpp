// NtripClient: one QTcpSocket at a time, driven by its signals and three timers.
#include "io/ntrip_client.h"

#include <QDateTime>
#include <QTcpSocket>

#include <span>

#include "core/ntrip/gga_upload.h"
#include "core/ntrip/ntrip_response.h"

namespace veltrano {

namespace {

std::string SocketReason(const QTcpSocket& socket) {
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return "connection refused";
    case QAbstractSocket::HostNotFoundError:
        return "host not found";
    case QAbstractSocket::RemoteHostClosedError:
        return "the caster closed the connection";
    case QAbstractSocket::SocketTimeoutError:
        return "timed out";
    default:
        return socket.errorString().toStdString();
    }
}

} // namespace

NtripClient::NtripClient(QObject* parent) : QObject(parent) {
    Clock.start();
    Deadline.setSingleShot(true);
    Retry.setSingleShot(true);
    Heartbeat.setInterval(1000);
    connect(&Deadline, &QTimer::timeout, this, [this] {
        Fail(HeadDone ? "no data from the caster for " +
                            std::to_string(Config.SilenceTimeoutMs / 1000) + " s"
                      : "timed out waiting for the caster",
             false);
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

bool NtripClient::Begin(const NtripClientSettings& settings, Purpose purpose) {
    Stop();
    Config = settings;
    std::string error;
    const std::optional<std::string> request = purpose == Purpose::Table
                                                   ? BuildSourcetableRequest(Config.Request, error)
                                                   : BuildNtripRequest(Config.Request, error);
    if (!request) {
        Shown.State = NtripState::Error;
        Shown.Error = error;
        emit StatusChanged();
        if (purpose == Purpose::Table) emit SourcetableFailed(QString::fromStdString(error));
        return false;
    }
    RequestText = *request;
    Mode = purpose;
    Shown = NtripClientStatus{};
    Rate.Clear();
    LastDataMs.reset();
    Backoff.Reset();
    Heartbeat.start();
    Connect();
    return true;
}

void NtripClient::Stop() {
    Mode = Purpose::None;
    Deadline.stop();
    Retry.stop();
    Heartbeat.stop();
    DropSocket();
    if (Shown.State != NtripState::Error) Shown.State = NtripState::Off;
    emit StatusChanged();
}

void NtripClient::SetPosition(double latitudeDeg, double longitudeDeg, double heightM) {
    const bool first = !Rover.has_value();
    Rover = Position{latitudeDeg, longitudeDeg, heightM};
    // A network that waits for the rover's position gets it as soon as there is one.
    if (first && Shown.State == NtripState::Connected) SendGga();
}

void NtripClient::DropSocket() {
    if (Socket == nullptr) return;
    Socket->disconnect(this);
    Socket->abort();
    Socket->deleteLater();
    Socket = nullptr;
}

void NtripClient::Connect() {
    DropSocket();
    Head.clear();
    Table.clear();
    HeadDone = false;
    Chunked = false;
    Chunks = ChunkedDecoder{};
    LastGgaMs = -1;
    Shown.State = NtripState::Connecting;
    emit StatusChanged();

    Socket = new QTcpSocket(this);
    connect(Socket, &QTcpSocket::connected, this, &NtripClient::Connected);
    connect(Socket, &QTcpSocket::readyRead, this, &NtripClient::ReadyRead);
    connect(Socket, &QTcpSocket::errorOccurred, this, [this] {
        if (Socket != nullptr) Lost(SocketReason(*Socket));
    });
    std::string host = Config.Request.Host;
    if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
    Deadline.start(Config.ConnectTimeoutMs);
    Socket->connectToHost(QString::fromStdString(host), Config.Request.Port);
}

void NtripClient::Connected() {
    Socket->write(RequestText.data(), static_cast<qint64>(RequestText.size()));
}

void NtripClient::ReadyRead() {
    while (Socket != nullptr && Socket->bytesAvailable() > 0) {
        const QByteArray bytes = Socket->read(qint64{64} * 1024);
        if (HeadDone) {
            Body(bytes.constData(), bytes.size());
            continue;
        }
        Head.append(bytes);
        const std::optional<NtripResponse> head = ParseNtripResponseHead(
            std::string_view(Head.constData(), static_cast<size_t>(Head.size())),
            Mode == Purpose::Table);
        if (!head) continue;
        if (!head->Error.empty()) {
            Fail(head->Error, head->Final);
            return;
        }
        HeadDone = true;
        Chunked = head->Chunked;
        if (Mode == Purpose::Stream) {
            Shown.State = NtripState::Connected;
            Shown.Error.clear();
            Deadline.start(Config.SilenceTimeoutMs);
            emit StatusChanged();
            if (Rover) SendGga();
        }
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
            Fail("the caster's chunked data is malformed: " + Chunks.Error(), false);
            return;
        }
        plain = QByteArray(reinterpret_cast<const char*>(out.data()),
                           static_cast<qsizetype>(out.size()));
    } else {
        plain = QByteArray(data, length);
    }
    if (Mode == Purpose::Table) {
        Table.append(plain);
        if (Table.size() > kMaxSourcetableBytes) {
            Fail("the sourcetable is larger than 4 MiB", true);
            return;
        }
        if (Table.contains("ENDSOURCETABLE") || Chunks.Finished()) FinishTable();
        return;
    }
    if (plain.isEmpty()) return;
    const qint64 now = Clock.elapsed();
    Shown.Bytes += static_cast<uint64_t>(plain.size());
    Rate.Add(now, static_cast<uint64_t>(plain.size()));
    LastDataMs = now;
    Backoff.Reset(); // data came: the connection works
    Deadline.start(Config.SilenceTimeoutMs);
    emit Data(plain);
    if (Chunks.Finished()) Lost("the caster ended the stream");
}

void NtripClient::FinishTable() {
    const Sourcetable table =
        ParseSourcetable(std::string_view(Table.constData(), static_cast<size_t>(Table.size())));
    Mode = Purpose::None;
    Deadline.stop();
    Heartbeat.stop();
    DropSocket();
    Shown.State = NtripState::Off;
    emit StatusChanged();
    emit SourcetableReady(table);
}

void NtripClient::Lost(const std::string& why) {
    if (!HeadDone && Socket != nullptr) {
        // Old casters refuse with a status line alone and close: that line is the verdict.
        Head.append(Socket->readAll());
        if (const std::optional<NtripResponse> refusal = NtripRefusalAtClose(
                std::string_view(Head.constData(), static_cast<size_t>(Head.size())),
                Mode == Purpose::Table)) {
            Fail(refusal->Error, refusal->Final);
            return;
        }
    }
    if (Mode == Purpose::Table && HeadDone && !Table.isEmpty()) {
        // A 1.0 caster may end the table by closing the connection.
        FinishTable();
        return;
    }
    Fail(why, false);
}

void NtripClient::Fail(const std::string& why, bool fatal) {
    Deadline.stop();
    DropSocket();
    if (Mode == Purpose::Table) {
        Mode = Purpose::None;
        Heartbeat.stop();
        Shown.State = NtripState::Error;
        Shown.Error = why;
        emit StatusChanged();
        emit SourcetableFailed(QString::fromStdString(why));
        return;
    }
    if (Mode == Purpose::None) return;
    Shown.Error = why;
    if (fatal) {
        Mode = Purpose::None;
        Heartbeat.stop();
        Shown.State = NtripState::Error;
        emit StatusChanged();
        return;
    }
    const int delayS = Backoff.NextDelayS();
    RetryAtMs = Clock.elapsed() + delayS * 1000LL;
    Shown.State = NtripState::Waiting;
    Shown.RetryInS = delayS;
    Retry.start(delayS * 1000);
    emit StatusChanged();
}

void NtripClient::SendGga() {
    if (!Rover || Socket == nullptr || Config.GgaEveryS <= 0) return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const double seconds = now.time().msecsSinceStartOfDay() / 1000.0;
    const std::string gga = NtripGgaUpload(Rover->Lat, Rover->Lon, Rover->Height, seconds);
    Socket->write(gga.data(), static_cast<qint64>(gga.size()));
    LastGgaMs = Clock.elapsed();
    ++Shown.GgaSent;
}

void NtripClient::Tick() {
    if (Shown.State == NtripState::Waiting) {
        Shown.RetryInS = static_cast<int>((RetryAtMs - Clock.elapsed() + 999) / 1000);
        if (Shown.RetryInS < 0) Shown.RetryInS = 0;
    }
    if (Shown.State == NtripState::Connected && Config.GgaEveryS > 0 && Rover &&
        (LastGgaMs < 0 || Clock.elapsed() - LastGgaMs >= Config.GgaEveryS * 1000LL - 100))
        SendGga();
    emit StatusChanged();
}

NtripClientStatus NtripClient::Status() const {
    NtripClientStatus status = Shown;
    const qint64 now = Clock.elapsed();
    status.RateBytesPerS = Rate.Rate(now);
    if (LastDataMs) status.LastDataAgeS = static_cast<double>(now - *LastDataMs) / 1000.0;
    return status;
}

} // namespace veltrano
