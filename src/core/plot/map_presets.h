// Map presets: the tile servers the map settings offer by name, with the attribution their
// usage policies ask for.
#pragma once

#include <span>
#include <string_view>

namespace veltrano {

struct MapTilePreset {
    std::string_view Name;
    std::string_view UrlTemplate; // "{key}" where the server wants the map service key
    std::string_view Attribution;
};

// The named servers, the default one first.
std::span<const MapTilePreset> MapTilePresets();

// The preset whose template is `urlTemplate`, or null for a template of the user's own.
const MapTilePreset* FindMapTilePreset(std::string_view urlTemplate);

} // namespace veltrano
