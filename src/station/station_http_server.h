// The HTTP routes of the station page: the page and its files, /api/state, /metrics, downloads
// and /login, each behind the token check when the page is served beyond this machine.
#pragma once

#include <QAbstractHttpServer>

namespace veltrano {

class StationWeb;

class StationHttpServer : public QAbstractHttpServer {
public:
    explicit StationHttpServer(StationWeb* web);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void Login(const QHttpServerRequest& request, QHttpServerResponder& responder);
    void File(const QString& name, QHttpServerResponder& responder);

    StationWeb* Web;
};

} // namespace veltrano
