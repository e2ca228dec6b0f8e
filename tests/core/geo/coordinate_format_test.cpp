// Tests of the latitude and longitude texts.
#include "core/geo/coordinate_format.h"

#include <limits>
#include <numbers>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Degrees to radians, the unit the formatters take.
double Rad(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// One formatter input in radians and the exact text it must give.
struct AngleCase {
    const char* Legend;
    double Radians;
    const char* Expected;
};

// -0.5 rad is 28.6478897565 degrees, so 28 degrees and 0.6478897565 × 60 = 38.873385 minutes,
// south because negative. Minutes are rounded to six decimals before the text is laid out:
// 59.9999999 becomes 60.000000 and carries a whole degree, on either side of the equator.
// 34.9999996 rounds up to 35.000000, but 34.9999994 stays 34.999999. Degrees that are not finite
// or do not fit an int print stars in the same layout, and minus zero prints N.
TEST(CoordinateFormatTest, Latitude) {
    const AngleCase kCases[] = {
        {"south", -0.5, "28\u00B038.873385S"},
        {"zero is north", 0.0, "00\u00B000.000000N"},
        {"minus zero is north", -0.0, "00\u00B000.000000N"},
        {"north example", Rad(55 + 45.123456 / 60), "55\u00B045.123456N"},
        {"pole", std::numbers::pi / 2, "90\u00B000.000000N"},
        {"just below a whole degree carries into it", Rad(10 - 1e-10), "10\u00B000.000000N"},
        {"5559.9999999N of a GGA", Rad(55 + 59.9999999 / 60), "56\u00B000.000000N"},
        {"south carries too", -Rad(55 + 59.9999999 / 60), "56\u00B000.000000S"},
        {"a minute carries into the next", Rad(12 + 34.9999996 / 60), "12\u00B035.000000N"},
        {"half a micro-minute below stays", Rad(12 + 34.9999994 / 60), "12\u00B034.999999N"},
        {"NaN", kNaN, "**\u00B0**.******"},
        {"plus infinity", kInf, "**\u00B0**.******"},
        {"minus infinity", -kInf, "**\u00B0**.******"},
        {"degrees beyond an int", 1e300, "**\u00B0**.******"},
        {"negative degrees beyond an int", -1e300, "**\u00B0**.******"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(FormatLatitude(c.Radians), c.Expected);
    }
}

// Longitude has three degree digits, so 180 prints in full and its stars are one wider; -pi comes
// out as 180 W.
TEST(CoordinateFormatTest, Longitude) {
    const AngleCase kCases[] = {
        {"zero is east", 0.0, "000\u00B000.000000E"},
        {"east example", Rad(37 + 36.654321 / 60), "037\u00B036.654321E"},
        {"west", -0.5, "028\u00B038.873385W"},
        {"antimeridian from the west", -std::numbers::pi, "180\u00B000.000000W"},
        {"west carries into 180", -Rad(179 + 59.9999999 / 60), "180\u00B000.000000W"},
        {"east carries into a degree", Rad(7 + 59.99999951 / 60), "008\u00B000.000000E"},
        {"NaN", kNaN, "***\u00B0**.******"},
        {"minus infinity", -kInf, "***\u00B0**.******"},
        {"degrees beyond an int", 1e300, "***\u00B0**.******"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(FormatLongitude(c.Radians), c.Expected);
    }
}

TEST(CoordinateFormatTest, DegreeSignIsUtf8) {
    // After three degree digits the degree sign takes bytes 3 and 4, in its two-byte UTF-8 form C2
    // B0.
    EXPECT_EQ(FormatLongitude(0.0).substr(3, 2), "\xC2\xB0");
}

} // namespace
} // namespace veltrano
