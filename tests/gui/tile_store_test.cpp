// Map tiles against a tile server on 127.0.0.1, a tile folder and an MBTiles file made here:
// the composed plot background, the disk cache and its headers, the server's manners, offline
// copies and the errors a user sees.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/geo/units.h"
#include "core/plot/plot_geometry.h"
#include "core/plot/tile_layout.h"
#include "gui/map/tile_store.h"
#include "gui/plot/tile_background.h"
#include "gui/plot/visual_logo.h"
#include "gui_test_support.h"
#include "support/resident_memory.h"
#include "tile_test_server.h"

#include <sys/stat.h>

namespace veltrano {
namespace {

using test::RunUntil;
using test::TileTestServer;

constexpr const char* kCredit = "Test tiles";

// A store with its own cache folder.
struct Store {
    explicit Store(const QString& cache) : Tiles(cache) {}
    std::optional<TileAnswer> Get(const TileId& tile) {
        std::optional<TileAnswer> answer;
        QObject receiver;
        Tiles.Fetch(tile, &receiver, [&](const TileAnswer& a) { answer = a; });
        RunUntil([&] { return answer.has_value(); });
        return answer;
    }
    TileStore Tiles;
};

// The picture TileBackground makes, and whether it said it was complete.
struct Background {
    QImage Picture;
    bool Complete = false;
    int Signals = 0;
};
Background Compose(TileStore& store, const ReferencePoint& ref, int zoom) {
    TileBackground maker(store);
    Background result;
    QObject::connect(&maker, &TileBackground::BackgroundReady,
                     [&](const QImage& picture, bool complete) {
                         result.Picture = picture;
                         result.Complete = complete;
                         ++result.Signals;
                     });
    maker.Compose(ref, zoom);
    RunUntil([&] { return result.Signals > 0; });
    return result;
}

std::vector<QPoint> RedPixels(const QImage& image) {
    std::vector<QPoint> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF0000) found.emplace_back(x, y);
    return found;
}

class TileStoreTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    QString Cache() const { return Dir.filePath("cache"); }

    // Writes the tiles of `layout` (marked as `mark`) as a folder and as an MBTiles file.
    QString MakeFolder(const TileLayout& layout, test::TileMark mark) {
        const QString root = Dir.filePath("folder");
        for (const TilePlacement& t : layout.Tiles) {
            const QString name = root + "/" + QString::fromStdString(TileFileName(t.Tile));
            QDir().mkpath(QFileInfo(name).path());
            QFile file(name);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(test::Png(test::TestTile(t.Tile, mark)));
        }
        return root;
    }
    QString MakeMbTiles(const TileLayout& layout, test::TileMark mark, const char* maxZoom) {
        const QString path = Dir.filePath("area.mbtiles");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make-mbtiles");
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec("CREATE TABLE metadata (name text, value text)"));
            EXPECT_TRUE(q.exec("CREATE TABLE tiles (zoom_level integer, tile_column integer, "
                               "tile_row integer, tile_data blob)"));
            if (maxZoom) {
                q.prepare("INSERT INTO metadata VALUES ('maxzoom', ?)");
                q.addBindValue(maxZoom);
                EXPECT_TRUE(q.exec());
            }
            for (const TilePlacement& t : layout.Tiles) {
                q.prepare("INSERT INTO tiles VALUES (?, ?, ?, ?)");
                q.addBindValue(t.Tile.Z);
                q.addBindValue(t.Tile.X);
                q.addBindValue(static_cast<qlonglong>(MbTilesRow(t.Tile)));
                q.addBindValue(test::Png(test::TestTile(t.Tile, mark)));
                EXPECT_TRUE(q.exec());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("make-mbtiles");
        return path;
    }

    QTemporaryDir Dir;
};

// A place east and south of the centre: its red tile pixel lands where PlotTransform draws the
// place, at the server's zoom and enlarged above it.
TEST_F(TileStoreTest, ThePlaceLandsOnItsPlotPixel) {
    const ReferencePoint ref{55.75 * kDegToRad, 37.61 * kDegToRad, 150};
    for (int zoom : {17, 21}) {
        SCOPED_TRACE(zoom);
        TileTestServer server;
        Store store(Cache() + QString::number(zoom));
        store.Tiles.Configure(server.Template(), kCredit, 64);
        const double ppm = ComputePlotScale(ref, zoom).PixelsPerMetre;
        const double lat = ref.RefLatitude - 37.4 / (ppm * kPlotEarthRadius);
        const double lon = ref.RefLongitude + 61.6 / (ppm * kPlotEarthRadius * std::cos(lat));
        const int tileZoom = std::min(zoom, kServerTileMaxZoom);
        const WorldPixel mark = MercatorPixel(lat, lon, tileZoom);
        server.Mark = {mark.X, mark.Y};

        const Background got = Compose(store.Tiles, ref, zoom);
        ASSERT_EQ(got.Signals, 1);
        EXPECT_TRUE(got.Complete);
        const PlotPixel expected = PlotTransform(ref, ppm, lat, lon);
        const std::vector<QPoint> red = RedPixels(got.Picture);
        const int side = 1 << (zoom - tileZoom); // one tile pixel, enlarged
        ASSERT_EQ(red.size(), size_t(side * side));
        const QPoint first = red.front();
        EXPECT_GE(expected.X, first.x() - 1);
        EXPECT_LE(expected.X, first.x() + side);
        EXPECT_GE(expected.Y, first.y() - 1);
        EXPECT_LE(expected.Y, first.y() + side);
        EXPECT_GE(server.Requests.size(), 1u);
    }
}

// The same tiles from the server, from a folder and from an MBTiles file make the same picture,
// with the attribution in the bottom right corner.
TEST_F(TileStoreTest, FolderAndMbTilesGiveTheServersPicture) {
    const ReferencePoint ref{-33.86 * kDegToRad, 151.2 * kDegToRad, 0};
    // Zoom 16 tiles, which the picture at zoom 18 shows enlarged.
    const int zoom = 18;
    const TileLayout layout = LayoutPlotTiles(ref, 16, 16);
    const WorldPixel centre = MercatorPixel(ref.RefLatitude, ref.RefLongitude, 16);
    const test::TileMark mark{centre.X + 10, centre.Y - 7};

    TileTestServer server;
    server.Mark = mark;
    // A folder's highest zoom is its highest zoom folder.
    Store fromFolder(Cache());
    fromFolder.Tiles.Configure(MakeFolder(layout, mark).toStdString(), kCredit, 64);
    EXPECT_EQ(fromFolder.Tiles.SourceError(), "");
    EXPECT_EQ(fromFolder.Tiles.MaxZoom(), 16);
    Store fromFile(Cache());
    fromFile.Tiles.Configure(MakeMbTiles(layout, mark, "16").toStdString(), kCredit, 64);
    EXPECT_EQ(fromFile.Tiles.SourceError(), "");
    EXPECT_EQ(fromFile.Tiles.MaxZoom(), 16);

    const Background folder = Compose(fromFolder.Tiles, ref, zoom);
    const Background file = Compose(fromFile.Tiles, ref, zoom);
    ASSERT_TRUE(folder.Complete);
    ASSERT_TRUE(file.Complete);
    EXPECT_EQ(folder.Picture, file.Picture);
    EXPECT_EQ(RedPixels(folder.Picture).size(), 16u);
    // The credit's pale box sits in the corner, over the tile colours.
    EXPECT_GT(qGray(folder.Picture.pixel(kPlotSize - 3, kPlotSize - 3)), 200);

    // The server's tiles go on to zoom 19: compared at the files' own zoom.
    Store fromServer(Cache());
    fromServer.Tiles.Configure(server.Template(), kCredit, 64);
    const Background served = Compose(fromServer.Tiles, ref, 16);
    const Background folder16 = Compose(fromFolder.Tiles, ref, 16);
    ASSERT_TRUE(served.Complete);
    EXPECT_EQ(served.Picture, folder16.Picture);
}

// Without a maxzoom in its metadata, an MBTiles file's highest zoom is that of its tiles.
TEST_F(TileStoreTest, MbTilesWithoutMaxZoomUsesItsTiles) {
    const TileLayout layout = LayoutPlotTiles({0.8, 0.2, 0}, 14, 14);
    Store store(Cache());
    store.Tiles.Configure(MakeMbTiles(layout, {}, nullptr).toStdString(), "", 64);
    EXPECT_EQ(store.Tiles.SourceError(), "");
    EXPECT_EQ(store.Tiles.MaxZoom(), 14);
    const std::optional<TileAnswer> tile = store.Get(layout.Tiles.front().Tile);
    ASSERT_TRUE(tile);
    QImage image;
    ASSERT_TRUE(image.loadFromData(tile->Bytes));
    EXPECT_EQ(image, test::TestTile(layout.Tiles.front().Tile));
}

// A tile the server sent without cache headers is kept for days: a second store over the same
// cache folder asks nothing. Every request says who is asking.
TEST_F(TileStoreTest, CachedTilesAreNotAskedForAgain) {
    TileTestServer server;
    {
        Store first(Cache());
        first.Tiles.Configure(server.Template(), "", 64);
        const std::optional<TileAnswer> tile = first.Get({12, 2200, 1343});
        ASSERT_TRUE(tile);
        EXPECT_FALSE(tile->Bytes.isEmpty());
        EXPECT_FALSE(tile->Stale);
    }
    ASSERT_EQ(server.Requests.size(), 1u);
    EXPECT_TRUE(server.Requests[0].startsWith("GET /12/2200/1343.png HTTP/1.1"));
    EXPECT_EQ(server.Header(0, "User-Agent"), TileStore::UserAgent());
    EXPECT_TRUE(TileStore::UserAgent().startsWith("Veltrano/"));
    EXPECT_TRUE(TileStore::UserAgent().endsWith(" (+GNSS receiver monitor)"));

    Store second(Cache());
    second.Tiles.Configure(server.Template(), "", 64);
    const std::optional<TileAnswer> again = second.Get({12, 2200, 1343});
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->Bytes.isEmpty());
    EXPECT_EQ(server.Requests.size(), 1u) << "served from the disk cache";
}

// "max-age" is the server's word: an expired tile is asked for again, and with the server gone
// the expired copy is used all the same.
TEST_F(TileStoreTest, ExpiredTilesAreAskedAgainAndServeWhenOffline) {
    TileTestServer server("Cache-Control: max-age=1\r\n");
    Store store(Cache());
    store.Tiles.Configure(server.Template(), "", 64);
    const std::optional<TileAnswer> first = store.Get({5, 17, 10});
    ASSERT_TRUE(first);
    ASSERT_FALSE(first->Bytes.isEmpty());
    const auto expire = [] {
        QElapsedTimer clock;
        clock.start();
        RunUntil([&] { return clock.elapsed() > 2100; }, 3000);
    };
    expire();
    ASSERT_TRUE(store.Get({5, 17, 10}));
    EXPECT_EQ(server.Requests.size(), 2u);

    expire();
    server.Stop();
    const std::optional<TileAnswer> offline = store.Get({5, 17, 10});
    ASSERT_TRUE(offline);
    EXPECT_TRUE(offline->Stale);
    EXPECT_EQ(offline->Error, "");
    EXPECT_EQ(offline->Bytes, first->Bytes);
}

// Tile servers ask for few connections: six tiles, never more than two at once.
TEST_F(TileStoreTest, AtMostTwoRequestsAtOnce) {
    TileTestServer server({}, 80);
    Store store(Cache());
    store.Tiles.Configure(server.Template(), "", 64);
    QObject receiver;
    int answered = 0;
    for (int x = 0; x < 6; ++x)
        store.Tiles.Fetch({3, x, 1}, &receiver, [&](const TileAnswer& a) {
            EXPECT_FALSE(a.Bytes.isEmpty());
            ++answered;
        });
    ASSERT_TRUE(RunUntil([&] { return answered == 6; }));
    EXPECT_EQ(server.Requests.size(), 6u);
    EXPECT_EQ(server.MostOpen, TileStore::kMaxConnections);
}

// Wishes nobody holds any more never reach the server: a cancelled ticket, a receiver gone.
TEST_F(TileStoreTest, UnwantedTilesAreNotFetched) {
    TileTestServer server;
    Store store(Cache());
    store.Tiles.Configure(server.Template(), "", 64);
    bool called = false;
    const uint64_t ticket =
        store.Tiles.Fetch({4, 1, 1}, &server.Server, [&](const TileAnswer&) { called = true; });
    {
        QObject gone;
        store.Tiles.Fetch({4, 2, 2}, &gone, [&](const TileAnswer&) { called = true; });
    }
    store.Tiles.Cancel(ticket);
    ASSERT_TRUE(store.Get({4, 3, 3}));
    EXPECT_FALSE(called);
    ASSERT_EQ(server.Requests.size(), 1u);
    EXPECT_TRUE(server.Requests[0].startsWith("GET /4/3/3.png"));
}

// The queue is bounded: past kMaxQueued waiting tiles the oldest wish is answered with an error
// and never asked for.
TEST_F(TileStoreTest, TheOldestWaitingTileIsGivenUpWhenTheQueueIsFull) {
    TileTestServer server({}, 50);
    Store store(Cache());
    store.Tiles.Configure(server.Template(), "", 64);
    auto receiver = std::make_unique<QObject>();
    std::optional<TileAnswer> oldest;
    for (int x = 0; x <= TileStore::kMaxQueued; ++x) {
        store.Tiles.Fetch({10, x, 7}, receiver.get(), [&](const TileAnswer& a) {
            if (a.Tile.X == 0) oldest = a;
        });
    }
    ASSERT_TRUE(RunUntil([&] { return oldest.has_value(); }));
    EXPECT_EQ(oldest->Error, "Map tiles: too many tiles waiting");
    receiver.reset(); // the rest is not wanted any more either
    RunUntil([&] { return server.Open == 0 && server.Requests.size() >= 2; });
    RunUntil([] { return false; }, 200);
    EXPECT_LE(server.Requests.size(), size_t(2 * TileStore::kMaxConnections));
    for (const QByteArray& request : server.Requests)
        EXPECT_FALSE(request.startsWith("GET /10/0/7.png"));
}

constexpr long long kMiB = 1024 * 1024;

// Servers at their worst give an error, never their bytes, and never the program's memory: an
// endless body is cut at the tile limit, an announced huge one refused before it comes.
TEST_F(TileStoreTest, HostileServersGiveAnErrorNotTheirBytes) {
    using Manner = TileTestServer::Manner;
    const struct {
        const char* Legend;
        Manner How;
        const char* Error;
    } kCases[] = {
        {"endless body", Manner::Endless, "is larger than 4 MiB, too large for a tile"},
        {"a gigabyte announced", Manner::HugeLength, "is larger than 4 MiB, too large for a tile"},
        {"closed halfway", Manner::EarlyClose, "Map tiles: 127.0.0.1 gave no tile"},
        {"closed after the status line", Manner::ShortHead, "Map tiles: 127.0.0.1 gave no tile"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        TileTestServer server({}, 0, c.How);
        Store store(Cache() + c.Legend);
        store.Tiles.Configure(server.Template(), "", 64);
        const long long before = test::ResidentBytes();
        const std::optional<TileAnswer> tile = store.Get({6, 33, 21});
        const long long grown = test::ResidentBytes() - before;
        ASSERT_TRUE(tile) << "no answer; resident memory grew by " << grown / kMiB << " MiB";
        RecordProperty(std::string("grown_kib ") + c.Legend, std::to_string(grown / 1024));
        EXPECT_TRUE(tile->Bytes.isEmpty());
        EXPECT_NE(tile->Error.indexOf(c.Error), -1) << tile->Error.toStdString();
        EXPECT_LT(grown, 32 * kMiB);
        EXPECT_LT(server.BodyBytesSent, 32 * kMiB);
    }
}

// A tile folder gives regular files only, each within the limit: a link to a device, a FIFO
// (which would wait for a writer when opened) and a huge file are errors, read by no one; a
// link to a real tile is fine. The same limit holds for MBTiles.
TEST_F(TileStoreTest, TileFilesAreRegularAndWithinTheLimit) {
    const QString root = Dir.filePath("odd");
    for (const char* folder : {"0/0", "1/0", "1/1"})
        ASSERT_TRUE(QDir().mkpath(root + "/" + folder));
    const QByteArray png = test::Png(test::TestTile({1, 1, 0}));
    QFile real(root + "/1/1/0.png");
    ASSERT_TRUE(real.open(QIODevice::WriteOnly));
    real.write(png);
    real.close();
    ASSERT_TRUE(QFile::link("/dev/zero", root + "/0/0/0.png"));
    ASSERT_EQ(mkfifo(QFile::encodeName(root + "/1/0/0.png").constData(), 0600), 0);
    QFile huge(root + "/1/0/1.png");
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(100 * kMiB)); // sparse: no disk space taken
    huge.close();
    ASSERT_TRUE(QFile::link(root + "/1/1/0.png", root + "/1/1/1.png"));

    Store store(Cache());
    store.Tiles.Configure(root.toStdString(), "", 64);
    ASSERT_EQ(store.Tiles.SourceError(), "");
    const struct {
        TileId Tile;
        QString Error; // "" : the tile's bytes come
    } kCases[] = {
        {{0, 0, 0}, root + "/0/0/0.png is not a regular file"},
        {{1, 0, 0}, root + "/1/0/0.png is not a regular file"},
        {{1, 0, 1}, root + "/1/0/1.png is larger than 4 MiB"},
        {{1, 1, 0}, ""},
        {{1, 1, 1}, ""},
    };
    const long long before = test::ResidentBytes();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Error.toStdString());
        const std::optional<TileAnswer> tile = store.Get(c.Tile);
        ASSERT_TRUE(tile);
        if (c.Error.isEmpty()) {
            EXPECT_EQ(tile->Bytes, png);
            EXPECT_EQ(tile->Error, "");
        } else {
            EXPECT_TRUE(tile->Bytes.isEmpty());
            EXPECT_TRUE(tile->Error.startsWith("Map tiles: " + c.Error))
                << tile->Error.toStdString();
        }
    }
    const long long grown = test::ResidentBytes() - before;
    RecordProperty("grown_kib", std::to_string(grown / 1024));
    EXPECT_LT(grown, 32 * kMiB);

    // An MBTiles blob past the limit is not loaded.
    const TileLayout layout = LayoutPlotTiles({0.8, 0.2, 0}, 14, 14);
    const QString file = MakeMbTiles(layout, {}, "14");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "grow-mbtiles");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("INSERT INTO tiles VALUES (14, 1, 1, zeroblob(5 * 1024 * 1024))"));
        db.close();
    }
    QSqlDatabase::removeDatabase("grow-mbtiles");
    store.Tiles.Configure(file.toStdString(), "", 64);
    const std::optional<TileAnswer> big = store.Get({14, 1, (1 << 14) - 2});
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->Bytes.isEmpty());
    EXPECT_TRUE(big->Error.startsWith("Map tiles: tile 14/1/16382 in " + file + " is larger than"))
        << big->Error.toStdString();
    EXPECT_FALSE(store.Get(layout.Tiles.front().Tile)->Bytes.isEmpty());
}

// What the user is told when a source gives nothing, and that no tile number outside the
// world is looked up.
TEST_F(TileStoreTest, UnusableSourcesSaySo) {
    QFile text(Dir.filePath("notes.mbtiles"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are not map tiles\n");
    text.close();
    QDir().mkpath(Dir.filePath("empty"));
    const struct {
        const char* Legend;
        QString Source;
        QString Error;
    } kCases[] = {
        {"missing MBTiles file", Dir.filePath("gone.mbtiles"),
         "Map tiles: cannot read the MBTiles file " + Dir.filePath("gone.mbtiles") +
             ": no such file"},
        {"a text file", Dir.filePath("notes.mbtiles"),
         "Map tiles: " + Dir.filePath("notes.mbtiles") + " is not a usable MBTiles file"},
        {"missing folder", Dir.filePath("nowhere"),
         "Map tiles: the tile folder " + Dir.filePath("nowhere") + " does not exist"},
        {"folder without zoom folders", Dir.filePath("empty"),
         "Map tiles: " + Dir.filePath("empty") + " holds no zoom folders"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        Store store(Cache());
        store.Tiles.Configure(c.Source.toStdString(), "", 64);
        EXPECT_TRUE(store.Tiles.SourceError().startsWith(c.Error))
            << store.Tiles.SourceError().toStdString();
        const std::optional<TileAnswer> tile = store.Get({1, 0, 0});
        ASSERT_TRUE(tile);
        EXPECT_TRUE(tile->Bytes.isEmpty());
        EXPECT_EQ(tile->Error, store.Tiles.SourceError());
    }

    TileTestServer server;
    Store store(Cache());
    store.Tiles.Configure(server.Template(), "", 64);
    for (const TileId& tile : {TileId{3, 8, 0}, TileId{3, 0, -1}, TileId{31, 0, 0}}) {
        const std::optional<TileAnswer> answer = store.Get(tile);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->Error.startsWith("Map tiles: no such tile"))
            << answer->Error.toStdString();
    }
    EXPECT_TRUE(server.Requests.empty());
}

// No tile at all (the server unreachable, nothing cached; a broken file): the logo with the
// message instead of a silent nothing, and not called complete so that it is asked again.
TEST_F(TileStoreTest, NoTilesGivesTheMessage) {
    TileTestServer server;
    const std::string offline = server.Template();
    server.Stop();
    for (const std::string& source : {offline, Dir.filePath("gone.mbtiles").toStdString()}) {
        SCOPED_TRACE(source);
        Store store(Cache());
        store.Tiles.Configure(source, "", 64);
        const Background got = Compose(store.Tiles, {0.9, 0.1, 0}, 16);
        ASSERT_EQ(got.Signals, 1);
        EXPECT_FALSE(got.Complete);
        EXPECT_EQ(got.Picture.size(), QSize(kPlotSize, kPlotSize));
        EXPECT_NE(got.Picture, VisualLogo().convertToFormat(QImage::Format_RGB32))
            << "the message is drawn on the logo";
    }
}

// A newer picture supersedes one under way: one signal, for the newer place.
TEST_F(TileStoreTest, ANewerPictureSupersedesTheOlder) {
    TileTestServer server({}, 30);
    Store store(Cache());
    store.Tiles.Configure(server.Template(), "", 64);
    const ReferencePoint older{0.9, 0.1, 0};
    const ReferencePoint newer{-0.4, 2.0, 0};
    const WorldPixel centre = MercatorPixel(newer.RefLatitude, newer.RefLongitude, 15);
    server.Mark = {centre.X, centre.Y};
    TileBackground maker(store.Tiles);
    std::vector<QImage> pictures;
    QObject::connect(&maker, &TileBackground::BackgroundReady,
                     [&](const QImage& picture, bool) { pictures.push_back(picture); });
    maker.Compose(older, 15);
    maker.Compose(newer, 15);
    ASSERT_TRUE(RunUntil([&] { return !pictures.empty(); }));
    RunUntil([] { return false; }, 300); // nothing more comes
    ASSERT_EQ(pictures.size(), 1u);
    const std::vector<QPoint> red = RedPixels(pictures[0]);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_NEAR(red[0].x(), kPlotHalf, 1);
    EXPECT_NEAR(red[0].y(), kPlotHalf, 1);
}

} // namespace
} // namespace veltrano
