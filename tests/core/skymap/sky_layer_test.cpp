// The sky view's S/N cells: systems and bands merged by their counts, obstructed cells kept,
// corners where the sky view puts those elevations and azimuths.
#include "core/skymap/sky_layer.h"

#include <gtest/gtest.h>

#include "core/plot/sky_geometry.h"
#include "core/skymap/sky_grid.h"
#include "core/skymap/snr_colour.h"

namespace veltrano {
namespace {

// The two cells share azimuth 90 and elevation 30, so they merge into one S/N cell. The mean is
// weighted by count, not taken per system: (3 × 40 + 1 × 48) / 4 = 168 / 4 = 42, where a plain
// average of the two means would give 44.
TEST(SkyLayer, CellsMergeSystemsAndBandsAndKeepObstructions) {
    SkyGrid grid;
    grid.AddCell({.System = kStationGps,
                  .Band = 1,
                  .AzimuthDeg = 90,
                  .ElevationDeg = 30,
                  .Count = 3,
                  .Mean = 40,
                  .Min = 38});
    grid.AddCell({.System = kStationGlonass,
                  .Band = 2,
                  .AzimuthDeg = 90,
                  .ElevationDeg = 30,
                  .Count = 1,
                  .Mean = 48,
                  .Min = 48});
    // The blocked point at azimuth 182 and elevation 22 is expected back as the cell at 180 and
    // 20, the lower edges of the cell that holds it.
    grid.MarkBlocked(182, 22);
    const std::vector<SkyLayerCell> cells = SkyLayerCells(grid);
    // Exactly two cells are expected, the merged S/N cell first and the blocked cell second, so
    // this order is asserted.
    ASSERT_EQ(cells.size(), 2u);
    const SkyLayerCell& snr = cells[0];
    EXPECT_EQ(snr.AzimuthDeg, 90);
    EXPECT_EQ(snr.ElevationDeg, 30);
    EXPECT_TRUE(snr.HasSnr);
    EXPECT_FALSE(snr.Blocked);
    EXPECT_DOUBLE_EQ(snr.MeanDb, 42);
    EXPECT_EQ(snr.Colour, SnrColour(42));
    // Corners[0] lies at the cell's own elevation and azimuth, and Corners[2] at the opposite
    // corner, five degrees further in both. Each corner is placed by SkyPosition(elevation,
    // azimuth), the same way the sky view places points.
    EXPECT_EQ(snr.Corners[0], SkyPosition(30, 90));
    EXPECT_EQ(snr.Corners[2], SkyPosition(35, 95));
    const SkyLayerCell& blocked = cells[1];
    EXPECT_EQ(blocked.AzimuthDeg, 180);
    EXPECT_EQ(blocked.ElevationDeg, 20);
    EXPECT_TRUE(blocked.Blocked);
    EXPECT_FALSE(blocked.HasSnr);
}

TEST(SkyLayer, EmptyGridHasNoCells) {
    EXPECT_TRUE(SkyLayerCells(SkyGrid{}).empty());
}

} // namespace
} // namespace veltrano
