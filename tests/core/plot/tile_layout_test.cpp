// Tile layout of the plot's map background: tile numbers and rectangles worked out by hand, and
// places landing on the pixel PlotTransform gives them.
#include "core/plot/tile_layout.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/geo/units.h"
#include "core/plot/plot_geometry.h"

namespace veltrano {
namespace {

struct Expected {
    TileId Tile;
    TileRect Source;
    TileRect Target;
};

void ExpectLayout(const TileLayout& layout, const std::vector<Expected>& expected) {
    ASSERT_EQ(layout.Tiles.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const TilePlacement& got = layout.Tiles[i];
        EXPECT_EQ(got.Tile, expected[i].Tile);
        const TileRect* rects[][2] = {{&got.Source, &expected[i].Source},
                                      {&got.Target, &expected[i].Target}};
        for (const auto& pair : rects) {
            EXPECT_NEAR(pair[0]->Left, pair[1]->Left, 1e-6);
            EXPECT_NEAR(pair[0]->Top, pair[1]->Top, 1e-6);
            EXPECT_NEAR(pair[0]->Width, pair[1]->Width, 1e-6);
            EXPECT_NEAR(pair[0]->Height, pair[1]->Height, 1e-6);
        }
    }
}

// Zoom 1, centred where the four tiles meet: the world is 512 pixels and the picture shows
// world pixels 103 ... 410 each way.
TEST(TileLayoutTest, FourTilesAroundNullIsland) {
    const TileLayout layout = LayoutPlotTiles({0, 0, 0}, 1, kServerTileMaxZoom);
    EXPECT_EQ(layout.TileZoom, 1);
    EXPECT_NEAR(layout.Scale, 1, 1e-12);
    ExpectLayout(layout, {{{1, 0, 0}, {103, 103, 153, 153}, {0, 0, 153, 153}},
                          {{1, 1, 0}, {0, 103, 154, 153}, {153, 0, 154, 153}},
                          {{1, 0, 1}, {103, 0, 153, 154}, {0, 153, 153, 154}},
                          {{1, 1, 1}, {0, 0, 154, 154}, {153, 153, 154, 154}}});
}

// Zoom 21 from a source ending at 19: tiles of zoom 19 four times enlarged. The centre is world
// pixel 2^26 = 67108864 and the picture 307 / 4 = 76.75 tile pixels wide, from 67108825.75
// (column 262143, pixel 217.75).
TEST(TileLayoutTest, AboveTheSourcesZoomTilesAreEnlarged) {
    const TileLayout layout = LayoutPlotTiles({0, 0, 0}, 21, 19);
    EXPECT_EQ(layout.TileZoom, 19);
    EXPECT_NEAR(layout.Scale, 4, 1e-9);
    ExpectLayout(layout, {{{19, 262143, 262143}, {217.75, 217.75, 38.25, 38.25}, {0, 0, 153, 153}},
                          {{19, 262144, 262143}, {0, 217.75, 38.5, 38.25}, {153, 0, 154, 153}},
                          {{19, 262143, 262144}, {217.75, 0, 38.25, 38.5}, {0, 153, 153, 154}},
                          {{19, 262144, 262144}, {0, 0, 38.5, 38.5}, {153, 153, 154, 154}}});
}

// On the antimeridian at zoom 2 (world 1024 pixels): the east half of the picture shows column
// 0 again; the rows are 1 and 2 around the equator.
TEST(TileLayoutTest, ColumnsWrapAtTheAntimeridian) {
    const TileLayout layout = LayoutPlotTiles({0, kPi, 0}, 2, kServerTileMaxZoom);
    ExpectLayout(layout, {{{2, 3, 1}, {103, 103, 153, 153}, {0, 0, 153, 153}},
                          {{2, 0, 1}, {0, 103, 154, 153}, {153, 0, 154, 153}},
                          {{2, 3, 2}, {103, 0, 153, 154}, {0, 153, 153, 154}},
                          {{2, 0, 2}, {0, 0, 154, 154}, {153, 153, 154, 154}}});
}

// At the projection's northern edge nothing lies above row 0: the upper half stays empty.
TEST(TileLayoutTest, NoRowsBeyondThePole) {
    const TileLayout layout = LayoutPlotTiles({89 * kDegToRad, 0, 0}, 3, kServerTileMaxZoom);
    ExpectLayout(layout, {{{3, 3, 0}, {103, 0, 153, 154}, {0, 153, 153, 154}},
                          {{3, 4, 0}, {0, 0, 154, 154}, {153, 153, 154, 154}}});
}

// Places up to 140 pixels from the centre, in all four directions, through the tile pixel that
// holds them land within a pixel of where PlotTransform draws them.
TEST(TileLayoutTest, PlacesLandOnTheirPlotPixel) {
    const struct {
        double LatDeg;
        double LonDeg;
        int Zoom;
        int SourceMaxZoom;
    } kCases[] = {
        {55.75, 37.61, 15, 19},  {55.75, 37.61, 18, 19}, {55.75, 37.61, 22, 19},
        {-33.86, 151.2, 12, 19}, {64.1, -21.9, 17, 14},  {0.5, 179.9995, 19, 19},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.LatDeg << " " << c.LonDeg << " z" << c.Zoom);
        const ReferencePoint ref{c.LatDeg * kDegToRad, c.LonDeg * kDegToRad, 120};
        const TileLayout layout = LayoutPlotTiles(ref, c.Zoom, c.SourceMaxZoom);
        const double ppm = ComputePlotScale(ref, c.Zoom).PixelsPerMetre;
        for (int dx = -140; dx <= 140; dx += 35) {
            for (int dy = -140; dy <= 140; dy += 35) {
                // The place dx, dy plot pixels from the centre.
                const double lat = ref.RefLatitude - dy / (ppm * kPlotEarthRadius);
                const double lon = ref.RefLongitude + dx / (ppm * kPlotEarthRadius * std::cos(lat));
                const PlotPixel expected = PlotTransform(ref, ppm, lat, lon);
                const WorldPixel world = MercatorPixel(lat, lon, layout.TileZoom);
                const int count = 1 << layout.TileZoom;
                bool found = false;
                for (const TilePlacement& t : layout.Tiles) {
                    double x = world.X - t.Tile.X * double(kTileSize);
                    if (x < 0) x += count * double(kTileSize);
                    if (x >= count * double(kTileSize)) x -= count * double(kTileSize);
                    const double y = world.Y - t.Tile.Y * double(kTileSize);
                    if (x < t.Source.Left || x >= t.Source.Left + t.Source.Width ||
                        y < t.Source.Top || y >= t.Source.Top + t.Source.Height)
                        continue;
                    found = true;
                    const double plotX = t.Target.Left + (x - t.Source.Left) * layout.Scale;
                    const double plotY = t.Target.Top + (y - t.Source.Top) * layout.Scale;
                    EXPECT_NEAR(std::floor(plotX), expected.X, 1) << dx << "," << dy;
                    EXPECT_NEAR(std::floor(plotY), expected.Y, 1) << dx << "," << dy;
                }
                EXPECT_TRUE(found) << dx << "," << dy;
            }
        }
    }
}

} // namespace
} // namespace veltrano
