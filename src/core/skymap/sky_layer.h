// The sky view's layer of S/N: the run's 5° cells as the plot draws them under the satellites,
// each a quadrilateral in plot pixels, coloured by its mean S/N or marked obstructed.
#pragma once

#include <array>
#include <vector>

#include "core/common/rgb.h"
#include "core/plot/plot_geometry.h"

namespace veltrano {

class SkyGrid;

struct SkyLayerCell {
    int AzimuthDeg = 0; // the cell's lower corner
    int ElevationDeg = 0;
    // Corners in plot pixels: (az, el), (az + 5, el), (az + 5, el + 5), (az, el + 5).
    std::array<PlotPixel, 4> Corners{};
    bool Blocked = false; // obstructed: drawn hatched
    double MeanDb = 0;    // over every system and band, weighted by their counts
    Rgb Colour;           // SnrColour(MeanDb); unused for a blocked cell without S/N
    bool HasSnr = false;
};

// The cells that have S/N values or are obstructed.
std::vector<SkyLayerCell> SkyLayerCells(const SkyGrid& grid);

} // namespace veltrano
