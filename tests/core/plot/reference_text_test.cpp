// Reference point edits: texts written, validation of typed texts, and the double-click move.
#include "core/geo/units.h"
#include "core/plot/reference_text.h"

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/plot/plot_geometry.h"

namespace veltrano {
namespace {

// The degree sign as two UTF-8 bytes, so a text built with it is one byte longer than its count of
// characters, and the parsers must still find every digit at the right character index.
const std::string kDeg = "\xC2\xB0";

// Converts degrees to radians, the unit that the parsers return and the writers take; for example
// 90 becomes kPi / 2.
double Rad(double degrees) {
    return degrees * kPi / 180.0;
}

// One typed text and the value the edit should accept; Legend only labels the case in the failure
// trace.
struct EditCase {
    const char* Legend;
    std::string Text;
    std::optional<double> Degrees; // std::nullopt: the edit turns red
};

// Checks that a parse succeeded exactly when the case expects a value, and that the value matches
// that expectation.
void Check(const EditCase& c, std::optional<double> parsed) {
    SCOPED_TRACE(c.Legend);
    // ASSERT rather than EXPECT, so that a missing value ends the check before *parsed is read
    // from an empty optional.
    ASSERT_EQ(parsed.has_value(), c.Degrees.has_value()) << c.Text;
    if (c.Degrees) {
        // 1e-13 radians is far finer than the last written digit (1e-6 minute is about 2.9e-10
        // radians), so the parse must be essentially exact.
        EXPECT_NEAR(*parsed, Rad(*c.Degrees), 1e-13) << c.Text;
    }
}

// Latitude texts are two degree digits, the sign, two minute digits, a point, six decimals and an
// upper-case N or S. South is negative, 90 is accepted only with zero minutes, minutes must stay
// below 60, and a blank in any digit place fails, while a blank in the sign's place is accepted.
TEST(ReferenceTextTest, LatitudeEditValidation) {
    // For example "55°45.123456N" expects 55 + 45.123456 / 60, about 55.752058 degrees, and the
    // same text with S expects the negative value.
    const EditCase kCases[] = {
        {"north", "55" + kDeg + "45.123456N", 55 + 45.123456 / 60},
        {"south", "28" + kDeg + "38.873385S", -(28 + 38.873385 / 60)},
        {"pole", "90" + kDeg + "00.000000N", 90},
        {"south pole", "90" + kDeg + "00.000000S", -90},
        {"pole with minutes", "90" + kDeg + "00.000001N", std::nullopt},
        {"beyond the pole", "91" + kDeg + "00.000000N", std::nullopt},
        {"largest minutes", "55" + kDeg + "59.999999N", 55 + 59.999999 / 60},
        {"sixty minutes", "55" + kDeg + "60.000000N", std::nullopt},
        {"unfilled degree digit", "5 " + kDeg + "45.123456N", std::nullopt},
        {"unfilled minute digit", "55" + kDeg + "45.12345 N", std::nullopt},
        {"unfilled first minute digit", "55" + kDeg + " 5.123456N", std::nullopt},
        {"blank in the degree sign's place", "55 45.123456N", 55 + 45.123456 / 60},
        {"hemisphere missing", "55" + kDeg + "45.123456 ", std::nullopt},
        {"east is no latitude", "55" + kDeg + "45.123456E", std::nullopt},
        {"lower-case hemisphere", "55" + kDeg + "45.123456n", std::nullopt},
        {"too short", "5" + kDeg + "N", std::nullopt},
        {"empty", "", std::nullopt},
    };
    // Each case is parsed on its own; the SCOPED_TRACE in Check names the case that fails.
    for (const auto& c : kCases)
        Check(c, ParseReferenceLatitude(c.Text));
}

TEST(ReferenceTextTest, LongitudeEditValidation) {
    const EditCase kCases[] = {
        {"east", "037" + kDeg + "36.654321E", 37 + 36.654321 / 60},
        {"west", "122" + kDeg + "05.000000W", -(122 + 5.0 / 60)},
        {"antimeridian", "180" + kDeg + "00.000000W", -180},
        {"antimeridian with minutes", "180" + kDeg + "00.000001E", std::nullopt},
        {"beyond", "181" + kDeg + "00.000000E", std::nullopt},
        {"ninety is fine here", "090" + kDeg + "30.000000E", 90.5},
        {"blank in the degree sign's place", "037 36.654321E", 37 + 36.654321 / 60},
        {"unfilled degree digit", "03 " + kDeg + "36.654321E", std::nullopt},
        {"north is no longitude", "037" + kDeg + "36.654321N", std::nullopt},
    };
    for (const auto& c : kCases)
        Check(c, ParseReferenceLongitude(c.Text));
}

TEST(ReferenceTextTest, TextsCountTheDegreeSignAsOneCharacter) {
    // Written texts are 13 and 14 characters with the sign at index 2 and 3; in bytes they are
    // one longer, which must not shift the indices the validation uses.
    const std::string lat = ReferenceLatitudeText(Rad(55 + 45.123456 / 60));
    EXPECT_EQ(lat, "55" + kDeg + "45.123456N");
    // Thirteen characters take fourteen bytes because the degree sign is two bytes.
    EXPECT_EQ(lat.size(), 14u);
    // A negative longitude is written with W and its degree digits zero-padded to three places.
    EXPECT_EQ(ReferenceLongitudeText(Rad(-(37 + 36.654321 / 60))), "037" + kDeg + "36.654321W");
    // A blank just after the sign (character 3, byte 4) is an unfilled digit.
    EXPECT_FALSE(ParseReferenceLatitude("55" + kDeg + " 5.123456N").has_value());
    // For longitude the sign is character 3, so the blank is character 4, which is byte 5.
    EXPECT_FALSE(ParseReferenceLongitude("037" + kDeg + " 6.654321E").has_value());
    // An 8-bit degree sign (a byte that starts no UTF-8 character) is one character as well.
    const std::optional<double> latin1 = ParseReferenceLatitude("55\xB0"
                                                                "45.123456N");
    // The single-byte sign parses to the same value as the UTF-8 form.
    ASSERT_TRUE(latin1.has_value());
    EXPECT_NEAR(*latin1, Rad(55 + 45.123456 / 60), 1e-13);
}

// Writes each latitude, compares the text, then parses it back. Values just below a whole degree
// must carry: Rad(10 - 1e-10) is 9 degrees and 59.999999994 minutes, which rounds to 60.000000 and
// so must be written as 10°00.000000N.
TEST(ReferenceTextTest, WrittenTextsReadBackAsValid) {
    const struct {
        const char* Legend;
        double Radians;
        const char* Latitude;
    } kCases[] = {
        {"zero", 0.0, "00\u00B000.000000N"},
        {"south", -0.5, "28\u00B038.873385S"},
        {"just below a whole degree carries", Rad(10 - 1e-10), "10\u00B000.000000N"},
        {"just below a whole degree, south", Rad(-(55 - 1e-9)), "55\u00B000.000000S"},
        {"pole", kPi / 2, "90\u00B000.000000N"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        const std::string text = ReferenceLatitudeText(c.Radians);
        EXPECT_EQ(text, c.Latitude);
        const std::optional<double> back = ParseReferenceLatitude(text);
        ASSERT_TRUE(back.has_value());
        // The tolerance is one unit of the last minute decimal (1e-6 minute), expressed in
        // radians.
        EXPECT_NEAR(*back, c.Radians, Rad(1e-6 / 60));
    }
    // -kPi is written as 180° west.
    EXPECT_EQ(ReferenceLongitudeText(-kPi), "180\u00B000.000000W");
    // A NaN angle is written with asterisks in every digit place and no hemisphere letter.
    EXPECT_EQ(ReferenceLatitudeText(std::nan("")), "**\u00B0**.******");
}

// Heights are written as a sign, four integer digits, a point and three decimals. On reading,
// blanks inside the field are accepted, an all-blank field gives 0, and an unreadable text such as
// "abc" gives 0 instead of failing.
TEST(ReferenceTextTest, HeightText) {
    EXPECT_EQ(ReferenceHeightText(12.5), "+0012.500");
    EXPECT_EQ(ReferenceHeightText(-3.25), "-0003.250");
    EXPECT_EQ(ReferenceHeightText(0), "+0000.000");
    EXPECT_DOUBLE_EQ(ParseReferenceHeight("+0012.500"), 12.5);
    EXPECT_DOUBLE_EQ(ParseReferenceHeight("-0003.250"), -3.25);
    EXPECT_DOUBLE_EQ(ParseReferenceHeight("+12  .5  "), 12.5);
    EXPECT_DOUBLE_EQ(ParseReferenceHeight("     .   "), 0);
    EXPECT_DOUBLE_EQ(ParseReferenceHeight("abc"), 0);
}

TEST(ReferenceTextTest, DoubleClickMovesTheReferenceToThePixel) {
    // A plot 307 pixels wide spanning 307 metres, with pixel 153 as its centre.
    const double span = 307.0; // one metre per pixel
    const ReferencePoint ref{Rad(60), Rad(10), 42};
    // A double-click on the centre pixel leaves the reference unchanged.
    EXPECT_EQ(MoveReferenceToPixel(ref, 153, 153, span), ref);
    // 100 pixels up is 100 m north, so the latitude grows by 100 / kPlotEarthRadius radians while
    // the longitude and height stay the same.
    const ReferencePoint up = MoveReferenceToPixel(ref, 153, 53, span);
    EXPECT_NEAR(up.RefLatitude, Rad(60) + 100 / kPlotEarthRadius, 1e-15);
    EXPECT_DOUBLE_EQ(up.RefLongitude, Rad(10));
    EXPECT_DOUBLE_EQ(up.RefHeight, 42);
    // East at 60 degrees: the parallel is half the meridian, so 100 m is twice the angle.
    const ReferencePoint right = MoveReferenceToPixel(ref, 253, 153, span);
    // 100 m / (R cos 60°) = 200 / R radians.
    EXPECT_NEAR(right.RefLongitude, Rad(10) + 200 / kPlotEarthRadius, 1e-14);
    EXPECT_DOUBLE_EQ(right.RefLatitude, Rad(60));
}

TEST(ReferenceTextTest, DoubleClickWrapsTheLongitude) {
    const double span = SpanMetres(0, 0); // zoom 0: 156 km per pixel
    // Pixel 306 lies 153 pixels east of the centre, about 23.9e6 m at this span. That is more than
    // kPi radians, so the result is wrapped by subtracting 2 * kPi and ends up negative.
    const ReferencePoint moved = MoveReferenceToPixel({0, 0, 0}, 306, 153, span);
    const double expected = 153 * span / 307 / kPlotEarthRadius - 2 * kPi;
    EXPECT_NEAR(moved.RefLongitude, expected, 1e-12);
    EXPECT_LT(moved.RefLongitude, 0);
    // Three pixels (4.2 degrees) west of 179 W is 176.8 E.
    const ReferencePoint west = MoveReferenceToPixel({0, Rad(-179), 0}, 150, 153, span);
    // Going west past -180 degrees wraps by adding 2 * kPi.
    EXPECT_NEAR(west.RefLongitude, Rad(-179) - 3 * span / 307 / kPlotEarthRadius + 2 * kPi, 1e-12);
    EXPECT_GT(west.RefLongitude, Rad(176));
    // The latitude is not limited.
    const ReferencePoint over = MoveReferenceToPixel({Rad(89), 0, 0}, 153, 0, span);
    EXPECT_GT(over.RefLatitude, kPi / 2);
}

} // namespace
} // namespace veltrano
