// Where map tiles come from: an http(s) tile server, a local folder of z/x/y.png files or an
// MBTiles file; the tile numbers that are valid for each zoom, and how a tile is named there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrano {

enum class MapTileSourceKind {
    Invalid, // none of the others: the default server is used instead
    Server,  // an http(s) XYZ template (IsMapTileUrlTemplate)
    Folder,  // an absolute path of a folder holding <z>/<x>/<y>.png
    MbTiles, // an absolute path of a file ending in ".mbtiles" (any case)
};

// What the MapTileUrl setting names. A local path must be absolute ("/..." or a drive letter
// with "\" or "/") and free of control bytes; a relative path would depend on the folder the
// program was started in.
MapTileSourceKind ClassifyMapTileSource(std::string_view source);

// The highest zoom level any tile source may have, and the one assumed for tile servers, whose
// policies rarely offer more.
inline constexpr int kMaxTileZoom = 30;
inline constexpr int kServerTileMaxZoom = 19;
inline constexpr int kTileSize = 256; // pixels, width and height of one tile

struct TileId {
    int Z = 0;
    int X = 0;
    int Y = 0;
    bool operator==(const TileId&) const = default;
};

// True for 0 <= Z <= kMaxTileZoom and X, Y in 0 ... 2^Z - 1.
bool IsValidTile(const TileId& tile);

// "z/x/y" with three decimal numbers of a valid tile (an optional ".png" after y), else
// nullopt: no signs, blanks, dots or other segments, so that nothing read from a request can
// name a file outside the tile folder.
std::optional<TileId> ParseTilePath(std::string_view path);

// "<z>/<x>/<y>.png" of a valid tile, relative to the tile folder.
std::string TileFileName(const TileId& tile);

// The row an MBTiles file keeps the tile in: its rows count from the south (TMS).
int64_t MbTilesRow(const TileId& tile);

} // namespace veltrano
