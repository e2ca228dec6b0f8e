// Tests of the latitude and longitude texts.
#include "core/geo/coordinate_format.h"

#include <limits>
#include <numbers>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double Rad(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

struct AngleCase {
    const char* Legend;
    double Radians;
    const char* Expected;
};

TEST(CoordinateFormatTest, Latitude) {
    const AngleCase kCases[] = {
        {"south", -0.5, "28\u00B038.873385S"},
        {"zero is north", 0.0, "00\u00B000.000000N"},
        {"minus zero is north", -0.0, "00\u00B000.000000N"},
        {"north example", Rad(55 + 45.123456 / 60), "55\u00B045.123456N"},
        {"pole", std::numbers::pi / 2, "90\u00B000.000000N"},
        {"just below a whole degree rounds to 60 minutes", Rad(10 - 1e-10), "09\u00B060.000000N"},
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

TEST(CoordinateFormatTest, Longitude) {
    const AngleCase kCases[] = {
        {"zero is east", 0.0, "000\u00B000.000000E"},
        {"east example", Rad(37 + 36.654321 / 60), "037\u00B036.654321E"},
        {"west", -0.5, "028\u00B038.873385W"},
        {"antimeridian from the west", -std::numbers::pi, "180\u00B000.000000W"},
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
    EXPECT_EQ(FormatLongitude(0.0).substr(3, 2), "\xC2\xB0");
}

} // namespace
} // namespace veltrano
