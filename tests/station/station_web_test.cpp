// The station's web server over real sockets: routes on loopback, downloads only of listed
// files, the token beyond loopback (HTTP, cookie, WebSocket upgrade), pushes and start errors.
#include "station/station_web.h"

#include "station/station_fixture.h"
#include "station/station_http_client.h"
#include "support/json_check.h"

#include <QNetworkInterface>
#include <QNetworkRequest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrano {
namespace {

using test::Get;
using test::HttpAnswer;
using test::Spin;
using test::WaitUntil;

// Default address for Start(). The loopback tests get answers here without any token.
const QHostAddress kLoopback(QHostAddress::LocalHost);

// An IPv4 address of this machine that is not a loopback one.
std::optional<QHostAddress> OwnAddress() {
    // Returns the first address in the order allAddresses() lists them. Loopback and link-local
    // addresses never qualify. With none, the token tests skip themselves.
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !a.isLinkLocal())
            return a;
    return std::nullopt;
}

// Each test owns a StationFixture F and starts its Web server through Start(). Address remembers
// where the server listens, so At() and WsUrl() reach the same place.
class StationWebTest : public testing::Test {
protected:
    // Address is set before the start, so At() and WsUrl() aim at it even when the start fails. A
    // failed start reports the server's error text and returns false so callers can ASSERT on it.
    // An empty tokenFile leaves the setting empty, which the start-error cases expect to be
    // refused beyond loopback.
    bool Start(const QHostAddress& address = kLoopback, const std::string& tokenFile = {}) {
        Address = address;
        StationWebSettings settings;
        settings.Address = address;
        settings.TokenFile = tokenFile;
        std::string error;
        const bool started = F.Web->Start(settings, error);
        EXPECT_TRUE(started) << error;
        return started;
    }
    // Every call opens a fresh connection through Get, so headers from one request never carry
    // over to the next. Port() is read at call time, so a restart is followed.
    HttpAnswer At(const QByteArray& target, const QByteArray& extra = {}) {
        return Get(Address, F.Web->Port(), target, extra);
    }
    // Address.toString() is used as it stands; the tests only pass IPv4 addresses, which need no
    // brackets in a URL.
    QString WsUrl() const {
        return QString("ws://%1:%2/ws").arg(Address.toString()).arg(F.Web->Port());
    }

    test::StationFixture F;
    QHostAddress Address;
};

TEST_F(StationWebTest, ServesPageStateAndMetricsOnLoopback) {
    ASSERT_TRUE(Start());
    EXPECT_NE(F.Web->Port(), 0);
    // Besides the page itself, its content-security-policy must start from default-src 'none', so
    // the page loads nothing that is not named explicitly.
    const HttpAnswer page = At("/");
    EXPECT_EQ(page.Status, 200);
    EXPECT_TRUE(page.Header("content-type").startsWith("text/html"));
    EXPECT_TRUE(page.Body.contains("id=\"station-name\""));
    EXPECT_TRUE(page.Header("content-security-policy").contains("default-src 'none'"));
    // The script and stylesheet are checked only for being served and longer than 500 bytes, which
    // rules out an empty body.
    for (const char* file : {"/station.js", "/station.css"}) {
        const HttpAnswer a = At(file);
        EXPECT_EQ(a.Status, 200) << file;
        EXPECT_GT(a.Body.size(), 500) << file;
    }
    const HttpAnswer state = At("/api/state");
    EXPECT_EQ(state.Status, 200);
    EXPECT_EQ(state.Header("content-type"), "application/json");
    EXPECT_TRUE(test::JsonCheck::IsValid(state.Body.toStdString()));
    // Byte-for-byte the same JSON as StationStateJson(F.State), the text the WebSocket test also
    // expects as its first message.
    EXPECT_EQ(state.Body.toStdString(), StationStateJson(F.State));
    const HttpAnswer metrics = At("/metrics");
    EXPECT_EQ(metrics.Status, 200);
    EXPECT_EQ(metrics.Header("content-type"), "text/plain; version=0.0.4; charset=utf-8");
    EXPECT_EQ(metrics.Body.toStdString(), StationMetricsText(F.State.Figures));
    EXPECT_EQ(At("/nothing-here").Status, 404);
    // A POST with a body to a route that exists gives 405, not 404.
    EXPECT_EQ(test::Request(Address, F.Web->Port(), "POST", "/api/state", {}, "x").Status, 405);
}

// Connections are capped, and closed ones make room again: a long-running station keeps serving.
TEST_F(StationWebTest, ClosedConnectionsMakeRoom) {
    // Each of the 300 requests uses its own connection that then closes. If closed connections
    // were not released, a cap below 300 would fail a later request, and the message names which
    // one.
    ASSERT_TRUE(Start());
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(At("/metrics").Status, 200) << "request " << i;
}

TEST_F(StationWebTest, LoopbackAnswersOnlyToLocalNames) {
    ASSERT_TRUE(Start());
    // A page elsewhere whose name was made to resolve to 127.0.0.1 sends its own name.
    EXPECT_EQ(At("/api/state", "Host: attacker.example:80\r\n").Status, 403);
    EXPECT_EQ(At("/api/state", "Host: localhost:8080\r\n").Status, 200);
    EXPECT_EQ(At("/api/state", "Host: 127.0.0.2\r\n").Status, 200);
}

TEST_F(StationWebTest, DownloadsOnlyListedFiles) {
    // 5000 copies of a 21-byte line give 105000 bytes, enough to span several reads.
    const QByteArray contents = QByteArray("$GPGGA,120000.00*00\r\n").repeated(5000);
    // The first name holds a space, so its URL carries %20. The second holds a literal percent
    // sign, requested below as %25.
    F.List("2026/12/17/roof-north 0000.nme", contents);
    F.List("2026/12/17/x%y.nme", "percent");
    ASSERT_TRUE(Start());
    const HttpAnswer file = At("/files/2026/12/17/roof-north%200000.nme");
    EXPECT_EQ(file.Status, 200);
    EXPECT_EQ(file.Body, contents);
    EXPECT_EQ(file.Header("content-type"), "application/octet-stream");
    // The download's file name drops the directories and turns the space into an underscore.
    EXPECT_TRUE(file.Header("content-disposition")
                    .startsWith("attachment; filename=\"roof-north_0000.nme\""));
    // %25 decodes to one '%', giving exactly "x%y.nme", so the target is decoded once, not twice.
    EXPECT_EQ(At("/files/2026/12/17/x%25y.nme").Body, "percent");

    // Plain and percent-encoded dot segments, an unlisted name, an empty name, a doubled slash and
    // encoded slashes must all end in 404, since none of them matches a listed name.
    for (const char* target : {"/files/../../etc/passwd", "/files/%2e%2e/%2e%2e/etc/passwd",
                               "/files/2026/12/17/other.nme", "/files/", "/files//etc/passwd",
                               "/files/2026%2F12%2F17%2Fother.nme"})
        EXPECT_EQ(At(target).Status, 404) << target;
    // The server asked the station's list, and only with names, never opened a path itself.
    EXPECT_NE(std::find(F.Asked.begin(), F.Asked.end(), "2026/12/17/roof-north 0000.nme"),
              F.Asked.end());
}

// The file written now grows while it is downloaded: the answer ends where its Content-Length
// said, so a kept-alive connection stays in step.
TEST_F(StationWebTest, DownloadOfAGrowingFileEndsAtItsLength) {
    // 24 << 20 = 25165824 bytes, the Content-Length checked below. This is large enough that the
    // server cannot send all of it before the append.
    const QByteArray start(24 << 20, 'a');
    F.List("now.nme", start);
    ASSERT_TRUE(Start());
    QTcpSocket socket;
    // A 64 KiB buffer makes the socket stop draining the kernel, so the server is still partway
    // through the file when it grows.
    socket.setReadBufferSize(64 * 1024); // the server has to wait for us
    socket.connectToHost(kLoopback, F.Web->Port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    socket.write("GET /files/now.nme HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray received;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Small reads until the head has arrived, leaving most of the body unsent.
            received += socket.read(1024);
            return received.contains("\r\n\r\n");
        },
        5000));
    {
        // Appends 1 MiB of 'b' to the listed file's real path while the download is in progress.
        QFile file(QString::fromStdString(F.Paths["now.nme"]));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(1 << 20, 'b'));
    }
    // The predicate always returns false, so this drains for the full 4 s and collects everything
    // the server sends.
    WaitUntil(
        [&] {
            received += socket.readAll();
            return false;
        },
        4000);
    // head points just past the blank line. The body must be exactly 24 MiB, with none of the
    // appended 'b' bytes.
    const qsizetype head = received.indexOf("\r\n\r\n") + 4;
    EXPECT_TRUE(received.left(head).contains("Content-Length: 25165824"));
    EXPECT_EQ(received.size() - head, start.size());
    EXPECT_FALSE(received.mid(head).contains('b'));
}

TEST_F(StationWebTest, ListedFileThatIsGoneIsNotFound) {
    // The name stays listed but its file is removed before the start. The server must answer 404,
    // not an error or an empty 200.
    F.List("gone.nme", "x");
    QFile::remove(QString::fromStdString(F.Paths["gone.nme"]));
    ASSERT_TRUE(Start());
    EXPECT_EQ(At("/files/gone.nme").Status, 404);
}

TEST_F(StationWebTest, BeyondLoopbackEveryRouteNeedsTheToken) {
    // The token is only demanded off loopback, so this needs a real interface address.
    const auto own = OwnAddress();
    if (!own) GTEST_SKIP() << "this machine has no non-loopback IPv4 address to serve on";
    F.List("a.nme", "abc");
    const QString tokenFile = F.Folder.filePath("station.token");
    ASSERT_TRUE(Start(*own, tokenFile.toStdString()));
    // NewToken() holds a value when this start created the token. It is 64 characters, and the
    // token file must carry mode 0600, read and write for the owner only.
    ASSERT_TRUE(F.Web->NewToken());
    const QByteArray token = QByteArray::fromStdString(*F.Web->NewToken());
    EXPECT_EQ(token.size(), 64);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(tokenFile).constData(), &info), 0);
    // & 0777 keeps only the permission bits, so the file-type bits do not affect the comparison.
    EXPECT_EQ(info.st_mode & 0777, 0600);

    const QByteArray bearer = "Authorization: Bearer " + token + "\r\n";
    // For every route, three wrong credentials must each give 401: no header at all, a bearer of
    // 64 'a's, and a cookie made of the token's first 63 characters plus '0'. The real bearer
    // gives 200.
    for (const char* target : {"/", "/station.js", "/api/state", "/metrics", "/files/a.nme"}) {
        EXPECT_EQ(At(target).Status, 401) << target;
        EXPECT_EQ(At(target, "Authorization: Bearer " + QByteArray(64, 'a') + "\r\n").Status, 401)
            << target;
        EXPECT_EQ(At(target, "Cookie: veltrano_station=" + token.left(63) + "0\r\n").Status, 401)
            << target;
        EXPECT_EQ(At(target, bearer).Status, 200) << target;
    }
    // The 401 answer for the page links to the login form.
    const HttpAnswer page = At("/");
    EXPECT_TRUE(page.Body.contains("href=\"/login\""));
    EXPECT_EQ(At("/files/a.nme", bearer).Body, "abc");

    // A second start reads the same token back and prints nothing new.
    F.Web->Stop();
    // After Stop, a new start with the same token file yields no new token, and the old bearer
    // still opens the routes.
    ASSERT_TRUE(Start(*own, tokenFile.toStdString()));
    EXPECT_FALSE(F.Web->NewToken());
    EXPECT_EQ(At("/api/state", bearer).Status, 200);
}

TEST_F(StationWebTest, LoginSetsACookieThatOpensThePage) {
    const auto own = OwnAddress();
    if (!own) GTEST_SKIP() << "this machine has no non-loopback IPv4 address to serve on";
    ASSERT_TRUE(Start(*own, F.Folder.filePath("token").toStdString()));
    const QByteArray token = QByteArray::fromStdString(*F.Web->NewToken());
    const HttpAnswer form = At("/login");
    EXPECT_EQ(form.Status, 200);
    EXPECT_TRUE(form.Body.contains("name=\"token\""));
    const QByteArray type = "Content-Type: application/x-www-form-urlencoded\r\n";
    // A wrong token gives 401 and sets no cookie.
    const HttpAnswer wrong = test::Request(Address, F.Web->Port(), "POST", "/login", type,
                                           "token=" + QByteArray(64, 'b'));
    EXPECT_EQ(wrong.Status, 401);
    EXPECT_TRUE(wrong.Header("set-cookie").isEmpty());
    const HttpAnswer right =
        test::Request(Address, F.Web->Port(), "POST", "/login", type, "token=" + token);
    // The right token gives a 303 to "/" with a cookie that scripts cannot read and that other
    // sites do not get sent.
    EXPECT_EQ(right.Status, 303);
    EXPECT_EQ(right.Header("location"), "/");
    const QByteArray cookie = right.Header("set-cookie");
    EXPECT_TRUE(cookie.contains("HttpOnly")) << cookie.constData();
    EXPECT_TRUE(cookie.contains("SameSite=Strict")) << cookie.constData();
    // Keeps only "name=value", the part before the first ';', without the cookie's attributes.
    const QByteArray pair = cookie.left(cookie.indexOf(';'));
    // Sent after an unrelated cookie, so the server must find its own pair among several.
    EXPECT_EQ(At("/api/state", "Cookie: theme=dark; " + pair + "\r\n").Status, 200);
    EXPECT_EQ(At("/", "Cookie: " + pair + "\r\n").Status, 200);
}

// Opens a WebSocket with `extra` headers; true once open, false when refused.
bool OpenSocket(QWebSocket& socket, const QString& url, const QByteArray& authorization = {}) {
    QNetworkRequest request{QUrl(url)};
    // The Authorization header is sent only when given, so callers can test both with and without
    // it.
    if (!authorization.isEmpty()) request.setRawHeader("Authorization", authorization);
    bool ended = false;
    // The connections end with this function: `ended` lives only here.
    QObject scope;
    // Either a disconnect or an error ends the wait early, so a refused socket returns false
    // promptly instead of after 5 s.
    QObject::connect(&socket, &QWebSocket::disconnected, &scope, [&] { ended = true; });
    QObject::connect(&socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &scope,
                     [&] { ended = true; });
    socket.open(request);
    // Whether the wait ended early or timed out, the result is the socket's state afterwards.
    WaitUntil([&] { return ended || socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    return socket.state() == QAbstractSocket::ConnectedState;
}

TEST_F(StationWebTest, BeyondLoopbackTheWebSocketNeedsTheToken) {
    const auto own = OwnAddress();
    if (!own) GTEST_SKIP() << "this machine has no non-loopback IPv4 address to serve on";
    ASSERT_TRUE(Start(*own, F.Folder.filePath("token").toStdString()));
    const QByteArray token = QByteArray::fromStdString(*F.Web->NewToken());

    QWebSocket refused;
    // Without the token the Qt client is refused. A hand-written upgrade gets a plain 401 instead
    // of 101, and no client is counted.
    EXPECT_FALSE(OpenSocket(refused, WsUrl()));
    const HttpAnswer raw = At("/ws", "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                     "Sec-WebSocket-Version: 13\r\n");
    EXPECT_EQ(raw.Status, 401);
    EXPECT_EQ(F.Web->Clients(), 0);

    QStringList messages; // before the socket, which may still report while it goes
    QWebSocket allowed;
    QObject::connect(&allowed, &QWebSocket::textMessageReceived,
                     [&](const QString& m) { messages << m; });
    // With the bearer header the upgrade succeeds, and the first message is the full current
    // state.
    ASSERT_TRUE(OpenSocket(allowed, WsUrl(), "Bearer " + token));
    EXPECT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }, 5000));
    EXPECT_EQ(messages.value(0).toStdString(), StationStateJson(F.State));
    EXPECT_EQ(F.Web->Clients(), 1);
}

// Upgrade header lines shared by the hand-written requests. Each caller supplies Host itself.
constexpr char kUpgrade[] = "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                            "Sec-WebSocket-Version: 13\r\n";

// Asks `socket` for the WebSocket with these header lines (Host among them) and checks that the
// server refused it: no state went out, at most a close frame (opcode 8) with code 1008, policy
// violation, after the handshake.
void ExpectUpgradeRefused(QTcpSocket& socket, const QByteArray& headers) {
    // Request line, then the caller's headers, then the upgrade lines and the blank line that ends
    // the head.
    socket.write("GET /ws HTTP/1.1\r\n" + headers + kUpgrade + "\r\n");
    QByteArray received;
    // Reads until the server closes the connection or 5 s pass. A final readAll keeps any bytes
    // that arrived with the close.
    WaitUntil(
        [&] {
            received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    received += socket.readAll();
    // "roof-north" is the fixture's station name, part of the state JSON, so its absence shows
    // that no state was sent.
    EXPECT_FALSE(received.contains("roof-north")) << received.constData();
    const qsizetype frames = received.indexOf("\r\n\r\n");
    // A refusal is either a non-101 status, accepted as it is, or a 101 followed by a close frame.
    // In that frame 0x88 is the final-frame bit 0x80 plus opcode 8, and bytes 2 and 3 hold the
    // code big-endian: 0x03, 0xF0 gives 1008.
    if (received.startsWith("HTTP/1.1 101") && frames >= 0) {
        const QByteArray frame = received.mid(frames + 4);
        ASSERT_GE(frame.size(), 4);
        EXPECT_EQ(static_cast<unsigned char>(frame[0]), 0x88);
        EXPECT_EQ((static_cast<unsigned char>(frame[2]) << 8) |
                      static_cast<unsigned char>(frame[3]),
                  1008);
    }
}

// A connection kept alive after a refused request may not upgrade without the token either.
TEST_F(StationWebTest, KeptAliveConnectionCannotUpgradeWithoutTheToken) {
    const auto own = OwnAddress();
    if (!own) GTEST_SKIP() << "this machine has no non-loopback IPv4 address to serve on";
    ASSERT_TRUE(Start(*own, F.Folder.filePath("token").toStdString()));
    QTcpSocket socket;
    socket.connectToHost(Address, F.Web->Port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    const QByteArray host = "Host: " + Address.toString().toLatin1() + "\r\n";
    socket.write("GET /station.css HTTP/1.1\r\n" + host + "\r\n");
    // The first request on the connection has no token and gets 401. The same connection then
    // tries to upgrade, still without it.
    EXPECT_EQ(test::ReadAnswer(socket).Status, 401);
    ExpectUpgradeRefused(socket, host);
    EXPECT_EQ(F.Web->Clients(), 0);
}

// A page elsewhere whose name was made to resolve to 127.0.0.1 (DNS rebinding) is its own origin;
// its Host header gives it away.
TEST_F(StationWebTest, LoopbackWebSocketAnswersOnlyToLocalNames) {
    ASSERT_TRUE(Start());
    QTcpSocket socket;
    socket.connectToHost(kLoopback, F.Web->Port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    const QByteArray site = "attacker.example:" + QByteArray::number(F.Web->Port());
    // Host and Origin both name another site on the server's own port, while the connection
    // arrives on loopback.
    ExpectUpgradeRefused(socket, "Host: " + site + "\r\nOrigin: http://" + site + "\r\n");
    EXPECT_EQ(F.Web->Clients(), 0);
}

TEST_F(StationWebTest, PushesChangesAtMostFiveTimesASecond) {
    ASSERT_TRUE(Start());
    QStringList messages;
    QWebSocket client;
    QObject::connect(&client, &QWebSocket::textMessageReceived,
                     [&](const QString& m) { messages << m; });
    ASSERT_TRUE(OpenSocket(client, WsUrl()));
    EXPECT_EQ(F.Web->Clients(), 1);
    // The state changes every 20 ms, far more often than the page may be told.
    QTimer change;
    // A change every 20 ms means 50 changes a second, far above the push limit.
    QObject::connect(&change, &QTimer::timeout, [&] { ++F.State.Figures.BytesReceived; });
    change.start(20);
    Spin(2000);
    change.stop();
    // In 2 s: the first state plus at most 5 a second makes 11, and 12 leaves one of slack. At
    // least 6 proves that pushes do happen.
    EXPECT_GE(messages.size(), 6);
    EXPECT_LE(messages.size(), 12); // the first state, then at most 5 a second over 2 s
    // 300 ms is longer than the 200 ms gap that 5 a second allows, so the last change must have
    // gone out by now.
    Spin(300);
    const qsizetype settled = messages.size();
    EXPECT_EQ(messages.last().toStdString(), StationStateJson(F.State));
    Spin(700);
    EXPECT_EQ(messages.size(), settled) << "an unchanged state is not sent again";

    // Once the client has gone, StateCalls must stay the same: with no one watching, the server
    // stops asking the fixture for the state.
    client.close();
    EXPECT_TRUE(WaitUntil([&] { return F.Web->Clients() == 0; }, 5000));
    const int calls = F.StateCalls;
    Spin(500);
    EXPECT_EQ(F.StateCalls, calls) << "nobody watches: the state is not asked for";
}

// A client that stops reading is dropped before its queue grows without bound.
TEST_F(StationWebTest, DropsAClientThatDoesNotRead) {
    // One 1 MiB log line makes every pushed state larger than 1 MiB.
    F.State.Log.assign(1, std::string(1 << 20, 'x')); // 1 MiB a state
    ASSERT_TRUE(Start());
    // A raw socket with a 4096-byte receive buffer, set before connect so it applies to this
    // connection. The test never reads from it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(F.Web->Port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    const std::string handshake = "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                  "Connection: Upgrade\r\nSec-WebSocket-Key: "
                                  "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    ASSERT_EQ(::write(fd, handshake.data(), handshake.size()),
              static_cast<ssize_t>(handshake.size()));
    // The handshake is sent but its answer is never read. The server still counts the connection
    // as a client.
    EXPECT_TRUE(WaitUntil([&] { return F.Web->Clients() == 1; }, 5000));
    QTimer change;
    QObject::connect(&change, &QTimer::timeout, [&] { ++F.State.Figures.BytesReceived; });
    // A change every 50 ms keeps new states coming for a reader that takes none, and the client
    // must be dropped within 30 s.
    change.start(50);
    EXPECT_TRUE(WaitUntil([&] { return F.Web->Clients() == 0; }, 30000));
    ::close(fd);
}

TEST_F(StationWebTest, RefusesWebSocketsFromOtherOriginsAndPaths) {
    ASSERT_TRUE(Start());
    // A page on another site may open a WebSocket to 127.0.0.1; its Origin gives it away.
    int foreignMessages = 0;
    // The constructor's argument is the Origin this socket sends.
    QWebSocket foreign("http://attacker.example");
    QObject::connect(&foreign, &QWebSocket::textMessageReceived, [&] { ++foreignMessages; });
    OpenSocket(foreign, WsUrl());
    WaitUntil([&] { return foreign.state() == QAbstractSocket::UnconnectedState; }, 2000);
    EXPECT_EQ(foreign.state(), QAbstractSocket::UnconnectedState);
    // The foreign socket is closed with the policy-violation code, and no message reaches it.
    EXPECT_EQ(foreign.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(foreignMessages, 0);
    QWebSocket elsewhere;
    // A path other than /ws must not yield a client, checked after 300 ms.
    OpenSocket(elsewhere, QString("ws://127.0.0.1:%1/other").arg(F.Web->Port()));
    Spin(300);
    EXPECT_EQ(F.Web->Clients(), 0);
    // An Origin that matches the server's own host and port is accepted.
    QWebSocket same(QString("http://127.0.0.1:%1").arg(F.Web->Port()));
    EXPECT_TRUE(OpenSocket(same, WsUrl()));
    EXPECT_TRUE(WaitUntil([&] { return F.Web->Clients() == 1; }, 5000));
}

TEST_F(StationWebTest, StartErrorsSayWhatToDo) {
    ASSERT_TRUE(Start());
    // A second fixture whose server must fail every start. Port() has to stay 0 after each
    // failure.
    test::StationFixture other;
    struct Case {
        const char* Legend;
        QHostAddress Address;
        quint16 Port;
        std::string TokenFile;
        const char* Expected;
    };
    const QString plain = F.Folder.filePath("plain-file");
    // A plain file used as a directory in "plain-file/token" makes that token file impossible to
    // create.
    QFile(plain).open(QIODevice::WriteOnly);
    const QString loose = F.Folder.filePath("loose.token");
    {
        QFile file(loose);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A well-formed 64-character token whose file is then made readable by group and others.
        // The start must refuse it with the chmod advice.
        file.write(QByteArray(64, 'c') + "\n");
    }
    ::chmod(QFile::encodeName(loose).constData(), 0644);
    // The cases are: the port F's server already holds, an address not on this machine, a null
    // address, and any-IPv4 with a loose, unwritable or missing token file.
    const Case cases[] = {
        {"port in use", kLoopback, F.Web->Port(), {}, "in use"},
        {"foreign address", QHostAddress("203.0.113.7"), 0, F.Folder.filePath("t1").toStdString(),
         "not an address of this machine"},
        {"no address", QHostAddress(), 0, {}, "no address"},
        {"token file readable by others", QHostAddress(QHostAddress::AnyIPv4), 0,
         loose.toStdString(), "chmod 600"},
        {"token file unwritable", QHostAddress(QHostAddress::AnyIPv4), 0,
         (plain + "/token").toStdString(), "cannot write the token file"},
        {"no token file", QHostAddress(QHostAddress::AnyIPv4), 0, {}, "token file is needed"},
    };
    // Each case starts from fresh settings, and the error text must contain the case's hint.
    for (const Case& c : cases) {
        StationWebSettings settings;
        settings.Address = c.Address;
        settings.Port = c.Port;
        settings.TokenFile = c.TokenFile;
        std::string error;
        EXPECT_FALSE(other.Web->Start(settings, error)) << c.Legend;
        EXPECT_NE(error.find(c.Expected), std::string::npos) << c.Legend << ": " << error;
        EXPECT_EQ(other.Web->Port(), 0) << c.Legend;
    }
}

} // namespace
} // namespace veltrano
