// Latitude and longitude texts of the panels (UTF-8, with the degree sign).
#include "core/geo/coordinate_format.h"
#include "core/geo/units.h"

#include <cmath>

#include "core/panels/number_text.h"

namespace veltrano {

namespace {

// Degrees that no longer fit the int of the whole-degree field (and NaN, which fails every
// comparison) print as asterisks without a hemisphere: there is no sensible value to show.
constexpr double kDegreeLimit = 2147483648.0;

// "%0Wd°%09.6lf%c" of the degrees, minutes and hemisphere, W the degree digits.
std::string FormatAngle(double rad, int degreeDigits, char positive, char negative,
                        const char* outOfRange) {
    const double deg = std::fabs(rad * 180.0 / kPi);
    if (!(deg < kDegreeLimit)) return outOfRange;
    const int whole = static_cast<int>(deg);
    // Rounded by the format, so minutes just below a whole minute show as 60.000000.
    const double minutes = (deg - whole) * 60.0;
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
