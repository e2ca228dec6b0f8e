// Tile sources: what a MapTileUrl setting names, tile numbers read from requests, file names,
// MBTiles rows and server addresses.
#include "core/plot/map_tile_source.h"

#include <gtest/gtest.h>

#include "core/plot/map_tile_url.h"

namespace veltrano {
namespace {

// Server needs an http or https address with the {z}, {x} and {y} placeholders, and an extra {key}
// is allowed. Folder is an absolute path, Unix or drive-lettered, with or without a trailing
// slash. MbTiles is an absolute path ending in .mbtiles in any letter case, even with nothing
// before the dot. Relative paths, file: addresses, a newline and the empty string are Invalid.
TEST(MapTileSourceTest, KindOfEachSetting) {
    const struct {
        const char* Value;
        MapTileSourceKind Kind;
    } kCases[] = {
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.png", MapTileSourceKind::Server},
        {"http://127.0.0.1:8080/{z}/{x}/{y}.png?k={key}", MapTileSourceKind::Server},
        {"/srv/tiles", MapTileSourceKind::Folder},
        {"/srv/tiles/", MapTileSourceKind::Folder},
        {"C:\\maps\\tiles", MapTileSourceKind::Folder},
        {"/home/u/area.mbtiles", MapTileSourceKind::MbTiles},
        {"/home/u/AREA.MBTILES", MapTileSourceKind::MbTiles},
        {"d:/maps/area.mbtiles", MapTileSourceKind::MbTiles},
        {"/.mbtiles", MapTileSourceKind::MbTiles},
        {"area.mbtiles", MapTileSourceKind::Invalid},
        {"tiles/area", MapTileSourceKind::Invalid},
        {"file:///srv/tiles", MapTileSourceKind::Invalid},
        {"https://t.example/no-placeholders.png", MapTileSourceKind::Invalid},
        {"/srv/ti\nles", MapTileSourceKind::Invalid},
        {"", MapTileSourceKind::Invalid},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(ClassifyMapTileSource(c.Value), c.Kind);
    }
}

TEST(MapTileSourceTest, TilePathsFromRequestsAreCheckedNumbers) {
    // A path is zoom/column/row with an optional .png, written in plain digits only. Column and
    // row must be below 2 to the zoom, so 7 is the last one at zoom 3, and the zoom is at most 30.
    // A number that would wrap in 32 bits is refused rather than read as its wrapped value.
    const struct {
        const char* Path;
        std::optional<TileId> Tile;
    } kCases[] = {
        {"0/0/0", TileId{0, 0, 0}},
        {"3/7/5.png", TileId{3, 7, 5}},
        {"19/262143/174080", TileId{19, 262143, 174080}},
        {"30/1073741823/0", TileId{30, 1073741823, 0}},
        {"3/8/0", std::nullopt},  // column past the last of zoom 3
        {"3/0/8", std::nullopt},  // row past the last
        {"31/0/0", std::nullopt}, // zoom above any source
        {"1/-1/0", std::nullopt},
        {"1/+1/0", std::nullopt},
        {"../1/1", std::nullopt},
        {"1/../../etc/passwd", std::nullopt},
        {"1/1/1/1", std::nullopt},
        {"1/1", std::nullopt},
        {"1//1", std::nullopt},
        {"1/1/1.jpg", std::nullopt},
        {"1/ 1/1", std::nullopt},
        {"2/99999999999/0", std::nullopt}, // more digits than any column
        {"2/4294967297/0", std::nullopt},  // wraps to 1 in 32 bits
        {"", std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(ParseTilePath(c.Path), c.Tile);
    }
}

TEST(MapTileSourceTest, ValidTilesNamesAndRows) {
    EXPECT_TRUE(IsValidTile({0, 0, 0}));
    // Zoom 0 holds a single tile, so column 1 is already out of range.
    EXPECT_FALSE(IsValidTile({0, 1, 0}));
    EXPECT_FALSE(IsValidTile({-1, 0, 0}));
    EXPECT_FALSE(IsValidTile({2, 0, -1}));
    EXPECT_EQ(TileFileName({15, 19800, 10247}), "15/19800/10247.png");
    // MBTiles rows count from the south.
    EXPECT_EQ(MbTilesRow({0, 0, 0}), 0);
    // The row is flipped as 2 to the zoom, minus 1, minus y: at zoom 3 this is 8 - 1 - 2 = 5, and
    // at zoom 30 row 0 becomes 1073741823.
    EXPECT_EQ(MbTilesRow({3, 1, 2}), 5);
    EXPECT_EQ(MbTilesRow({30, 0, 0}), 1073741823);
}

TEST(MapTileSourceTest, ServerAddressOfATile) {
    // {s} becomes a, and every {z} is replaced, including the one in the query.
    EXPECT_EQ(MapTileAddress("https://{s}.t.example/{z}/{x}/{y}.png?v={z}", 12, 2200, 1343),
              "https://a.t.example/12/2200/1343.png?v=12");
}

} // namespace
} // namespace veltrano
