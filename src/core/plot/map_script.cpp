// Map script: the one-line script texts that drive the interactive map page.
#include "core/plot/map_script.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace veltrano {

namespace {

constexpr std::string_view kPointPrefix = "toPoint(";

// printf's "%W.7f" without printf, so that no C locale can turn the point into a comma.
void AppendFixed(std::string& out, double value, size_t width) {
    char buffer[400]; // enough for the largest double in fixed notation
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 7);
    const size_t length = static_cast<size_t>(result.ptr - buffer);
    if (length < width) out.append(width - length, ' ');
    out.append(buffer, length);
}

int TruncatedCourse(double courseDeg) {
    if (!std::isfinite(courseDeg)) return 0;
    const double truncated = std::trunc(courseDeg);
    if (truncated <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (truncated >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(truncated);
}

// Reads "  -12.345," style numbers: blanks, then the number, then `separator`.
std::optional<double> ReadNumber(std::string_view& text, char separator) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{} || result.ptr == text.data() + text.size() ||
        *result.ptr != separator || !std::isfinite(value))
        return std::nullopt;
    text.remove_prefix(static_cast<size_t>(result.ptr - text.data()) + 1);
    return value;
}

} // namespace

std::string_view MapColourWord(std::string_view colour) {
    for (std::string_view word : {"red", "green", "orange", "blue"})
        if (colour == word) return word;
    return "blue";
}

std::string MapCenterScript(double latDeg, double lonDeg, int zoom) {
    if (!std::isfinite(latDeg) || !std::isfinite(lonDeg)) return {};
    std::string text = "setMapCenter(";
    AppendFixed(text, latDeg, 10);
    text += ',';
    AppendFixed(text, lonDeg, 11);
    text += ',';
    text += std::to_string(zoom);
    text += ')';
    return text;
}

std::string MapPointScript(double latDeg, double lonDeg, double courseDeg,
                           std::string_view colour) {
    if (!std::isfinite(latDeg) || !std::isfinite(lonDeg)) return {};
    std::string text(kPointPrefix);
    AppendFixed(text, latDeg, 10);
    text += ',';
    AppendFixed(text, lonDeg, 11);
    text += ',';
    text += std::to_string(TruncatedCourse(courseDeg));
    text += ",'";
    text += MapColourWord(colour);
    text += "')";
    return text;
}

std::optional<MapScriptPoint> ParseMapPointScript(std::string_view text) {
    if (text.substr(0, kPointPrefix.size()) != kPointPrefix) return std::nullopt;
    text.remove_prefix(kPointPrefix.size());
    const std::optional<double> lat = ReadNumber(text, ',');
    if (!lat) return std::nullopt;
    const std::optional<double> lon = ReadNumber(text, ',');
    if (!lon) return std::nullopt;
    return MapScriptPoint{*lat, *lon};
}

} // namespace veltrano
