// Tile sources: what a MapTileUrl setting names, and tile numbers, names and rows.
#include "core/plot/map_tile_source.h"

#include "core/plot/map_tile_url.h"

#include <charconv>

namespace veltrano {

namespace {

// A name that is only ".mbtiles" gives false. The suffix is lowercased in ASCII only, so
// "Track.MBTILES" counts.
bool EndsWithMbTiles(std::string_view text) {
    constexpr std::string_view kSuffix = ".mbtiles";
    if (text.size() <= kSuffix.size()) return false;
    const std::string_view tail = text.substr(text.size() - kSuffix.size());
    for (size_t i = 0; i < kSuffix.size(); ++i) {
        const char c =
            tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
        if (c != kSuffix[i]) return false;
    }
    return true;
}

// Takes a path starting with "/" or a drive letter, colon and slash or backslash, such as
// "C:\maps" or "d:/tiles"; a path starting with two backslashes is not taken.
bool IsAbsolutePath(std::string_view text) {
    if (!text.empty() && text.front() == '/') return true;
    const bool letter = text.size() >= 3 &&
                        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    return letter && text[1] == ':' && (text[2] == '\\' || text[2] == '/');
}

bool HasControlBytes(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so UTF-8 paths are allowed.
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

// A decimal number of at most 10 digits, nothing else.
std::optional<int64_t> Number(std::string_view text) {
    // Ten digits at most means 9,999,999,999 at most, which fits in int64. With only digits
    // checked first, the from_chars result needs no check.
    if (text.empty() || text.size() > 10) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

MapTileSourceKind ClassifyMapTileSource(std::string_view source) {
    // Templates are tested first, so a text that IsMapTileUrlTemplate accepts is a server even if
    // it ends in ".mbtiles".
    if (IsMapTileUrlTemplate(source)) return MapTileSourceKind::Server;
    if (!IsAbsolutePath(source) || HasControlBytes(source)) return MapTileSourceKind::Invalid;
    return EndsWithMbTiles(source) ? MapTileSourceKind::MbTiles : MapTileSourceKind::Folder;
}

bool IsValidTile(const TileId& tile) {
    if (tile.Z < 0 || tile.Z > kMaxTileZoom) return false;
    // Each side has 2^Z tiles; for example, Z=3 allows X and Y from 0 to 7.
    const int64_t count = int64_t{1} << tile.Z;
    return tile.X >= 0 && tile.Y >= 0 && tile.X < count && tile.Y < count;
}

std::optional<TileId> ParseTilePath(std::string_view path) {
    constexpr std::string_view kPng = ".png";
    // The ".png" is optional; a path that is only ".png" keeps it and then fails for lack of
    // slashes.
    if (path.size() > kPng.size() && path.substr(path.size() - kPng.size()) == kPng)
        path.remove_suffix(kPng.size());
    const size_t first = path.find('/');
    if (first == std::string_view::npos) return std::nullopt;
    const size_t second = path.find('/', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto z = Number(path.substr(0, first));
    const auto x = Number(path.substr(first + 1, second - first - 1));
    // y takes everything after the second slash, so "3/5/2/1" fails because "2/1" is not a number.
    const auto y = Number(path.substr(second + 1));
    if (!z || !x || !y || *z > kMaxTileZoom) return std::nullopt;
    const TileId tile{static_cast<int>(*z), static_cast<int>(*x), static_cast<int>(*y)};
    // The zoom is bounded before its cast; x and y are compared back with their 64-bit values
    // after the cast, so a value that does not survive the narrowing is rejected.
    if (tile.X != *x || tile.Y != *y || !IsValidTile(tile)) return std::nullopt;
    return tile;
}

std::string TileFileName(const TileId& tile) {
    // ParseTilePath reverses this: {3,5,2} gives "3/5/2.png", which reads back as the same tile.
    return std::to_string(tile.Z) + "/" + std::to_string(tile.X) + "/" + std::to_string(tile.Y) +
           ".png";
}

int64_t MbTilesRow(const TileId& tile) {
    // MBTiles counts rows from the bottom, so Y is flipped: at Z=3, Y=2 becomes 8-1-2=5.
    return (int64_t{1} << tile.Z) - 1 - tile.Y;
}

} // namespace veltrano
