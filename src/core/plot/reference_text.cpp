// Reference point edit texts: writing, checking and reading back, and the double-click move.
#include "core/plot/reference_text.h"
#include "core/geo/units.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/geo/nmea_fields.h"
#include "core/plot/plot_geometry.h"

namespace veltrano {

namespace {

constexpr long long kMicroMinutesPerDegree = 60000000;
constexpr double kMaxMinutes = 59.999999;
// Whole degrees that still print; anything beyond (and NaN) shows asterisks.
constexpr double kDegreeLimit = 1e7;
constexpr char kBlank = ' ';
// Stand-in for a character beyond ASCII (the degree sign) once the text is counted by
// characters: it is neither a blank, a digit nor a hemisphere letter.
constexpr char kOther = '\x7f';

std::string AngleText(double rad, int digits, char positive, char negative) {
    const double deg = std::fabs(rad * 180.0 / kPi);
    if (!(deg < kDegreeLimit)) return std::string(digits, '*') + "\xC2\xB0**.******";
    const long long micro = std::llround(deg * 60.0 * 1e6);
    const long long whole = micro / kMicroMinutesPerDegree;
    const double minutes = static_cast<double>(micro % kMicroMinutesPerDegree) / 1e6;
    char text[48];
    std::snprintf(text, sizeof text, "%0*lld\xC2\xB0%09.6lf%c", digits, whole, minutes,
                  rad >= 0 ? positive : negative);
    return text;
}

// Bytes of the UTF-8 sequence a lead byte starts; 1 for ASCII and stray bytes.
size_t SequenceLength(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// One character per code point: ASCII stays, everything else becomes kOther. A byte that does
// not start a valid sequence counts as one character on its own.
std::string CharactersOf(std::string_view text) {
    std::string chars;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<uint8_t>(text[i]);
        size_t length = SequenceLength(b);
        bool valid = i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80;
        if (!valid) length = 1;
        chars += b < 0x80 ? static_cast<char>(b) : kOther;
        i += length;
    }
    return chars;
}

std::optional<double> ParseAngle(std::string_view text, size_t degreeIndex, char positive,
                                 char negative, int limit) {
    const std::string chars = CharactersOf(text);
    const size_t n = chars.size();
    // Room for the degrees, the sign and the ten characters of minutes and hemisphere.
    if (n < degreeIndex + 11) return std::nullopt;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (i != degreeIndex && chars[i] == kBlank) return std::nullopt;
    }
    const char hemisphere = chars[n - 1];
    if (hemisphere != positive && hemisphere != negative) return std::nullopt;
    int degrees = 0;
    for (size_t i = 0; i < degreeIndex && chars[i] >= '0' && chars[i] <= '9'; ++i)
        degrees = degrees * 10 + (chars[i] - '0');
    const double minutes = NmeaFieldNumber(std::string_view(chars).substr(n - 10));
    if (!(minutes >= 0 && minutes <= kMaxMinutes)) return std::nullopt;
    if (degrees > limit || (degrees == limit && minutes > 0)) return std::nullopt;
    const double angle = (degrees + minutes / 60.0) * kPi / 180.0;
    return hemisphere == negative ? -angle : angle;
}

} // namespace

std::string ReferenceLatitudeText(double latitudeRad) {
    return AngleText(latitudeRad, 2, 'N', 'S');
}

std::string ReferenceLongitudeText(double longitudeRad) {
    return AngleText(longitudeRad, 3, 'E', 'W');
}

std::string ReferenceHeightText(double heightMetres) {
    char text[48];
    std::snprintf(text, sizeof text, "%+09.3lf", heightMetres);
    return text;
}

std::optional<double> ParseReferenceLatitude(std::string_view text) {
    return ParseAngle(text, 2, 'N', 'S', 90);
}

std::optional<double> ParseReferenceLongitude(std::string_view text) {
    return ParseAngle(text, 3, 'E', 'W', 180);
}

double ParseReferenceHeight(std::string_view text) {
    std::string packed;
    for (char c : text) {
        if (c != kBlank) packed += c;
    }
    const double value = NmeaFieldNumber(packed);
    return std::isfinite(value) ? value : 0.0;
}

ReferencePoint MoveReferenceToPixel(const ReferencePoint& ref, int clickX, int clickY,
                                    double spanMetres) {
    const double m = spanMetres / kPlotSize;
    ReferencePoint moved = ref;
    moved.RefLatitude += (kPlotHalf - clickY) * m / kPlotEarthRadius;
    moved.RefLongitude += (clickX - kPlotHalf) * m / (std::cos(ref.RefLatitude) * kPlotEarthRadius);
    if (std::isfinite(moved.RefLongitude)) {
        double lon = std::remainder(moved.RefLongitude, 2 * kPi);
        if (lon <= -kPi) lon += 2 * kPi;
        moved.RefLongitude = lon;
    }
    return moved;
}

} // namespace veltrano
