// Tests of the interactive map window on a real display: the page's functions driven through
// the window's script lines and batches and read back from the page, with no tile server
// reachable.
#include "gui/map/map_form.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/geo/units.h"
#include "display_test_support.h"
#include "gui/app/veltrano.h"
#include "gui/map/tile_store.h"
#include "support/pipeline_test_access.h"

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
        UseSettings(settings);
        Form.SetKeyFile("");
        Form.move(40, 30);
    }

    // As the main window hands them on: the tile store first, then the window.
    void UseSettings(const Settings& settings) {
        Owner.Tiles->Configure(settings.MapTileUrl, settings.MapTileAttribution,
                               settings.MapCacheMegabytes);
        Form.ApplySettings(settings);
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
    // What the page keeps, once the window's queued points are in.
    int TrackVertices() {
        Form.FlushMapPoints();
        return Int("trackStats().vertices");
    }
    int TrackMarkers() {
        Form.FlushMapPoints();
        return Int("trackStats().markers");
    }
    std::string Pixel(const char* pane, double lat, double lng) {
        Js(kPixelAt);
        return Js(QString("pixelAt('%1', %2, %3)")
                      .arg(pane)
                      .arg(lat, 0, 'f', 9)
                      .arg(lng, 0, 'f', 9))
            .toString()
            .toStdString();
    }
    // The track's canvas redraws on a later animation frame.
    void ExpectPixel(const char* pane, double lat, double lng, const char* rgba) {
        Form.FlushMapPoints();
        EXPECT_TRUE(WaitFor([&] { return Pixel(pane, lat, lng) == rgba; }))
            << pane << " " << lat << " " << lng << ": " << Pixel(pane, lat, lng);
    }
    // Fills the pipeline's point base as a played run would: `n` points on a line north-east
    // from (10 N, 20 E), coloured by their number.
    void StorePoints(int32_t capacity, int n) {
        PointBase& base = PipelineTestAccess::PlotPointBase(Owner.Pipe);
        ASSERT_TRUE(base.AllocatePoints(capacity));
        for (int i = 0; i < n; ++i)
            base.AddPoint((10 + i * 1e-4) * kDegToRad, (20 + i * 1e-4) * kDegToRad, 0,
                          i % 2 == 0 ? 4 : 1);
    }
    bool StoredTrackSent() {
        return WaitFor([this] { return Form.MapScriptState >= 0 && !Form.SendingStoredTrack(); });
    }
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

// Each showing loads the page again and goes back to the latest centre asked for; only the
// stored track comes back (none is stored here).
TEST_F(MapFormTest, StartsWithoutWebEngineAndAtTheLatestCentreOnEveryShowing) {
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
    EXPECT_EQ(Int("map.getZoom()"), 5);
    EXPECT_EQ(Js("map.getCenter().lat.toFixed(7)").toString().toStdString(), "10.0000000");
    EXPECT_EQ(TrackVertices(), 0);
    EXPECT_EQ(MarkerAt(), "0.0000000 0.0000000");
}

// Points sent before the page is ready are dropped (the stored track brings what was kept); a
// centre asked for meanwhile is where the page starts.
TEST_F(MapFormTest, PointsBeforeThePageIsReadyAreDroppedTheCentreIsKept) {
    Form.MapPoint(55.75, 37.61, 10, "green"); // window never shown
    Form.show();
    ASSERT_LT(Form.MapScriptState, 0);
    Form.MapPoint(55.75, 37.61, 10, "green");
    Form.MapCenter(55.75, 37.61, 12);
    ASSERT_TRUE(WaitFor([this] { return Form.MapScriptState >= 0; }));
    EXPECT_EQ(TrackVertices(), 0);
    EXPECT_EQ(TrackMarkers(), 0);
    EXPECT_EQ(Int("map.getZoom()"), 12);
    EXPECT_EQ(Js("map.getCenter().lng.toFixed(7)").toString().toStdString(), "37.6100000");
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
    EXPECT_EQ(TrackMarkers(), 3);
    EXPECT_EQ(MarkerAt(), "-33.8567840 -151.2152970");
    // The line runs through the red point, with no point drawn on it.
    ExpectPixel("overlayPane", -33.8567840, -151.2152970, "0,0,139,255");

    Form.PointsCheckBox->click();
    ExpectPixel("overlayPane", -33.8567840, -151.2152970, "255,0,0,255");
    Form.MapPoint(-40, 100, 0, "blue");
    ExpectPixel("overlayPane", -40, 100, "0,0,255,255");
    Form.MapPoint(-45, 120, 0, "pink"); // unknown words are blue
    ExpectPixel("overlayPane", -45, 120, "0,0,255,255");
    EXPECT_EQ(TrackMarkers(), 5);
}

TEST_F(MapFormTest, ClearPathKeepsTheMarker) {
    ShowReady();
    Form.MapPoint(48.1, 11.5, 90, "green");
    Form.MapPoint(48.2, 11.6, 91, "green");
    Form.ClearPath();
    EXPECT_EQ(TrackVertices(), 0);
    EXPECT_EQ(TrackMarkers(), 0);
    ExpectPixel("overlayPane", 48.1, 11.5, "0,0,0,0");
    EXPECT_EQ(MarkerAt(), "48.2000000 11.6000000");
    EXPECT_TRUE(Js("map.hasLayer(marker)").toBool());
}

// Points wait in the window for one batch; a script of any other kind runs after them.
TEST_F(MapFormTest, QueuedPointsGoBeforeEveryOtherScript) {
    ShowReady();
    Form.MapPoint(48.1, 11.5, 90, "green");
    Form.MapPoint(48.2, 11.6, 91, "red");
    EXPECT_EQ(Int("trackStats().vertices"), 0) << "sent one by one, not as a batch";
    EXPECT_DOUBLE_EQ(Form.LastMapLatitude, 48.2);
    Form.MapCenter(48.2, 11.6, 9);
    EXPECT_EQ(Int("trackStats().vertices"), 2);
    EXPECT_EQ(MarkerAt(), "48.2000000 11.6000000");

    Form.MapPoint(48.3, 11.7, 92, "green");
    Form.ClearPath();
    Form.MapPoint(48.4, 11.8, 93, "orange");
    EXPECT_EQ(TrackVertices(), 1) << "the point before the clear came after it";
    EXPECT_EQ(MarkerAt(), "48.4000000 11.8000000");

    Form.MapPoint(48.5, 11.9, 94, "green");
    Form.RunMapScript("window.seen = trackStats().vertices");
    EXPECT_EQ(Int("window.seen"), 2);
    // Without another script, the timer sends the queue.
    Form.MapPoint(48.6, 12.0, 95, "green");
    EXPECT_TRUE(WaitFor([this] { return Int("trackStats().vertices") == 3; }));
}

// A showing after a run draws the points the pipeline kept, oldest first with their colours, in
// several scripts; the ring's overwritten points are not among them, and a live point that comes
// meanwhile goes after them.
TEST_F(MapFormTest, EveryShowingDrawsTheStoredTrack) {
    StorePoints(30000, 45000); // the ring keeps numbers 15000 ... 44999
    ShowReady();
    Form.MapPoint(60, 30, 0, "orange");
    ASSERT_TRUE(StoredTrackSent());
    EXPECT_EQ(TrackVertices(), 30001);
    EXPECT_EQ(MarkerAt(), "60.0000000 30.0000000");
    EXPECT_DOUBLE_EQ(Form.LastMapLatitude, 60);
    Form.MapCenter(10 + 44999e-4, 20 + 44999e-4, 18);
    ExpectPixel("overlayPane", 10 + 44999e-4, 20 + 44999e-4, "255,0,0,255"); // code 1
    ExpectPixel("overlayPane", 10 + 44998e-4, 20 + 44998e-4, "0,128,0,255"); // code 4
    Form.MapCenter(10 + 14999e-4, 20 + 14999e-4, 18);
    ExpectPixel("overlayPane", 10 + 15000e-4, 20 + 15000e-4, "0,128,0,255");
    ExpectPixel("overlayPane", 10 + 14999e-4, 20 + 14999e-4, "0,0,0,0"); // overwritten

    Form.hide();
    Form.show();
    ASSERT_TRUE(StoredTrackSent());
    EXPECT_EQ(TrackVertices(), 30000);
    EXPECT_EQ(
        MarkerAt(),
        QString("%1 %2").arg(10 + 44999e-4, 0, 'f', 7).arg(20 + 44999e-4, 0, 'f', 7).toStdString());
    EXPECT_NEAR(Form.LastMapLatitude, 10 + 44999e-4, 1e-9);
    EXPECT_NEAR(Form.LastMapLongitude, 20 + 44999e-4, 1e-9);
}

// However long the track, the page keeps every vertex of the line but a bounded number of point
// markers, every one of the newest among them.
TEST_F(MapFormTest, PointMarkersStayBoundedOnALongTrack) {
    ShowReady();
    constexpr int kPoints = 300000;
    for (int i = 0; i < kPoints; ++i) {
        const double turn = i * 1e-3;
        Form.MapPoint(45 + 0.5 * std::sin(turn) * (1 + i * 1e-5), 7 + std::cos(turn), 0,
                      i % 3 == 0 ? "red" : "green");
    }
    EXPECT_EQ(TrackVertices(), kPoints);
    const int markers = TrackMarkers();
    EXPECT_LE(markers, Int("MARKER_BOUND"));
    EXPECT_GE(markers, Int("MARKER_NEWEST"));
    EXPECT_EQ(Int("MARKER_BOUND"), 50000);
    // The newest points are all there, with their colours.
    const auto at = [](int i, double* lat, double* lng) {
        *lat = 45 + 0.5 * std::sin(i * 1e-3) * (1 + i * 1e-5);
        *lng = 7 + std::cos(i * 1e-3);
    };
    double lat = 0;
    double lng = 0;
    at(kPoints - 100, &lat, &lng);
    Form.MapCenter(lat, lng, 20);
    ExpectPixel("overlayPane", lat, lng, (kPoints - 100) % 3 == 0 ? "255,0,0,255" : "0,128,0,255");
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
    ExpectPixel("overlayPane", -0.5, -1.0, "0,128,0,255"); // the green point
    ExpectPixel("overlayPane", 0.0, 0.0, "0,0,139,255");   // darkblue track between them
    ExpectPixel("overlayPane", 0.5, 1.0, "255,165,0,255"); // the orange point ...
    ExpectPixel("current", 0.5, 1.0, "255,0,0,255");       // ... under the red marker
    ExpectPixel("current", -0.5, -1.0, "0,0,0,0");         // the marker left the first one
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
    UseSettings(settings);

    qputenv("VELTRANO_MAP_API_KEY", "k 1&2");
    ShowReady();
    const bool asked = WaitFor([&] { return !requests.isEmpty(); });
    qunsetenv("VELTRANO_MAP_API_KEY");
    ASSERT_TRUE(asked) << "no tile was asked for";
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

// The page comes back with the stored track; points sent live only (never stored) are gone.
TEST_F(MapFormTest, MapComesBackAfterItsPageProcessDies) {
    StorePoints(100, 40);
    ShowReady();
    Form.MapPoint(55.75, 37.61, 10, "green");
    ASSERT_TRUE(StoredTrackSent());
    ASSERT_EQ(TrackVertices(), 41);
    // The page process is killed from within, as the system would on running out of memory.
    Form.Browser()->page()->load(QUrl("chrome://crash"));
    ASSERT_TRUE(WaitFor([this] { return Form.MapScriptState < 0; }));
    ASSERT_TRUE(StoredTrackSent());
    EXPECT_EQ(Js("document.title").toString().toStdString(), "Veltrano Map");
    EXPECT_EQ(TrackVertices(), 40);
    Form.MapPoint(55.76, 37.62, 10, "red");
    EXPECT_EQ(TrackVertices(), 41);
}

} // namespace
} // namespace veltrano
