// A download's body: a file sent to a socket as the socket drains, never more than a little
// queued, so a slow browser cannot make the station hold a whole recording in memory. It ends at
// the size the file had when opened: the file written now keeps growing, and the answer must end
// where its Content-Length said.
#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

namespace veltrano {

class StationFileStream : public QObject {
    Q_OBJECT

public:
    // Opens `path`; nullptr when it cannot be read. The stream deletes itself when done or when
    // the socket goes.
    static StationFileStream* Open(const QString& path, QTcpSocket* socket);
    qint64 Size() const { return Limit; }
    // Sends the body; the head must be out already.
    void Begin();

private:
    StationFileStream(const QString& path, QTcpSocket* socket);
    void Pump();

    QFile File;
    QPointer<QTcpSocket> Socket;
    qint64 Limit = 0;
    qint64 Sent = 0;
};

} // namespace veltrano
