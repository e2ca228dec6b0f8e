// Tests of the interactive map window on a real display: the page's functions driven through
// the window's script lines and read back from the page, with no tile server reachable.
#include "gui/map/map_form.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>

#include "display_test_support.h"
#include "gui/app/veltrano.h"

namespace veltrano {
namespace {

using test::WaitFor;

// The colour (r,g,b,a) drawn at a map position in the canvas of one pane, as "r,g,b,a".
const char* kPixelAt = R"(function pixelAt(pane, lat, lng) {
    var canvas = map.getPane(pane).querySelector('canvas');
    if (!canvas) return 'no canvas';
    var p = map.latLngToContainerPoint([lat, lng]);
    var m = map.getContainer().getBoundingClientRect();
    var r = canvas.getBoundingClientRect();
    var x = Math.round((p.x + m.left - r.left) * canvas.width / r.width);
    var y = Math.round((p.y + m.top - r.top) * canvas.height / r.height);
    return Array.from(canvas.getContext('2d').getImageData(x, y, 1, 1).data).join(',');
})";

class MapFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::kWebEngineRuns) GTEST_SKIP() << "no web engine in a sanitized build";
        // Nothing listens there: the map has no tiles, as when offline.
        Settings settings;
        settings.MapTileUrl = "http://127.0.0.1:9/{z}/{x}/{y}.png";
        Form.ApplySettings(settings);
        Form.SetKeyFile("");
        Form.move(40, 30);
    }

    void ShowReady() {
        Form.show();
        ASSERT_TRUE(WaitFor([this] { return Form.MapScriptState >= 0; }))
            << "the map page did not become ready";
    }

    QVariant Js(const QString& script) {
        const std::optional<QVariant> result = test::RunScript(*Form.Browser()->page(), script);
        EXPECT_TRUE(result.has_value()) << script.toStdString();
        return result.value_or(QVariant());
    }

    int Int(const QString& expression) { return Js(expression).toInt(); }
    int PointsOnMap() {
        return Int("points.filter(function (p) { return map.hasLayer(p); }).length");
    }
    int TrackVertices() { return Int("poly.getLatLngs().length"); }
    // The map centres on whole pixels, so a centred position is within a pixel of the middle.
    double PixelsFromCentre(double lat, double lng) {
        return Js(QString("map.latLngToContainerPoint([%1, %2]).distanceTo("
                          "map.getSize().divideBy(2))")
                      .arg(lat)
                      .arg(lng))
            .toDouble();
    }
    std::string MarkerAt() {
        return Js("marker.getLatLng().lat.toFixed(7) + ' ' + marker.getLatLng().lng.toFixed(7)")
            .toString()
            .toStdString();
    }

    Veltrano Owner;
    TMapForm Form{Owner};
};

TEST_F(MapFormTest, StartsWithoutWebEngineAndFreshOnEveryShowing) {
    EXPECT_EQ(Form.Browser(), nullptr);
    ShowReady();
    EXPECT_EQ(Js("document.title").toString().toStdString(), "Veltrano Map");
    EXPECT_EQ(Int("map.getZoom()"), 1);
    Form.MapCenter(10, 20, 5);
    Form.MapPoint(10, 20, 0, "red");
    EXPECT_EQ(TrackVertices(), 1);

    Form.hide();
    Form.show();
    EXPECT_LT(Form.MapScriptState, 0);
    ASSERT_TRUE(WaitFor([this] { return Form.MapScriptState >= 0; }));
    EXPECT_EQ(Int("map.getZoom()"), 1);
    EXPECT_EQ(TrackVertices(), 0);
    EXPECT_EQ(MarkerAt(), "0.0000000 0.0000000");
}

TEST_F(MapFormTest, CallsBeforeThePageIsReadyAreDropped) {
    Form.MapPoint(55.75, 37.61, 10, "green"); // window never shown
    Form.show();
    ASSERT_LT(Form.MapScriptState, 0);
    Form.MapPoint(55.75, 37.61, 10, "green");
    Form.MapCenter(55.75, 37.61, 12);
    ASSERT_TRUE(WaitFor([this] { return Form.MapScriptState >= 0; }));
    EXPECT_EQ(TrackVertices(), 0);
    EXPECT_EQ(Int("points.length"), 0);
    EXPECT_EQ(Int("map.getZoom()"), 1);
    EXPECT_EQ(MarkerAt(), "0.0000000 0.0000000");
    EXPECT_EQ(Form.LastMapLatitude, 0.0);
}

TEST_F(MapFormTest, HiddenPointsWhileTheTrackGrows) {
    ShowReady();
    Form.PointsCheckBox->click();
    ASSERT_FALSE(Form.PointsCheckBox->isChecked());
    Form.MapPoint(55.7512345, 37.6123456, 123, "green");
    Form.MapPoint(55.7513, 37.6124, 124, "orange");
    Form.MapPoint(-33.8567840, -151.2152970, 5, "red");
    EXPECT_EQ(TrackVertices(), 3);
    EXPECT_EQ(Int("points.length"), 3);
    EXPECT_EQ(PointsOnMap(), 0);
    EXPECT_EQ(MarkerAt(), "-33.8567840 -151.2152970");

    Form.PointsCheckBox->click();
    EXPECT_EQ(PointsOnMap(), 3);
    Form.MapPoint(1, 2, 0, "blue");
    EXPECT_EQ(PointsOnMap(), 4);
    EXPECT_EQ(
        Js("points[3].options.fillColor + ' ' + points[3].options.color").toString().toStdString(),
        "blue blue");
}

TEST_F(MapFormTest, ClearPathKeepsTheMarker) {
    ShowReady();
    Form.MapPoint(48.1, 11.5, 90, "green");
    Form.MapPoint(48.2, 11.6, 91, "green");
    Form.ClearPath();
    EXPECT_EQ(TrackVertices(), 0);
    EXPECT_EQ(Int("points.length"), 0);
    EXPECT_EQ(Int("(function () { var n = 0; map.eachLayer(function (l) {"
                  " if (l instanceof L.CircleMarker && l !== marker) ++n; }); return n; })()"),
              0);
    EXPECT_EQ(MarkerAt(), "48.2000000 11.6000000");
    EXPECT_TRUE(Js("map.hasLayer(marker)").toBool());
}

TEST_F(MapFormTest, SetCurrentCentresOnTheLastPointKeepingTheZoom) {
    ShowReady();
    Form.MapCenter(10.5, -20.25, 7);
    EXPECT_EQ(Int("map.getZoom()"), 7);
    Form.MapPoint(10.75, -20.5, 0, "red");
    EXPECT_DOUBLE_EQ(Form.LastMapLatitude, 10.75);
    EXPECT_DOUBLE_EQ(Form.LastMapLongitude, -20.5);
    EXPECT_GT(PixelsFromCentre(10.75, -20.5), 20);
    Form.SetCurrentButton->click();
    EXPECT_EQ(Int("map.getZoom()"), 7);
    EXPECT_LT(PixelsFromCentre(10.75, -20.5), 1.0);
    Form.MapCenter(-1.5, 2.5, -1);
    EXPECT_EQ(Int("map.getZoom()"), 7);
    EXPECT_LT(PixelsFromCentre(-1.5, 2.5), 1.0);
}

// No tile server answers, yet the track, the points and the marker above them are drawn.
TEST_F(MapFormTest, TrackDrawsWithoutTiles) {
    ShowReady();
    Form.MapCenter(0, 0, 6);
    Form.MapPoint(-0.5, -1.0, 0, "green");
    Form.MapPoint(0.5, 1.0, 0, "orange");
    Js(kPixelAt);
    const auto pixel = [this](const char* pane, double lat, double lng) {
        return Js(QString("pixelAt('%1', %2, %3)").arg(pane).arg(lat).arg(lng))
            .toString()
            .toStdString();
    };
    // Each canvas redraws on a later animation frame of its own.
    const auto expectPixel = [&](const char* pane, double lat, double lng, const char* rgba) {
        EXPECT_TRUE(WaitFor([&] { return pixel(pane, lat, lng) == rgba; }))
            << pane << " " << lat << " " << lng << ": " << pixel(pane, lat, lng);
    };
    expectPixel("overlayPane", -0.5, -1.0, "0,128,0,255"); // the green point
    expectPixel("overlayPane", 0.0, 0.0, "0,0,139,255");   // darkblue track between them
    expectPixel("overlayPane", 0.5, 1.0, "255,165,0,255"); // the orange point ...
    expectPixel("current", 0.5, 1.0, "255,0,0,255");       // ... under the red marker
    expectPixel("current", -0.5, -1.0, "0,0,0,0");         // the marker left the first one
    EXPECT_GT(Int("getComputedStyle(map.getPane('current')).zIndex"),
              Int("getComputedStyle(map.getPane('overlayPane')).zIndex"));
    EXPECT_EQ(Int("document.querySelectorAll('img.leaflet-tile-loaded').length"), 0);
}

TEST_F(MapFormTest, FullScreenAndBackRestoresTheBounds) {
    Form.move(123, 45);
    Form.show();
    ASSERT_TRUE(WaitFor([this] { return Form.pos() == QPoint(123, 45); }));
    const QRect before(Form.pos(), Form.size());
    Form.FullScreenCheckBox->click();
    const QRect screen = Form.screen()->geometry();
    EXPECT_TRUE(WaitFor([&] { return QRect(Form.pos(), Form.size()) == screen; }));
    EXPECT_EQ(Form.BrowserPanel->width(), screen.width());
    EXPECT_EQ(Form.Browser()->width(), screen.width() - 4);
    Form.FullScreenCheckBox->click();
    EXPECT_TRUE(WaitFor([&] { return QRect(Form.pos(), Form.size()) == before; }));
    EXPECT_EQ(Form.size(), QSize(693, 523));
    EXPECT_EQ(Form.Browser()->geometry(), QRect(2, 2, 689, 475));

    // Hidden while full screen: the next showing comes back to the old bounds.
    Form.FullScreenCheckBox->click();
    Form.hide();
    Form.show();
    EXPECT_FALSE(Form.FullScreenCheckBox->isChecked());
    EXPECT_TRUE(WaitFor([&] { return QRect(Form.pos(), Form.size()) == before; }));
}

// Attributions are shown as text; only an http(s) address becomes a link.
TEST_F(MapFormTest, AttributionIsTextWithASafeLink) {
    ShowReady();
    const auto html = [this](const char* call) { return Js(call).toString().toStdString(); };
    EXPECT_EQ(html("attributionHtml('\u00A9 OpenStreetMap contributors',"
                   " 'https://www.openstreetmap.org/copyright')"),
              "<a href=\"https://www.openstreetmap.org/copyright\">\u00A9 OpenStreetMap "
              "contributors</a>");
    EXPECT_EQ(html("attributionHtml('<img src=x onerror=alert(1)>', 'javascript:alert(1)')"),
              "&lt;img src=x onerror=alert(1)&gt;");
    EXPECT_EQ(html("attributionHtml('a', 'https://x.example/\"><b>')"),
              "<a href=\"https://x.example/&quot;&gt;&lt;b&gt;\">a</a>");
}

// A local tile server stands in for a keyed tile service: the page asks it for tiles with the
// key filled in, from the environment only when the page loads.
TEST_F(MapFormTest, TilesComeFromTheTemplateWithTheKey) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QStringList requests;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &requests] {
                const QByteArray head = socket->readAll();
                requests << QString::fromLatin1(head.left(head.indexOf('\r')));
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                              "Connection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        }
    });
    Settings settings;
    settings.MapTileUrl = QString("http://127.0.0.1:%1/t/{z}/{x}/{y}.png?key={key}")
                              .arg(server.serverPort())
                              .toStdString();
    settings.MapTileAttribution = "Tiles <b>by</b> Test";
    Form.ApplySettings(settings);

    qputenv("VELTRANO_MAP_API_KEY", "k 1&2");
    ShowReady();
    qunsetenv("VELTRANO_MAP_API_KEY");
    ASSERT_TRUE(WaitFor([&] { return !requests.isEmpty(); })) << "no tile was asked for";
    EXPECT_TRUE(requests.front().startsWith("GET /t/1/")) << requests.front().toStdString();
    EXPECT_TRUE(requests.front().contains(".png?key=k%201%262 HTTP/1.1"))
        << requests.front().toStdString();
    EXPECT_TRUE(Js("document.querySelector('.leaflet-control-attribution').textContent")
                    .toString()
                    .contains("Tiles <b>by</b> Test"));

    // Without a key the template gives no tiles at all.
    requests.clear();
    Form.hide();
    Form.show();
    ASSERT_TRUE(WaitFor([this] { return Form.MapScriptState >= 0; }));
    EXPECT_EQ(Int("document.querySelectorAll('.leaflet-tile').length"), 0);
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(MapFormTest, MapComesBackAfterItsPageProcessDies) {
    ShowReady();
    Form.MapPoint(55.75, 37.61, 10, "green");
    ASSERT_EQ(TrackVertices(), 1);
    // The page process is killed from within, as the system would on running out of memory.
    Form.Browser()->page()->load(QUrl("chrome://crash"));
    ASSERT_TRUE(WaitFor([this] { return Form.MapScriptState < 0; }));
    ASSERT_TRUE(WaitFor([this] { return Form.MapScriptState >= 0; }));
    EXPECT_EQ(Js("document.title").toString().toStdString(), "Veltrano Map");
    Form.MapPoint(55.76, 37.62, 10, "red");
    EXPECT_EQ(TrackVertices(), 1);
}

} // namespace
} // namespace veltrano
