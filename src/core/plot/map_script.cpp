// Map script: the one-line script texts that drive the interactive map page.
#include "core/plot/map_script.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/geo/units.h"
#include "core/plot/plot_geometry.h"
#include "core/text/number_text.h"

namespace veltrano {

namespace {

// MapPointScript writes this prefix and ParseMapPointScript looks for it, so the two stay in step.
constexpr std::string_view kPointPrefix = "toPoint(";

constexpr int kDecimals = 7;

// Clamps to the int range before the cast, because converting a double outside that range is
// undefined. For example, 359.9 gives 359, -12.7 gives -12 and 1e12 gives the int maximum.
int TruncatedCourse(double courseDeg) {
    if (!std::isfinite(courseDeg)) return 0;
    const double truncated = std::trunc(courseDeg);
    if (truncated <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (truncated >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(truncated);
}

// Reads "  -12.345," style numbers: blanks, then the number, then `separator`.
std::optional<double> ReadNumber(std::string_view& text, char separator) {
    // from_chars takes a leading '-' but no blanks, so the padding MapPointScript writes is
    // skipped here first.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check comes before *result.ptr is read, so a number running to the end of the text
    // fails without reading past it; a number with no separator after it also fails.
    if (result.ec != std::errc{} || result.ptr == text.data() + text.size() ||
        *result.ptr != separator || !std::isfinite(value))
        return std::nullopt;
    // The +1 steps over the separator, so the next call starts at the following field.
    text.remove_prefix(static_cast<size_t>(result.ptr - text.data()) + 1);
    return value;
}

} // namespace

int32_t MapColourIndex(std::string_view colour) {
    for (size_t i = 0; i < kMapColourWords.size(); ++i)
        if (colour == kMapColourWords[i]) return static_cast<int32_t>(i);
    return 0;
}

std::string_view MapColourWord(std::string_view colour) {
    // MapColourIndex always returns an index within the four words, so this lookup stays inside
    // the array.
    return kMapColourWords[static_cast<size_t>(MapColourIndex(colour))];
}

MapTrackPoint MapTrackPointOf(const PlotPoint& point) {
    // The stored code goes through MapColourWord and then back to an index, so any unknown code
    // ends as index 0.
    return {point.Latitude * kRadToDeg, point.Longitude * kRadToDeg,
            MapColourIndex(MapColourWord(point.MapColourCode)), point.AfterGap};
}

void AppendMapPointsScript(std::string& out, std::span<const MapTrackPoint> points) {
    // The start is remembered so that a batch with every point left out can be undone without
    // touching what out held before.
    const size_t start = out.size();
    out += "addPoints([";
    bool any = false;
    for (const MapTrackPoint& point : points) {
        if (!std::isfinite(point.LatDeg) || !std::isfinite(point.LonDeg)) continue;
        if (any) out += ',';
        any = true;
        // The null pair with colour 0 is one extra triple that tells the page to break the line;
        // it is also written when the first point kept follows a gap.
        if (point.AfterGap) out += "null,null,0,";
        AppendFixed(out, point.LatDeg, kDecimals);
        out += ',';
        AppendFixed(out, point.LonDeg, kDecimals);
        out += ',';
        const bool known = point.ColourIndex >= 0 &&
                           point.ColourIndex < static_cast<int32_t>(kMapColourWords.size());
        // One character is enough because there are only four colours: indices 0..3 become
        // '0'..'3'.
        out += static_cast<char>('0' + (known ? point.ColourIndex : 0));
    }
    if (!any) {
        out.resize(start);
        return;
    }
    out += "])";
}

std::string MapCenterScript(double latDeg, double lonDeg, int zoom) {
    if (!std::isfinite(latDeg) || !std::isfinite(lonDeg)) return {};
    std::string text = "setMapCenter(";
    AppendFixed(text, latDeg, kDecimals, 10);
    text += ',';
    AppendFixed(text, lonDeg, kDecimals, 11);
    text += ',';
    // The zoom is written as given, negatives included.
    text += std::to_string(zoom);
    text += ')';
    return text;
}

std::string MapPointScript(double latDeg, double lonDeg, double courseDeg,
                           std::string_view colour) {
    if (!std::isfinite(latDeg) || !std::isfinite(lonDeg)) return {};
    std::string text(kPointPrefix);
    AppendFixed(text, latDeg, kDecimals, 10);
    text += ',';
    AppendFixed(text, lonDeg, kDecimals, 11);
    text += ',';
    text += std::to_string(TruncatedCourse(courseDeg));
    text += ",'";
    text += MapColourWord(colour);
    text += "')";
    return text;
}

std::optional<MapScriptPoint> ParseMapPointScript(std::string_view text) {
    // substr clamps its length, so a text shorter than the prefix simply fails the comparison.
    if (text.substr(0, kPointPrefix.size()) != kPointPrefix) return std::nullopt;
    text.remove_prefix(kPointPrefix.size());
    const std::optional<double> lat = ReadNumber(text, ',');
    if (!lat) return std::nullopt;
    const std::optional<double> lon = ReadNumber(text, ',');
    if (!lon) return std::nullopt;
    // Only the two coordinates are read; the course and colour after them are not checked.
    return MapScriptPoint{*lat, *lon};
}

} // namespace veltrano
