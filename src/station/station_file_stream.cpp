// A download's body, sent as the socket drains.
#include "station/station_file_stream.h"

#include <QByteArray>

#include <algorithm>

namespace veltrano {

namespace {

constexpr qint64 kChunkBytes = qint64{64} * 1024;
constexpr qint64 kMaxQueuedBytes = qint64{512} * 1024;

} // namespace

StationFileStream::StationFileStream(const QString& path, QTcpSocket* socket)
    : File(path), Socket(socket) {}

StationFileStream* StationFileStream::Open(const QString& path, QTcpSocket* socket) {
    auto* stream = new StationFileStream(path, socket);
    if (!stream->File.open(QIODevice::ReadOnly)) {
        delete stream;
        return nullptr;
    }
    stream->Limit = stream->File.size();
    return stream;
}

void StationFileStream::Begin() {
    if (!Socket) {
        deleteLater();
        return;
    }
    connect(Socket, &QTcpSocket::bytesWritten, this, &StationFileStream::Pump);
    connect(Socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(Socket, &QObject::destroyed, this, &QObject::deleteLater);
    Pump();
}

void StationFileStream::Pump() {
    while (Socket && Sent < Limit && Socket->bytesToWrite() < kMaxQueuedBytes) {
        const QByteArray chunk = File.read(std::min(kChunkBytes, Limit - Sent));
        if (chunk.isEmpty()) {
            // The file shrank or failed under us: the promised length cannot be kept, so the
            // connection ends and the browser reports the download as failed.
            Socket->abort();
            break;
        }
        Socket->write(chunk);
        Sent += chunk.size();
    }
    if (!Socket || Sent >= Limit) {
        disconnect();
        deleteLater();
    }
}

} // namespace veltrano
