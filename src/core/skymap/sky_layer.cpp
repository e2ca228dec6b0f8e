// The sky view's S/N cells: the grid's systems and bands merged per cell, placed on the plot.
#include "core/skymap/sky_layer.h"

#include "core/plot/sky_geometry.h"
#include "core/skymap/sky_grid.h"
#include "core/skymap/snr_colour.h"

namespace veltrano {

// All systems and bands are merged into one count-weighted mean per cell. The local index runs
// azimuth-major (az/5*18 + el/5), unlike the grid's own row order, and never leaves this function.
std::vector<SkyLayerCell> SkyLayerCells(const SkyGrid& grid) {
    struct Sum {
        double Weighted = 0;
        double Count = 0;
    };
    std::vector<Sum> sums(static_cast<size_t>(kSkyAzimuthCells) * kSkyElevationCells);
    const auto index = [](int az, int el) {
        return (az / kSkyCellDeg) * kSkyElevationCells + el / kSkyCellDeg;
    };
    for (const SkyCell& c : grid.Cells()) {
        // Azimuth and elevation outside the grid are skipped so the index stays within sums.
        if (c.Count == 0 || c.AzimuthDeg < 0 || c.AzimuthDeg >= 360 || c.ElevationDeg < 0 ||
            c.ElevationDeg >= 90)
            continue;
        Sum& s = sums[index(c.AzimuthDeg, c.ElevationDeg)];
        s.Weighted += c.Mean * c.Count;
        s.Count += c.Count;
    }
    std::vector<SkyLayerCell> cells;
    for (int az = 0; az < 360; az += kSkyCellDeg) {
        for (int el = 0; el < 90; el += kSkyCellDeg) {
            const double half = kSkyCellDeg / 2.0;
            const Sum& s = sums[index(az, el)];
            SkyLayerCell cell;
            // Probed at the cell's centre, e.g. the cell from az 0, el 10 is probed at 2.5, 12.5.
            cell.Blocked = grid.Blocked(az + half, el + half);
            cell.HasSnr = s.Count > 0;
            if (!cell.HasSnr && !cell.Blocked) continue;
            cell.AzimuthDeg = az;
            cell.ElevationDeg = el;
            const int az2 = az + kSkyCellDeg, el2 = el + kSkyCellDeg;
            // Corners go lower-left, lower-right, upper-right, upper-left in azimuth and
            // elevation, so the outline closes around the cell.
            cell.Corners = {SkyPosition(el, az), SkyPosition(el, az2), SkyPosition(el2, az2),
                            SkyPosition(el2, az)};
            if (cell.HasSnr) {
                cell.MeanDb = s.Weighted / s.Count;
                cell.Colour = SnrColour(cell.MeanDb);
            }
            cells.push_back(cell);
        }
    }
    return cells;
}

} // namespace veltrano
