// Tests of the NMEA field readers: numbers, angles and the time-of-day text.
#include "core/geo/nmea_fields.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

// Only decimal text is read. Blanks and one sign may lead, anything after the number is ignored,
// and no number gives 0. An exponent too large gives infinity, one too small gives 0.
TEST(NmeaFieldNumberTest, ReadsLikeStrtod) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* Legend;
        std::string_view Field;
        double Expected;
    } kCases[] = {
        {"empty", "", 0.0},
        {"decimal", "1.7", 1.7},
        {"negative", "-30.40", -30.40},
        {"leading zeros", "08704.08478", 8704.08478},
        {"leading blanks and plus", " \t+2.5", 2.5},
        {"plus then minus is no number", "+-2.5", 0.0},
        {"trailing text ignored", "12.5M", 12.5},
        {"only a point", ".", 0.0},
        {"starts with a point", ".25", 0.25},
        {"text", "M", 0.0},
        {"exponent", "1.5e2", 150.0},
        {"overflow", "1e999", inf},
        {"negative overflow", "-1e999", -inf},
        {"underflow", "1e-999", 0.0},
        {"hexadecimal is not read", "0x1A", 0.0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(NmeaFieldNumber(c.Field), c.Expected);
    }
}

TEST(NmeaFieldNumberTest, StopsAtTheEndOfTheView) {
    // The digits after the view belong to the next field and must not be read.
    const std::string_view line = "12.34,56";
    EXPECT_EQ(NmeaFieldNumber(line.substr(0, 3)), 12.0);
    EXPECT_EQ(NmeaFieldNumber(line.substr(0, 4)), 12.3);
    // Without a terminating zero, reading past the one-character view would take the 2 as well and
    // give 42.
    const char noTerminator[] = {'4', '2'};
    EXPECT_EQ(NmeaFieldNumber(std::string_view(noTerminator, 1)), 4.0);
}

// The first DegreeDigits characters are whole degrees and the rest are minutes, divided by 60:
// "4552.65403" is 45 + 52.65403 / 60 = 45.877567, negated for S. Only the exact hemisphere texts S
// and W negate. A field shorter than the degree digits gives 0, and unreadable degrees or minutes
// count as 0.
TEST(NmeaAngleDegreesTest, DegreesAndMinutes) {
    const struct {
        const char* Legend;
        std::string_view Field;
        int DegreeDigits;
        std::string_view Hemisphere;
        double Expected;
    } kCases[] = {
        {"north latitude", "2037.72792", 2, "N", 20 + 37.72792 / 60},
        {"south latitude", "4552.65403", 2, "S", -(45 + 52.65403 / 60)},
        {"west longitude", "08704.08478", 3, "W", -(87 + 4.08478 / 60)},
        {"east longitude", "17030.00668", 3, "E", 170 + 30.00668 / 60},
        {"empty hemisphere", "2037.5", 2, "", 20 + 37.5 / 60},
        {"hemisphere must be exactly S", "2037.5", 2, "SS", 20 + 37.5 / 60},
        {"lower-case s is not south", "2037.5", 2, "s", 20 + 37.5 / 60},
        {"degrees only", "20", 2, "S", -20.0},
        {"empty field", "", 2, "N", 0.0},
        {"too short", "2", 2, "S", 0.0},
        {"too short for longitude", "08", 3, "W", 0.0},
        {"no minutes digits", "20.", 2, "N", 20.0},
        {"garbage minutes", "20ab", 2, "N", 20.0},
        {"garbage degrees", "ab37.5", 2, "N", 37.5 / 60},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_DOUBLE_EQ(NmeaAngleDegrees(c.Field, c.DegreeDigits, c.Hemisphere), c.Expected);
    }
}

TEST(NmeaAngleDegreesTest, KeepsTheFieldsPrecision) {
    // Eight decimals of minutes, as RTK receivers send them: 1e-8 min is about 2e-5 m.
    const double lat = NmeaAngleDegrees("4134.49795460", 2, "N");
    // 41 + 34.49795460 / 60 = 41.57496591, so no digit of the eight-decimal minutes may be lost.
    EXPECT_NEAR(lat, 41.5749659100, 1e-12);
}

// The field is cut after two and after four characters, and at most five characters follow the
// second colon. Both colons are written even when the parts around them are empty.
TEST(NmeaTimeTextTest, ColonsBetweenHoursMinutesSeconds) {
    const struct {
        const char* Legend;
        std::string_view Field;
        const char* Expected;
    } kCases[] = {
        {"hundredths", "193221.00", "19:32:21.00"},
        {"thousandths are cut to five characters", "142819.299", "14:28:19.29"},
        {"tenths", "120010.4", "12:00:10.4"},
        {"whole seconds", "235959", "23:59:59"},
        {"empty", "", "::"},
        {"hours only", "19", "19::"},
        {"three characters", "193", "19:3:"},
        {"five characters", "19322", "19:32:2"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(NmeaTimeText(c.Field), c.Expected);
    }
}

} // namespace
} // namespace veltrano
