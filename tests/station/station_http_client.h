// Test helper: one HTTP/1.1 request over a raw socket, exactly as written (no path clean-up),
// with the event loop running so an in-process server can answer.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <QTimer>

#include "support/event_wait.h"

namespace veltrano::test {

struct HttpAnswer {
    int Status = 0; // 0: no answer
    QByteArray Head;
    QByteArray Body;

    // The value of the first header `name` (any case), empty when absent.
    QByteArray Header(const QByteArray& name) const {
        for (const QByteArray& line : Head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

// Reads one answer from `socket`: the head, then Content-Length bytes of body (or up to close).
inline HttpAnswer ReadAnswer(QTcpSocket& socket, int ms = 5000) {
    HttpAnswer answer;
    QByteArray data;
    qsizetype headEnd = -1;
    qint64 length = -1;
    WaitUntil(
        [&] {
            data += socket.readAll();
            if (headEnd < 0) {
                headEnd = data.indexOf("\r\n\r\n");
                if (headEnd >= 0) {
                    answer.Head = data.left(headEnd);
                    const QByteArray value = answer.Header("content-length");
                    length = value.isEmpty() ? -1 : value.toLongLong();
                }
            }
            if (headEnd >= 0 && length >= 0 && data.size() - headEnd - 4 >= length) return true;
            return socket.state() == QAbstractSocket::UnconnectedState &&
                   socket.bytesAvailable() == 0;
        },
        ms);
    if (headEnd < 0) return answer;
    const QList<QByteArray> status = answer.Head.left(answer.Head.indexOf('\r')).split(' ');
    answer.Status = status.size() > 1 ? status[1].toInt() : 0;
    answer.Body = data.mid(headEnd + 4, length >= 0 ? length : -1);
    return answer;
}

// `extra`: header lines, each ending in "\r\n".
inline HttpAnswer Request(const QHostAddress& address, quint16 port, const QByteArray& method,
                          const QByteArray& target, const QByteArray& extra = {},
                          const QByteArray& body = {}) {
    QTcpSocket socket;
    socket.connectToHost(address, port);
    if (!socket.waitForConnected(3000)) return {};
    QByteArray host = address.toString().toLatin1() + ":" + QByteArray::number(port);
    QByteArray request = method + " " + target + " HTTP/1.1\r\n";
    if (!extra.toLower().contains("host:")) request += "Host: " + host + "\r\n";
    request += extra;
    if (!body.isEmpty()) request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;
    socket.write(request);
    return ReadAnswer(socket);
}

inline HttpAnswer Get(const QHostAddress& address, quint16 port, const QByteArray& target,
                      const QByteArray& extra = {}) {
    return Request(address, port, "GET", target, extra);
}

} // namespace veltrano::test
