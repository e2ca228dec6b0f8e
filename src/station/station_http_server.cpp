// Routes of the station page. Nothing here builds a path from a request: pages come from the
// program's resources, downloads only from the paths the station's own list gives.
#include "station/station_http_server.h"

#include "station/station_file_stream.h"
#include "station/station_token.h"
#include "station/station_web.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QUrlQuery>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace veltrano {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Header = std::pair<QByteArray, QByteArray>;

// The page may load only its own files and talk only to its own server.
constexpr char kPagePolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

// The %1 is filled by QString::arg: empty for a plain GET, an error paragraph after a wrong token.
constexpr char kLoginPage[] = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Station login</title><link rel="stylesheet" href="/station.css"></head>
<body class="login"><main><h1>Station login</h1>%1
<form method="post" action="/login">
<label>Token <input type="password" name="token" autocomplete="current-password" autofocus></label>
<button type="submit">Log in</button></form>
<p class="hint">The token was printed when the station first started; it is kept in the
station's token file.</p></main></body></html>
)";

constexpr char kUnauthorisedPage[] = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Station: log in</title></head>
<body><p>This station's page needs its token. <a href="/login">Log in</a>.</p></body></html>
)";

// Every answer built here carries its exact Content-Length and the nosniff, no-referrer and
// no-store headers; `extra` headers follow them.
void Reply(QHttpServerResponder& responder, Status status, const QByteArray& type,
           const QByteArray& body, std::initializer_list<Header> extra = {}) {
    responder.writeStatusLine(status);
    responder.writeHeader("Content-Type", type);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Referrer-Policy", "no-referrer");
    responder.writeHeader("Cache-Control", "no-store");
    for (const auto& [name, value] : extra)
        responder.writeHeader(name, value);
    responder.writeBody(body);
}

void Text(QHttpServerResponder& responder, Status status, const QByteArray& body,
          std::initializer_list<Header> extra = {}) {
    Reply(responder, status, "text/plain; charset=utf-8", body, extra);
}

void Html(QHttpServerResponder& responder, Status status, const QByteArray& body,
          std::initializer_list<Header> extra = {}) {
    Reply(responder, status, "text/html; charset=utf-8", body, extra);
}

// Reads from the program's Qt resources under ":/station/"; a missing resource gives an empty
// body, which the routes still send with 200.
QByteArray Resource(const QString& name) {
    QFile file(":/station/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The download's file name for the browser: its last segment, in safe characters.
QByteArray Disposition(const QString& name) {
    // Only the text after the last '/' is used. For "day/a b.obs", filename is "a_b.obs" and
    // filename* is "a%20b.obs"; each byte of a non-ASCII character becomes '_' in the plain form
    // but stays percent-encoded in filename*.
    const QString base = name.section('/', -1);
    QByteArray plain = base.toUtf8();
    for (char& c : plain)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            c = '_';
    return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" +
           base.toUtf8().toPercentEncoding();
}

} // namespace

StationHttpServer::StationHttpServer(StationWeb* web) : QAbstractHttpServer(web), Web(web) {}

bool StationHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    const QString path = request.url().path(QUrl::FullyDecoded);
    // When no token is needed, a request whose Host header NamesThisMachine does not accept gets
    // 403 before anything else, /login included.
    if (!Web->NeedToken && !NamesThisMachine(request.value("host"))) {
        Text(responder, Status::Forbidden,
             "this station answers only to 127.0.0.1 and localhost\n");
        return true;
    }
    // This comes before the login and token checks because StationGate has already turned away any
    // upgrade its caller does not allow.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        // Qt's server hands an upgrade to its WebSocket side after this returns; the answer
        // (101 or a refusal) is written there, so nothing may be written here.
        return true;
    }
    // /login is routed before the GET-only check, since it takes POST, and before the token check,
    // since it is how a browser gets the token.
    if (path == "/login") {
        Login(request, responder);
        return true;
    }
    if (request.method() != QHttpServerRequest::Method::Get) {
        Text(responder, Status::MethodNotAllowed, "only GET is served here\n", {{"Allow", "GET"}});
        return true;
    }
    if (!Web->Allowed(request.headers())) {
        const Header challenge{"WWW-Authenticate", "Bearer realm=\"veltrano station\""};
        // The page's own address gets a small HTML page with a login link; any other path gets
        // plain text. Both carry the Bearer challenge.
        if (path == "/" || path == "/index.html")
            Html(responder, Status::Unauthorized, kUnauthorisedPage, {challenge});
        else
            Text(responder, Status::Unauthorized,
                 "this station needs its token: log in at /login or send "
                 "\"Authorization: Bearer TOKEN\"\n",
                 {challenge});
        return true;
    }
    if (path == "/" || path == "/index.html") {
        // The content policy and the frame ban go only on the HTML page, which is the only answer
        // here that a browser renders as a document.
        Html(responder, Status::Ok, Resource("index.html"),
             {{"Content-Security-Policy", kPagePolicy}, {"X-Frame-Options", "DENY"}});
    } else if (path == "/station.js") {
        Reply(responder, Status::Ok, "text/javascript; charset=utf-8", Resource("station.js"));
    } else if (path == "/station.css") {
        Reply(responder, Status::Ok, "text/css; charset=utf-8", Resource("station.css"));
    } else if (path == "/api/state") {
        Reply(responder, Status::Ok, "application/json",
              QByteArray::fromStdString(StationStateJson(Web->State())));
    } else if (path == "/metrics") {
        Reply(responder, Status::Ok, "text/plain; version=0.0.4; charset=utf-8",
              QByteArray::fromStdString(Web->Metrics()));
    } else if (path.startsWith("/files/")) {
        // mid(7) drops "/files/", so "/files/a/b.obs" asks for "a/b.obs"; the path was fully
        // decoded above, so any percent escapes are already resolved.
        File(path.mid(7), responder);
    } else {
        Text(responder, Status::NotFound, "no such page\n");
    }
    return true;
}

void StationHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    Text(responder, Status::NotFound, "no such page\n");
}

void StationHttpServer::Login(const QHttpServerRequest& request, QHttpServerResponder& responder) {
    const QString form = QString::fromUtf8(kLoginPage);
    // GET shows the empty form; POST checks a token; any other method gets 405 with both allowed
    // methods named.
    if (request.method() == QHttpServerRequest::Method::Get) {
        Html(responder, Status::Ok, form.arg(QString()).toUtf8());
        return;
    }
    if (request.method() != QHttpServerRequest::Method::Post) {
        Text(responder, Status::MethodNotAllowed, "log in with the form at /login\n",
             {{"Allow", "GET, POST"}});
        return;
    }
    // With no token to check, a POST just sends the browser back to the page with 303.
    if (!Web->NeedToken) {
        Reply(responder, Status::SeeOther, "text/plain; charset=utf-8", "no token needed here\n",
              {{"Location", "/"}});
        return;
    }
    // The body is read as a URL-encoded form; surrounding spaces in the typed token are trimmed
    // before SameToken compares it with the station's.
    const QUrlQuery fields(QString::fromUtf8(request.body()));
    const std::string given =
        fields.queryItemValue("token", QUrl::FullyDecoded).trimmed().toStdString();
    if (!SameToken(given, Web->Token)) {
        Html(responder, Status::Unauthorized,
             form.arg("<p class=\"error\">That is not the station's token.</p>").toUtf8());
        return;
    }
    // The page's scripts never see the cookie, and other sites' pages never send it.
    const QByteArray cookie = QByteArray(kStationCookie) + "=" +
                              QByteArray::fromStdString(Web->Token) +
                              "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Strict";
    // 303 makes the browser load / with GET; Max-Age 31536000 seconds is 365 days.
    Reply(responder, Status::SeeOther, "text/plain; charset=utf-8", "logged in\n",
          {{"Location", "/"}, {"Set-Cookie", cookie}});
}

// An empty name never reaches Download; a name Download does not map, a path that is not a regular
// file, or a file that cannot be opened all give the same 404.
void StationHttpServer::File(const QString& name, QHttpServerResponder& responder) {
    const std::optional<std::string> path =
        name.isEmpty() ? std::nullopt : Web->Download(name.toStdString());
    StationFileStream* stream =
        path && QFileInfo(QString::fromStdString(*path)).isFile()
            ? StationFileStream::Open(QString::fromStdString(*path), responder.socket())
            : nullptr;
    if (stream == nullptr) {
        Text(responder, Status::NotFound, "no such file at this station\n");
        return;
    }
    responder.writeStatusLine(Status::Ok);
    responder.writeHeader("Content-Type", "application/octet-stream");
    // The length is the file's size when the stream opened it, and the stream sends exactly that
    // many bytes, even if the file grows in the meantime.
    responder.writeHeader("Content-Length", QByteArray::number(stream->Size()));
    responder.writeHeader("Content-Disposition", Disposition(name));
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeBody(QByteArray()); // the end of the head; the stream sends the body
    // The stream owns itself and deletes itself when it is done or when the socket goes, so
    // nothing here keeps or frees it.
    stream->Begin();
}

} // namespace veltrano
