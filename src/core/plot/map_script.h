// Map script: the script texts that drive the interactive map page (centre, point, a batch of
// points, clear, show and hide), and reading a point line back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/plot/plot_point.h"

namespace veltrano {

inline constexpr std::string_view kClearPathScript = "clearPath()";
inline constexpr std::string_view kShowPointsScript = "showPoints()";
inline constexpr std::string_view kHidePointsScript = "hidePoints()";

// The point colours the page accepts, in the order of the page's colour indices.
inline constexpr std::array<std::string_view, 4> kMapColourWords = {"blue", "red", "green",
                                                                    "orange"};

// The index of `colour` in kMapColourWords; 0 ("blue") for anything else.
int32_t MapColourIndex(std::string_view colour);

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

// One point of the track as the page takes it in a batch.
struct MapTrackPoint {
    double LatDeg = 0;
    double LonDeg = 0;
    int32_t ColourIndex = 0; // into kMapColourWords
    bool AfterGap = false;   // the line breaks before this point
};

// A stored point (radians, map colour code) as the page takes it.
MapTrackPoint MapTrackPointOf(const PlotPoint& point);

// Appends "addPoints([LAT,LON,C,LAT,LON,C,...])" for the batch: seven decimals with "." whatever
// the locale, no padding, the colour index as a number (0 when out of range); a point after a
// gap is preceded by "null,null,0", where the line breaks. Points with a coordinate that is not
// finite are left out; nothing is appended when none is left.
void AppendMapPointsScript(std::string& out, std::span<const MapTrackPoint> points);

struct MapScriptPoint {
    double LatDeg = 0;
    double LonDeg = 0;
};

// The coordinates of a toPoint line as MapPointScript writes it; nullopt for any other text.
std::optional<MapScriptPoint> ParseMapPointScript(std::string_view text);

} // namespace veltrano
