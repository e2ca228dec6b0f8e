// Tile layout of the scatter plot's map background.
#include "core/plot/tile_layout.h"

#include "core/geo/units.h"
#include "core/plot/plot_geometry.h"

#include <algorithm>
#include <cmath>

namespace veltrano {

namespace {

constexpr double kMercatorLimit = 85.0511287798066 * kDegToRad;

} // namespace

WorldPixel MercatorPixel(double latitude, double longitude, int zoom) {
    const double world = std::ldexp(double(kTileSize), zoom);
    const double lat = std::clamp(latitude, -kMercatorLimit, kMercatorLimit);
    const double x = (longitude + kPi) / (2 * kPi) * world;
    const double y = (1 - std::asinh(std::tan(lat)) / kPi) / 2 * world;
    return {x, y};
}

TileLayout LayoutPlotTiles(const ReferencePoint& ref, int plotZoom, int sourceMaxZoom) {
    TileLayout layout;
    plotZoom = std::clamp(plotZoom, 0, kPlotMaxZoom);
    layout.TileZoom = std::clamp(std::min(plotZoom, sourceMaxZoom), 0, kMaxTileZoom);
    // The plot's metres per pixel are taken on the same 6371 km sphere as its transform, so one
    // plot pixel spans exactly one tile pixel of the plot's zoom: the 0.11 % by which Web
    // Mercator's 6378137 m sphere is larger cancels out. Computed from the plot's own scale all
    // the same, so that the two cannot part if either changes.
    const double pixelsPerMetre = ComputePlotScale(ref, plotZoom).PixelsPerMetre;
    const double plotPixelsPerRadian =
        pixelsPerMetre * kPlotEarthRadius * std::cos(ref.RefLatitude);
    const double tilePixelsPerRadian = std::ldexp(double(kTileSize), layout.TileZoom) / (2 * kPi);
    layout.Scale = plotPixelsPerRadian / tilePixelsPerRadian;
    if (!std::isfinite(layout.Scale) || layout.Scale <= 0) return layout;

    const WorldPixel centre = MercatorPixel(ref.RefLatitude, ref.RefLongitude, layout.TileZoom);
    const int count = 1 << layout.TileZoom;
    // The world pixels the picture shows, the centre pixel's left edge at column kPlotHalf.
    const double left = centre.X - kPlotHalf / layout.Scale;
    const double top = centre.Y - kPlotHalf / layout.Scale;
    const double right = left + kPlotSize / layout.Scale;
    const double bottom = top + kPlotSize / layout.Scale;
    const int firstColumn = static_cast<int>(std::floor(left / kTileSize));
    const int lastColumn = static_cast<int>(std::floor(right / kTileSize));
    const int firstRow = std::max(0, static_cast<int>(std::floor(top / kTileSize)));
    const int lastRow = std::min(count - 1, static_cast<int>(std::floor(bottom / kTileSize)));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const double tileLeft = double(column) * kTileSize;
            const double tileTop = double(row) * kTileSize;
            const double x0 = std::max(left, tileLeft);
            const double x1 = std::min(right, tileLeft + kTileSize);
            const double y0 = std::max(top, tileTop);
            const double y1 = std::min(bottom, tileTop + kTileSize);
            if (x1 <= x0 || y1 <= y0) continue;
            TilePlacement placement;
            placement.Tile = {layout.TileZoom, ((column % count) + count) % count, row};
            placement.Source = {x0 - tileLeft, y0 - tileTop, x1 - x0, y1 - y0};
            placement.Target = {(x0 - left) * layout.Scale, (y0 - top) * layout.Scale,
                                (x1 - x0) * layout.Scale, (y1 - y0) * layout.Scale};
            layout.Tiles.push_back(placement);
        }
    }
    return layout;
}

} // namespace veltrano
