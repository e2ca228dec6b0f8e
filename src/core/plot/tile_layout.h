// Which web map tiles make the scatter plot's background, and where each lands on the picture,
// so that a place's tile pixel falls on the plot pixel PlotTransform gives that place.
#pragma once

#include <vector>

#include "core/plot/map_tile_source.h"
#include "core/plot/reference_point.h"

namespace veltrano {

struct TileRect {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
};

// One tile's part on the picture: Source in the tile's own pixels (0 ... 256), Target in plot
// pixels, Target being Source scaled by the layout's Scale. Only the visible part is given.
struct TilePlacement {
    TileId Tile;
    TileRect Source;
    TileRect Target;
};

struct TileLayout {
    int TileZoom = 0; // zoom of the tiles: the plot's, or the source's highest below it
    double Scale = 1; // plot pixels per tile pixel: 2^(plot zoom - TileZoom)
    std::vector<TilePlacement> Tiles;
};

// Web Mercator position of a place (radians) in pixels of the whole world at `zoom` (256 * 2^zoom
// pixels wide), x from the antimeridian eastward, y from the north edge (latitude clamped to the
// projection's +-85.0511 degrees).
struct WorldPixel {
    double X = 0;
    double Y = 0;
};
WorldPixel MercatorPixel(double latitude, double longitude, int zoom);

// The tiles covering the plot centred on `ref` at `plotZoom` (0 ... 28) from a source whose
// tiles go up to `sourceMaxZoom`; above it the source's highest tiles are enlarged. Columns wrap
// at the antimeridian; rows beyond the poles are left out. The plot is flat while the tiles are
// Mercator: from zoom 10 on the two agree to a pixel over the whole picture.
TileLayout LayoutPlotTiles(const ReferencePoint& ref, int plotZoom, int sourceMaxZoom);

} // namespace veltrano
