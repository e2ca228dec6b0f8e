// Map tiles: which tile URL templates the interactive map accepts, and the tile layer (URL with
// the map service key filled in, attribution) the page is given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrano {

// The public OpenStreetMap tile server; its usage policy asks for kOsmAttribution linked to
// kOsmCopyrightLink on every map.
inline constexpr const char* kDefaultMapTileUrl = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
inline constexpr const char* kOsmAttribution = "\u00A9 OpenStreetMap contributors";
inline constexpr const char* kOsmCopyrightLink = "https://www.openstreetmap.org/copyright";

// Written in a template where the map service key goes; filled in only when the page loads.
inline constexpr std::string_view kMapKeyPlaceholder = "{key}";

// True for an XYZ template the map can use: "http://" or "https://" (any case), a non-empty
// host part, "{z}", "{x}" and "{y}", and no blanks, control bytes, quotes, backslashes or angle
// brackets.
bool IsMapTileUrlTemplate(std::string_view urlTemplate);

// True when the template asks for the map service key.
bool MapTileUrlNeedsKey(std::string_view urlTemplate);

struct MapTileLayer {
    std::string Url;             // "" draws no tiles: the track still draws on a blank map
    std::string Attribution;     // plain text shown in the map's corner
    std::string AttributionLink; // "" or an https address the attribution links to
};

// The layer for `urlTemplate` (kDefaultMapTileUrl when that is not a usable template): the
// default server with the OpenStreetMap attribution, any other with the user's `attribution`. With
// "{key}" in the template the key rules of the static map apply: no key gives no tiles at all; the
// key is percent-encoded; plain "http://" is kept only for a loopback host, any other is upgraded
// to https, since the key travels in the address.
MapTileLayer MakeMapTileLayer(std::string_view urlTemplate, std::string_view attribution,
                              const std::optional<std::string>& key);

// A tile's address from a layer's Url: {z}, {x} and {y} replaced by the numbers, and "{s}" (a
// server letter some templates ask for) by "a".
std::string MapTileAddress(std::string_view layerUrl, int z, int x, int y);

} // namespace veltrano
