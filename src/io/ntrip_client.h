// NtripClient: corrections from an NTRIP caster (1.0 or 2.0, chunked or not, Basic
// authorization) on the event loop: it never blocks, sends the rover's GGA when asked to,
// and reconnects after 1, 2, 4 ... 60 s when the caster is unreachable or drops the stream.
// It also fetches a caster's sourcetable.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <string>

#include "core/ntrip/chunked_decoder.h"
#include "core/ntrip/ntrip_request.h"
#include "core/ntrip/ntrip_status.h"
#include "core/ntrip/reconnect_backoff.h"
#include "core/ntrip/sourcetable.h"

class QTcpSocket;

namespace veltrano {

struct NtripClientSettings {
    NtripRequestFields Request;
    int GgaEveryS = 10; // 0: never send GGA
    int ConnectTimeoutMs = 10000;
    // A stream silent this long counts as dropped.
    int SilenceTimeoutMs = 30000;
};

class NtripClient : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kMaxSourcetableBytes = 4 * 1024 * 1024;

    explicit NtripClient(QObject* parent = nullptr);
    ~NtripClient() override;

    // Starts receiving the mountpoint's stream; the request is checked first (false, with the
    // reason in the status, when it cannot be sent).
    bool Start(const NtripClientSettings& settings);
    // Asks for the sourcetable once: SourcetableReady or SourcetableFailed follows.
    bool FetchSourcetable(const NtripClientSettings& settings);
    // Closes the connection; no reconnect follows.
    void Stop();

    // The rover's newest solution, sent as GGA to the caster every GgaEveryS seconds; none is
    // sent before the first.
    void SetPosition(double latitudeDeg, double longitudeDeg, double heightM);

    NtripClientStatus Status() const;
    // Working towards a stream or a table: connecting, connected or waiting to reconnect.
    bool Active() const;

signals:
    // Correction bytes as the caster sent them (chunk framing removed).
    void Data(const QByteArray& bytes);
    void StatusChanged();
    void SourcetableReady(const veltrano::Sourcetable& table);
    void SourcetableFailed(const QString& error);

private:
    enum class Purpose { Stream, Table };

    bool Begin(const NtripClientSettings& settings, Purpose purpose);
    void Connect();
    void Connected();
    void ReadyRead();
    void Body(const char* data, qsizetype length);
    void Lost(NtripErrorKind kind, const std::string& why);
    // Ends this attempt: a stream waits and tries again unless the kind is final; a table fetch
    // fails.
    void Fail(NtripErrorKind kind, const std::string& why);
    void FinishTable();
    void SendGga();
    void Tick();
    void DropSocket();

    NtripClientSettings Config;
    std::string RequestText;
    Purpose Job = Purpose::Stream;
    QTcpSocket* Socket = nullptr;
    QByteArray Head; // until the answer's head is read; the phase is Connected after it
    bool Chunked = false;
    ChunkedDecoder Chunks;
    QByteArray Table;
    ReconnectBackoff Backoff;
    NtripClientStatus Shown; // its Phase is the client's one state
    mutable ByteRateMeter Rate;
    QElapsedTimer Clock;
    std::optional<qint64> LastDataMs;
    qint64 RetryAtMs = 0;
    qint64 LastGgaMs = -1;
    struct Position {
        double Lat, Lon, Height;
    };
    std::optional<Position> Rover;
    QTimer Deadline;  // connect and head time-out, then the silence time-out
    QTimer Retry;     // the wait before the next attempt
    QTimer Heartbeat; // once a second: status, GGA
};

} // namespace veltrano
