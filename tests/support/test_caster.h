// A small NTRIP caster for tests, written from the protocol documents and apart from the
// program's own caster code: NTRIP 1.0 ("ICY 200 OK") or 2.0 (HTTP/1.1, chunked) answers, a
// sourcetable, Basic authorization, and faults on request (a drop after some bytes, old
// casters' bare refusals).
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace veltrano::test {

class TestCaster {
public:
    bool Version2 = false;
    bool Chunked = true; // 2.0 answers only
    QByteArray Mountpoint = "RTCM3";
    QByteArray User = "rover";
    QByteArray Password = "s3cret";
    QByteArray Payload;      // sent to each client that takes the stream
    int ChunkBytes = 7;      // size of each write (and of each HTTP chunk)
    int DropAfterBytes = -1; // close the connection after sending this many payload bytes
    // When set, the whole answer to every request, then the connection closes: an old caster's
    // "HTTP/1.0 401 Unauthorized\r\n" or "ERROR - Bad Password\r\n" with no blank line, or a
    // status line cut in the middle.
    QByteArray AnswerThenClose;
    QByteArray Table = "STR;RTCM3;Test;RTCM 3.2;1005(1);2;GPS;TEST;DEU;50.10;8.60;1;0;T;none;B;N;"
                       "9600;\r\nENDSOURCETABLE\r\n";

    // Everything each connection sent, in order of connection.
    QList<QByteArray> Received;
    int Connections = 0;

    TestCaster() {
        QObject::connect(&Server, &QTcpServer::newConnection, [this] { Accept(); });
    }
    bool Listen() { return Server.listen(QHostAddress::LocalHost); }
    quint16 Port() const { return Server.serverPort(); }
    void Close() {
        Server.close();
        for (auto& s : Sockets)
            s->abort();
    }

private:
    void Accept() {
        while (Server.hasPendingConnections()) {
            QTcpSocket* socket = Server.nextPendingConnection();
            const int index = Connections++;
            Received.append(QByteArray());
            Sockets.push_back(std::unique_ptr<QTcpSocket>(socket));
            socket->setParent(nullptr);
            auto answered = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, index, answered] {
                Received[index].append(socket->readAll());
                if (!*answered && Received[index].contains("\r\n\r\n")) {
                    *answered = true;
                    Answer(socket, Received[index]);
                }
            });
        }
    }

    void Answer(QTcpSocket* socket, const QByteArray& request) {
        if (!AnswerThenClose.isEmpty()) {
            socket->write(AnswerThenClose);
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        const QByteArray path = request.split(' ').value(1);
        const QByteArray expected =
            "Authorization: Basic " + (User + ":" + Password).toBase64() + "\r\n";
        if (path != "/" + Mountpoint) {
            const QByteArray head =
                Version2 ? "HTTP/1.1 200 OK\r\nNtrip-Version: Ntrip/2.0\r\nContent-Type: "
                           "gnss/sourcetable\r\nContent-Length: " +
                               QByteArray::number(Table.size()) + "\r\n\r\n"
                         : "SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                               QByteArray::number(Table.size()) + "\r\n\r\n";
            socket->write(head + Table);
            socket->disconnectFromHost();
            return;
        }
        if (!request.contains(expected)) {
            socket->write(QByteArray(Version2 ? "HTTP/1.1" : "HTTP/1.0") +
                          " 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"/" + Mountpoint +
                          "\"\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const bool chunked = Version2 && Chunked;
        if (!Version2)
            socket->write("ICY 200 OK\r\n");
        else
            socket->write(QByteArray("HTTP/1.1 200 OK\r\nNtrip-Version: Ntrip/2.0\r\n"
                                     "Content-Type: gnss/data\r\n") +
                          (chunked ? "Transfer-Encoding: chunked\r\n" : "") + "\r\n");
        int sent = 0;
        for (int at = 0; at < Payload.size(); at += ChunkBytes) {
            if (DropAfterBytes >= 0 && sent >= DropAfterBytes) {
                socket->flush();
                socket->abort();
                return;
            }
            const QByteArray piece = Payload.mid(at, ChunkBytes);
            if (chunked)
                socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            else
                socket->write(piece);
            socket->flush();
            sent += static_cast<int>(piece.size());
        }
    }

    QTcpServer Server;
    std::vector<std::unique_ptr<QTcpSocket>> Sockets;
};

} // namespace veltrano::test
