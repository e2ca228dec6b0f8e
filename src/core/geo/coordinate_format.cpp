// Latitude and longitude texts of the panels (UTF-8, with the degree sign).
#include "core/geo/coordinate_format.h"
#include "core/geo/units.h"

#include <cmath>
#include <cstdint>

#include "core/text/number_text.h"

namespace veltrano {

namespace {

// Degrees that no longer fit the int of the whole-degree field (and NaN, which fails every
// comparison) print as asterisks without a hemisphere: there is no sensible value to show.
constexpr double kDegreeLimit = 2147483648.0;

constexpr int64_t kMicroMinutesPerDegree = 60'000'000;

// "%0Wd°%09.6lf%c" of the degrees, minutes and hemisphere, W the degree digits. The minutes are
// rounded to the printed micro-minute before they are split from the degrees, so a value just
// below a whole degree carries into it instead of showing 60 minutes.
std::string FormatAngle(double rad, int degreeDigits, char positive, char negative,
                        const char* outOfRange) {
    const double deg = std::fabs(rad * 180.0 / kPi);
    if (!(deg < kDegreeLimit)) return outOfRange;
    const auto micro = static_cast<int64_t>(std::llround(deg * 60.0 * 1e6));
    const int64_t whole = micro / kMicroMinutesPerDegree;
    const double minutes = static_cast<double>(micro % kMicroMinutesPerDegree) / 1e6;
    std::string text;
    AppendInt(text, whole, degreeDigits, true);
    text += "\xC2\xB0";
    AppendFixed(text, minutes, 6, 9, true);
    text += rad >= 0 ? positive : negative;
    return text;
}

} // namespace

std::string FormatLatitude(double latitudeRad) {
    return FormatAngle(latitudeRad, 2, 'N', 'S', "**\xC2\xB0**.******");
}

std::string FormatLongitude(double longitudeRad) {
    return FormatAngle(longitudeRad, 3, 'E', 'W', "***\xC2\xB0**.******");
}

} // namespace veltrano
