// A tile server on 127.0.0.1 for the tile tests: answers "GET /<z>/<x>/<y>.png" with a generated
// PNG tile (TestTile), keeps every request's headers and counts the connections open at once.
// It can also behave as servers do at their worst (TileTestServer::Manner).
#pragma once

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "core/plot/map_tile_source.h"

namespace veltrano::test {

// Each tile a flat colour of its numbers (never pure red), with one pure red pixel where the
// world pixel `mark` (at the tile's zoom) lies, when it lies in this tile.
struct TileMark {
    double X = -1;
    double Y = -1;
};
inline QImage TestTile(const TileId& tile, TileMark mark = {}) {
    QImage image(kTileSize, kTileSize, QImage::Format_RGB32);
    image.fill(qRgb(40 + tile.X * 37 % 160, 60 + tile.Y * 53 % 160, 100 + tile.Z * 5));
    const int x = static_cast<int>(mark.X) - tile.X * kTileSize;
    const int y = static_cast<int>(mark.Y) - tile.Y * kTileSize;
    if (mark.X >= 0 && x >= 0 && y >= 0 && x < kTileSize && y < kTileSize)
        image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

inline QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class TileTestServer {
public:
    enum class Manner {
        Good,
        Endless,    // a body without a length that never ends
        HugeLength, // announces a gigabyte, then sends a little and waits
        EarlyClose, // closes halfway through the announced body
        ShortHead,  // closes after the status line
    };

    // `headers`: extra response header lines, each ending in "\r\n".
    explicit TileTestServer(QByteArray headers = {}, int delayMs = 0, Manner manner = Manner::Good)
        : Headers(std::move(headers)), DelayMs(delayMs), How(manner) {
        Server.listen(QHostAddress::LocalHost);
        QObject::connect(&Server, &QTcpServer::newConnection, &Server, [this] { Accept(); });
    }

    std::string Template() const {
        return QString("http://127.0.0.1:%1/{z}/{x}/{y}.png")
            .arg(Server.serverPort())
            .toStdString();
    }
    // As a lost network: nothing listens and the open connections drop.
    void Stop() {
        Server.close();
        for (const QPointer<QTcpSocket>& socket : Sockets)
            if (socket) socket->abort();
    }

    // A header's value in request `index`, "" when it was not sent.
    QByteArray Header(size_t index, const QByteArray& name) const {
        for (const QByteArray& line : Requests.at(index).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }

    QTcpServer Server;
    QByteArray Headers;
    int DelayMs = 0;
    Manner How = Manner::Good;
    qint64 BodyBytesSent = 0; // Endless: how much of the body went out
    TileMark Mark;
    std::vector<QByteArray> Requests; // each request's head, in the order they came
    int Open = 0;                     // requests being answered now
    int MostOpen = 0;

private:
    std::vector<QPointer<QTcpSocket>> Sockets;

    void Accept() {
        while (QTcpSocket* socket = Server.nextPendingConnection()) {
            Sockets.emplace_back(socket);
            auto* head = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [head] { delete head; });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
                *head += socket->readAll();
                const int end = head->indexOf("\r\n\r\n");
                if (end < 0) return;
                const QByteArray request = head->left(end + 4);
                head->remove(0, end + 4);
                Requests.push_back(request);
                MostOpen = std::max(MostOpen, ++Open);
                QTimer::singleShot(DelayMs, socket, [this, socket, request] {
                    --Open;
                    Send(socket, request);
                });
            });
        }
    }

    void Send(QTcpSocket* socket, const QByteArray& request) {
        const QByteArray good = Answer(request);
        const qsizetype headEnd = good.indexOf("\r\n\r\n") + 4;
        switch (How) {
        case Manner::Good:
            socket->write(good);
            return;
        case Manner::Endless: {
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
            const QByteArray piece(64 * 1024, 'Z');
            const auto more = [this, socket, piece] {
                while (socket->bytesToWrite() < 4 * piece.size()) {
                    socket->write(piece);
                    BodyBytesSent += piece.size();
                }
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
            return;
        }
        case Manner::HugeLength:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                          "1000000000\r\n\r\n" +
                          good.mid(headEnd, 100));
            return;
        case Manner::EarlyClose:
            socket->write(good.left(headEnd + (good.size() - headEnd) / 2));
            socket->disconnectFromHost();
            return;
        case Manner::ShortHead:
            socket->write("HTTP/1.1 200 OK\r\n");
            socket->disconnectFromHost();
            return;
        }
    }

    QByteArray Answer(const QByteArray& request) const {
        static const QRegularExpression kPath("^GET /(\\d+)/(\\d+)/(\\d+)\\.png ");
        const QRegularExpressionMatch m = kPath.match(QString::fromLatin1(request));
        if (!m.hasMatch()) return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        const TileId tile{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
        const QByteArray body = Png(TestTile(tile, Mark));
        return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n" + Headers + "\r\n" + body;
    }
};

} // namespace veltrano::test
