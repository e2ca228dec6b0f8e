// The plot's map background against a small HTTP server on 127.0.0.1: the request's form, which
// answers give a map, the time-out, and where the key comes from.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/geo/units.h"
#include "gui/plot/static_map.h"
#include "gui/plot/visual_logo.h"
#include "gui_test_support.h"

namespace veltrano {
namespace {

// A flat colour comes through lossy JPEG nearly unchanged, so the centre pixel can be checked
// within a small tolerance.
QByteArray Jpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 160, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QByteArray Response(const QByteArray& statusLine, const QByteArray& body,
                    const QByteArray& extraHeaders = {}) {
    // Content-Length always states the full body, so chopping the answer later leaves a response
    // shorter than it claims; each extra header must carry its own CRLF.
    return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
}

// Answers every request with `Answer` (nothing at all when empty) and keeps what it received.
class FakeMapServer {
public:
    explicit FakeMapServer(QByteArray answer) : Answer(std::move(answer)) {
        // No port is given, so the system picks a free one; Host reads it back.
        Server.listen(QHostAddress::LocalHost);
        QObject::connect(&Server, &QTcpServer::newConnection, &Server, [this] {
            while (QTcpSocket* socket = Server.nextPendingConnection()) {
                ++Connections;
                Requests.emplace_back();
                // Each socket appends to its own entry by index rather than by reference, since
                // later emplace_back calls may move the vector's storage.
                const size_t index = Requests.size() - 1;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, index] {
                    Requests[index] += socket->readAll();
                    // The answer goes out only once the blank line ending the headers has arrived;
                    // an empty Answer leaves the socket open and silent, so the client has to time
                    // out or be cancelled.
                    if (!Requests[index].contains("\r\n\r\n") || Answer.isEmpty()) return;
                    socket->write(Answer);
                    // Closing after the write marks the end of the response, as the Connection:
                    // close header announces.
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QString Host() const { return QString("http://127.0.0.1:%1").arg(Server.serverPort()); }

    // A header's value in the first request, or "" when it was not sent.
    QByteArray Header(const QByteArray& name) const {
        // Lines are split on LF and trimmed, which drops the CR; the name is matched without
        // regard to case and the value is everything after the first colon.
        for (const QByteArray& line : Requests.front().split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }

    QByteArray RequestLine() const {
        return Requests.front().left(Requests.front().indexOf("\r\n"));
    }

    QTcpServer Server;
    QByteArray Answer;
    int Connections = 0;
    std::vector<QByteArray> Requests;
};

// Keeps the tests free of the user's own key: every test starts with no key in the
// environment and a key file in a temporary folder.
class StaticMapTest : public testing::Test {
protected:
    void SetUp() override {
        // The optional tells an unset variable from one set to an empty value, so TearDown
        // restores exactly what was there.
        if (qEnvironmentVariableIsSet(kMapApiKeyVariable)) SavedKey = qgetenv(kMapApiKeyVariable);
        qunsetenv(kMapApiKeyVariable);
        ASSERT_TRUE(Folder.isValid());
        KeyFile = Folder.filePath("map_api_key");
        // The file is only named here; until WriteKeyFile creates it, no key comes from a file.
        Map.SetKeyFile(KeyFile);
        QObject::connect(&Map, &StaticMap::MapReady,
                         [this](const QImage& map) { Maps.push_back(map); });
        QObject::connect(&Map, &StaticMap::MapFailed, &Map, [this] { ++Failures; });
    }

    void TearDown() override {
        if (SavedKey)
            qputenv(kMapApiKeyVariable, *SavedKey);
        else
            qunsetenv(kMapApiKeyVariable);
    }

    // Permissions are set after the file is closed, so the mode checked is the one given, not the
    // one the file was created with.
    void WriteKeyFile(const QByteArray& text, QFile::Permissions permissions) {
        QFile file(KeyFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        ASSERT_TRUE(QFile::setPermissions(KeyFile, permissions));
    }

    // Either outcome counts, so RunUntil can wait for a map and for a failure alike.
    bool Settled() const { return !Maps.empty() || Failures > 0; }

    std::optional<QByteArray> SavedKey;
    QTemporaryDir Folder;
    QString KeyFile;
    StaticMap Map;
    std::vector<QImage> Maps;
    int Failures = 0;
};

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

TEST_F(StaticMapTest, FetchesTheMapWithTheFixedRequestForm) {
    FakeMapServer server(Response("200 OK", Jpeg(307, 307), "Content-Type: image/jpeg\r\n"));
    // A space and an ampersand in the key must reach the server percent-encoded as %20 and %26, so
    // the key stays a single query value.
    qputenv(kMapApiKeyVariable, "test key&1");
    Map.SetHost(server.Host().toStdString());

    // Coordinates go in as radians and come back in the request as degrees with six decimals,
    // 55.750000 and 37.610000.
    ASSERT_TRUE(Map.DownloadStaticMap(55.75 * kDegToRad, 37.61 * kDegToRad, 15));
    ASSERT_TRUE(test::RunUntil([&] { return Settled(); }));

    ASSERT_EQ(Maps.size(), 1u);
    EXPECT_EQ(Failures, 0);
    EXPECT_EQ(Maps[0].size(), QSize(307, 307));
    const QColor centre = Maps[0].pixelColor(153, 153);
    EXPECT_NEAR(centre.green(), 160, 8);
    EXPECT_NEAR(centre.red(), 40, 8);
    EXPECT_EQ(server.RequestLine(),
              "GET /maps/api/staticmap?center=55.750000,37.610000&zoom=15&size=307x307"
              "&format=jpg&maptype=roadmap&key=test%20key%261 HTTP/1.1");
    EXPECT_EQ(server.Header("User-Agent"),
              "Mozilla/5.0 (Windows NT 6.3; Trident/7.0; rv 11.0) like Gecko");
    EXPECT_EQ(server.Header("Accept"),
              "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
}

struct FailCase {
    const char* Legend;
    QByteArray Answer;
    bool MapExpected;
};

// The answers that must leave the logo, and the two statuses that give a map.
TEST_F(StaticMapTest, AnswersThatGiveNoMap) {
    const QByteArray jpeg = Jpeg(307, 307);
    // Among these, only the 302 case gives a map; in the cut case Content-Length promises the
    // whole JPEG but half of it arrives, and with the empty answer the server stays silent until
    // the map gives up.
    const FailCase kCases[] = {
        {"302 with a JPEG body is taken", Response("302 Found", jpeg), true},
        {"garbage with 200", Response("200 OK", "<html>quota exceeded</html>"), false},
        {"JPEG of another size", Response("200 OK", Jpeg(640, 640)), false},
        {"JPEG with 404", Response("404 Not Found", jpeg), false},
        {"JPEG with 206", Response("206 Partial Content", jpeg), false},
        {"JPEG with 301", Response("301 Moved Permanently", jpeg), false},
        {"JPEG cut short of its length", Response("200 OK", jpeg).chopped(jpeg.size() / 2), false},
        {"no answer at all", QByteArray(), false},
    };
    qputenv(kMapApiKeyVariable, "K");
    for (const FailCase& c : kCases) {
        SCOPED_TRACE(c.Legend);
        Maps.clear();
        Failures = 0;
        // A fresh server for each case, so exactly one connection shows that no answer led to a
        // second attempt.
        FakeMapServer server(c.Answer);
        Map.SetHost(server.Host().toStdString());
        ASSERT_TRUE(Map.DownloadStaticMap(-33.86 * kDegToRad, -151.21 * kDegToRad, 12));
        ASSERT_TRUE(test::RunUntil([&] { return Settled(); }));
        EXPECT_EQ(Maps.size(), c.MapExpected ? 1u : 0u);
        EXPECT_EQ(Failures, c.MapExpected ? 0 : 1);
        EXPECT_EQ(server.Connections, 1);
    }
}

// A redirect is not followed: the server that would serve the map is never asked.
TEST_F(StaticMapTest, RedirectIsNotFollowed) {
    // The target would answer with a valid map, and the Location header points at it.
    FakeMapServer target(Response("200 OK", Jpeg(307, 307)));
    FakeMapServer server(
        Response("301 Moved Permanently", "",
                 "Location: " + target.Host().toUtf8() + "/maps/api/staticmap?center=0,0\r\n"));
    qputenv(kMapApiKeyVariable, "K");
    Map.SetHost(server.Host().toStdString());
    ASSERT_TRUE(Map.DownloadStaticMap(0, 0, 3));
    ASSERT_TRUE(test::RunUntil([&] { return Settled(); }));
    EXPECT_EQ(Failures, 1);
    EXPECT_TRUE(Maps.empty());
    test::RunUntil([] { return false; }, 200);
    EXPECT_EQ(server.Requests.size(), 1u);
    EXPECT_EQ(target.Connections, 0);
}

// Only the latest request reports: a rebuild during a slow download must not get the old map.
TEST_F(StaticMapTest, NewRequestDropsTheUnfinishedOne) {
    FakeMapServer silent{QByteArray()};
    FakeMapServer serving(Response("200 OK", Jpeg(307, 307)));
    qputenv(kMapApiKeyVariable, "K");
    Map.SetHost(silent.Host().toStdString());
    ASSERT_TRUE(Map.DownloadStaticMap(0, 0, 3));
    // Waiting for the connection makes sure the second request replaces one already in flight, not
    // one still unsent.
    ASSERT_TRUE(test::RunUntil([&] { return silent.Connections == 1; }));
    Map.SetHost(serving.Host().toStdString());
    ASSERT_TRUE(Map.DownloadStaticMap(0, 0, 4));
    ASSERT_TRUE(test::RunUntil([&] { return Settled(); }));
    // One map only, from the second server; the silent first request reports neither a map nor a
    // failure.
    EXPECT_EQ(Maps.size(), 1u);

    Map.SetHost(silent.Host().toStdString());
    ASSERT_TRUE(Map.DownloadStaticMap(0, 0, 5));
    // Cancel makes the map idle at once, before the silent server could be timed out.
    Map.Cancel();
    EXPECT_FALSE(Map.Busy());
    // Longer than the whole-download limit: a cancelled request never reports.
    test::RunUntil([] { return false; }, StaticMap::kOverallTimeoutMs + 500);
    EXPECT_EQ(Maps.size(), 1u);
    EXPECT_EQ(Failures, 0);
}

TEST_F(StaticMapTest, NoKeyMeansNoRequest) {
    FakeMapServer server(Response("200 OK", Jpeg(307, 307)));
    Map.SetHost(server.Host().toStdString());
    // Neither the environment nor the still missing key file holds a key.
    EXPECT_FALSE(Map.DownloadStaticMap(0, 0, 3));
    // A key file of only blanks counts as no key.
    WriteKeyFile("   \n", kOwnerOnly);
    EXPECT_FALSE(Map.DownloadStaticMap(0, 0, 3));
    test::RunUntil([] { return false; }, 300);
    EXPECT_EQ(server.Connections, 0);
    EXPECT_FALSE(Settled());
}

// A host setting that could send the key elsewhere makes no request either.
TEST_F(StaticMapTest, UnusableHostMeansNoRequest) {
    qputenv(kMapApiKeyVariable, "K");
    // The host carries a path and query after the address, and the call refuses it before any
    // request starts.
    Map.SetHost("127.0.0.1/steal?x=");
    EXPECT_FALSE(Map.DownloadStaticMap(0, 0, 3));
    EXPECT_FALSE(Map.Busy());
}

TEST_F(StaticMapTest, KeyFileMustBeOwnerOnly) {
    // Every bit beyond owner read and write, owner execute included, makes the file ignored; owner
    // read alone is enough.
    const struct {
        const char* Legend;
        QFile::Permissions Permissions;
        std::optional<std::string> Expected;
    } kCases[] = {
        {"0644 is ignored", kOwnerOnly | QFile::ReadGroup | QFile::ReadOther, std::nullopt},
        {"0640 is ignored", kOwnerOnly | QFile::ReadGroup, std::nullopt},
        {"0620 is ignored", kOwnerOnly | QFile::WriteGroup, std::nullopt},
        {"0700 is ignored", kOwnerOnly | QFile::ExeOwner, std::nullopt},
        {"0600 is read", kOwnerOnly, "file-key"},
        {"0400 is read", QFile::ReadOwner, "file-key"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        // Restored first so the owner can rewrite the file whatever mode the previous case left.
        QFile::setPermissions(KeyFile, kOwnerOnly);
        // Only the first line is used, trimmed of blanks and CR, so the key read is file-key.
        WriteKeyFile("  file-key \r\nsecond line\n", c.Permissions);
        testing::internal::CaptureStderr();
        const std::optional<std::string> key = ReadMapApiKey(KeyFile);
        const std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_EQ(key, c.Expected);
        if (c.Expected) {
            EXPECT_EQ(warning, "");
        } else {
            // The warning names the file, never repeats its content, and takes a single line.
            EXPECT_NE(warning.find(KeyFile.toStdString()), std::string::npos) << warning;
            EXPECT_EQ(warning.find("file-key"), std::string::npos) << warning;
            EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
        }
    }
}

TEST_F(StaticMapTest, EnvironmentComesBeforeTheKeyFile) {
    WriteKeyFile("file-key\n", kOwnerOnly);
    EXPECT_EQ(ReadMapApiKey(KeyFile), "file-key");
    qputenv(kMapApiKeyVariable, " env-key ");
    // The environment value wins and is trimmed; an empty one falls back to the file.
    EXPECT_EQ(ReadMapApiKey(KeyFile), "env-key");
    qputenv(kMapApiKeyVariable, "");
    EXPECT_EQ(ReadMapApiKey(KeyFile), "file-key");
}

// The badly protected file is reported once per map, not at every rebuild of the plot.
TEST_F(StaticMapTest, WarnsOncePerMap) {
    // The file is readable by others, so it is refused; with no environment key both calls return
    // false, yet only one warning line appears.
    WriteKeyFile("file-key\n", kOwnerOnly | QFile::ReadOther);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Map.DownloadStaticMap(0, 0, 3));
    EXPECT_FALSE(Map.DownloadStaticMap(0, 0, 3));
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
}

TEST(VisualLogoTest, PlotSizedDarkPicture) {
    const QImage logo = VisualLogo();
    // The logo has the same size as a fetched map, and its corner is dark.
    ASSERT_EQ(logo.size(), QSize(307, 307));
    EXPECT_EQ(logo.format(), QImage::Format_RGB32);
    EXPECT_LT(qGray(logo.pixel(0, 0)), 40);
    // The name is written: its band holds light pixels the empty field does not.
    int light = 0;
    // Rows 226 to 257 hold the written name; more than 100 pixels brighter than grey 120 show that
    // text was drawn there.
    for (int y = 226; y < 258; ++y)
        for (int x = 0; x < 307; ++x)
            if (qGray(logo.pixel(x, y)) > 120) ++light;
    EXPECT_GT(light, 100);
}

} // namespace
} // namespace veltrano
