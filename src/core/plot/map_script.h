// Map script: the one-line script texts that drive the interactive map page (centre, point,
// clear, show and hide), and reading a point line back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrano {

inline constexpr std::string_view kClearPathScript = "clearPath()";
inline constexpr std::string_view kShowPointsScript = "showPoints()";
inline constexpr std::string_view kHidePointsScript = "hidePoints()";

// The point colours the page accepts. Anything else becomes "blue", so that no text from outside
// this set ever reaches the script.
std::string_view MapColourWord(std::string_view colour);

// "setMapCenter(LAT,LON,ZOOM)": LAT right-aligned in 10 characters, LON in 11, both with seven
// decimals and "." whatever the locale; a zoom below 0 keeps the map's zoom. "" (no line) when a
// coordinate is not finite.
std::string MapCenterScript(double latDeg, double lonDeg, int zoom);

// "toPoint(LAT,LON,COURSE,'COLOUR')" with the numbers as for the centre, the course (degrees)
// truncated toward zero (0 when not finite) and the colour through MapColourWord. "" when a
// coordinate is not finite.
std::string MapPointScript(double latDeg, double lonDeg, double courseDeg, std::string_view colour);

struct MapScriptPoint {
    double LatDeg = 0;
    double LonDeg = 0;
};

// The coordinates of a toPoint line as MapPointScript writes it; nullopt for any other text.
std::optional<MapScriptPoint> ParseMapPointScript(std::string_view text);

} // namespace veltrano
