// Map presets: the tile servers the map settings offer by name.
#include "core/plot/map_presets.h"

#include <array>

#include "core/plot/map_tile_url.h"

namespace veltrano {

namespace {

// The order of this table is the order MapTilePresets returns, so the OpenStreetMap entry must
// stay first; in the fourth template, "{key}" is where the map service key goes.
constexpr std::array kPresets{
    MapTilePreset{"OpenStreetMap", kDefaultMapTileUrl, kOsmAttribution},
    MapTilePreset{"OpenTopoMap (terrain)", "https://tile.opentopomap.org/{z}/{x}/{y}.png",
                  "Map data \u00A9 OpenStreetMap contributors, SRTM; style \u00A9 OpenTopoMap "
                  "(CC-BY-SA)"},
    MapTilePreset{"Humanitarian (OpenStreetMap France)",
                  "https://tile.openstreetmap.fr/hot/{z}/{x}/{y}.png",
                  "\u00A9 OpenStreetMap contributors; tiles by Humanitarian OpenStreetMap Team, "
                  "hosted by OpenStreetMap France"},
    MapTilePreset{"Thunderforest Outdoors (needs a key)",
                  "https://tile.thunderforest.com/outdoors/{z}/{x}/{y}.png?apikey={key}",
                  "Maps \u00A9 Thunderforest, data \u00A9 OpenStreetMap contributors"},
};

} // namespace

std::span<const MapTilePreset> MapTilePresets() {
    return kPresets;
}

// Templates are compared as whole, case-sensitive texts, so a template that differs by a single
// character counts as the user's own and gives null. The returned pointer refers to the static
// table and stays valid.
const MapTilePreset* FindMapTilePreset(std::string_view urlTemplate) {
    for (const MapTilePreset& preset : kPresets)
        if (preset.UrlTemplate == urlTemplate) return &preset;
    return nullptr;
}

} // namespace veltrano
