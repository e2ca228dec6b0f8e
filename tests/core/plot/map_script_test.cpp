// Tests of the interactive map's script lines: number widths, course, colour words, reading a
// point line back, and the decimal point under a comma locale.
#include "core/plot/map_script.h"

#include <clocale>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(MapScriptTest, PointLines) {
    const struct {
        const char* Legend;
        double Lat;
        double Lon;
        double Course;
        const char* Colour;
        const char* Expected;
    } kCases[] = {
        {"example position", 55.7512345, 37.6123456, 123.9, "green",
         "toPoint(55.7512345, 37.6123456,123,'green')"},
        {"south west fills the widths", -33.8567840, -151.2152970, 359.99, "red",
         "toPoint(-33.8567840,-151.2152970,359,'red')"},
        {"small numbers are padded", 1.5, -2.25, 0.0, "orange",
         "toPoint( 1.5000000, -2.2500000,0,'orange')"},
        {"rounding to seven decimals", 0.00000006, 179.99999999, 7.0, "blue",
         "toPoint( 0.0000001,180.0000000,7,'blue')"},
        {"negative course toward zero", 10.0, 20.0, -12.7, "green",
         "toPoint(10.0000000, 20.0000000,-12,'green')"},
        {"course not finite", 10.0, 20.0, kNaN, "green",
         "toPoint(10.0000000, 20.0000000,0,'green')"},
        {"course beyond int", 10.0, 20.0, 1e12, "red",
         "toPoint(10.0000000, 20.0000000,2147483647,'red')"},
        {"unknown colour", 10.0, 20.0, 1.0, "pink", "toPoint(10.0000000, 20.0000000,1,'blue')"},
        {"script in colour", 10.0, 20.0, 1.0, "red');alert(1);('",
         "toPoint(10.0000000, 20.0000000,1,'blue')"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(MapPointScript(c.Lat, c.Lon, c.Course, c.Colour), c.Expected);
    }
}

TEST(MapScriptTest, CentreLines) {
    // Centre lines use the same number format as point lines; the zoom is written as given, even
    // -1.
    EXPECT_EQ(MapCenterScript(55.7512345, 37.6123456, 22),
              "setMapCenter(55.7512345, 37.6123456,22)");
    EXPECT_EQ(MapCenterScript(-0.5, -0.25, -1), "setMapCenter(-0.5000000, -0.2500000,-1)");
    EXPECT_EQ(MapCenterScript(-89.9999999, -179.9999999, 0),
              "setMapCenter(-89.9999999,-179.9999999,0)");
}

TEST(MapScriptTest, NonFiniteCoordinatesGiveNoLine) {
    // A non-finite latitude or longitude gives an empty string for both kinds of line, whatever
    // the other coordinate is.
    for (double bad : {kNaN, kInf, -kInf}) {
        EXPECT_EQ(MapPointScript(bad, 1.0, 0.0, "red"), "");
        EXPECT_EQ(MapPointScript(1.0, bad, 0.0, "red"), "");
        EXPECT_EQ(MapCenterScript(bad, 1.0, 3), "");
        EXPECT_EQ(MapCenterScript(1.0, bad, 3), "");
    }
}

TEST(MapScriptTest, PointLineReadsBack) {
    // A line written by MapPointScript parses back to the same degrees to within seven decimals,
    // and padded fields are accepted. Any other call, and any malformed point line, yields no
    // value.
    const auto point = ParseMapPointScript(MapPointScript(-33.856784, -151.215297, 5.0, "red"));
    ASSERT_TRUE(point.has_value());
    EXPECT_DOUBLE_EQ(point->LatDeg, -33.856784);
    EXPECT_DOUBLE_EQ(point->LonDeg, -151.215297);
    const auto padded = ParseMapPointScript("toPoint( 1.5000000, -2.2500000,0,'orange')");
    ASSERT_TRUE(padded.has_value());
    EXPECT_EQ(padded->LatDeg, 1.5);
    EXPECT_EQ(padded->LonDeg, -2.25);
    for (const char* other : {"setMapCenter(1.0000000, 2.0000000,3)", "clearPath()", "toPoint(",
                              "toPoint(1.0,)", "toPoint(x, 2.0,0,'red')", "toPoint(1.0 2.0,0)"})
        EXPECT_FALSE(ParseMapPointScript(other).has_value()) << other;
}

TEST(MapScriptTest, ColourIndices) {
    // Each word's index is its position in the list. Unknown words, the empty string and a word
    // with a trailing space all give 0, so the matching is exact.
    for (size_t i = 0; i < kMapColourWords.size(); ++i)
        EXPECT_EQ(MapColourIndex(kMapColourWords[i]), static_cast<int32_t>(i));
    EXPECT_EQ(MapColourIndex("pink"), 0);
    EXPECT_EQ(MapColourIndex(""), 0);
    EXPECT_EQ(MapColourIndex("red "), 0);
}

TEST(MapScriptTest, BatchLines) {
    // Batch lines are latitude, longitude and colour index triples joined by commas without
    // padding. An index out of range becomes 0, and non-finite points are dropped. A point with
    // its gap flag set is preceded by null,null,0, which breaks the line. An empty result appends
    // nothing.
    const struct {
        const char* Legend;
        std::vector<MapTrackPoint> Points;
        const char* Expected;
    } kCases[] = {
        {"one point", {{55.7512345, 37.6123456, 2}}, "addPoints([55.7512345,37.6123456,2])"},
        {"several in order, no padding",
         {{1.5, -2.25, 0}, {-33.856784, -151.215297, 1}, {0.00000006, 179.99999999, 3}},
         "addPoints([1.5000000,-2.2500000,0,-33.8567840,-151.2152970,1,"
         "0.0000001,180.0000000,3])"},
        {"colour index out of range is blue",
         {{1, 2, 4}, {1, 2, -1}, {1, 2, 48}},
         "addPoints([1.0000000,2.0000000,0,1.0000000,2.0000000,0,1.0000000,2.0000000,0])"},
        {"points not finite are left out",
         {{kNaN, 1, 1}, {2, 3, 1}, {4, kInf, 2}},
         "addPoints([2.0000000,3.0000000,1])"},
        {"nothing left gives no line", {{kNaN, 1, 1}, {1, -kInf, 1}}, ""},
        {"a point after a gap breaks the line before it",
         {{1, 2, 0, true}, {3, 4, 1}, {5, 6, 2, true}},
         "addPoints([null,null,0,1.0000000,2.0000000,0,3.0000000,4.0000000,1,"
         "null,null,0,5.0000000,6.0000000,2])"},
        {"empty batch gives no line", {}, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        // The text starts as x; so the test shows the batch is appended after what was there
        // rather than written over it.
        std::string text = "x;";
        AppendMapPointsScript(text, c.Points);
        EXPECT_EQ(text, std::string("x;") + c.Expected);
    }
}

// Stored points are radians with the plot's colour code; the page gets degrees and the index of
// the colour word the live points get.
TEST(MapScriptTest, StoredPointsKeepTheirColour) {
    const struct {
        int32_t Code;
        std::string_view Word;
    } kCodes[] = {{1, "red"}, {4, "green"}, {5, "orange"}, {0, "blue"}, {6, "blue"}};
    for (const auto& c : kCodes) {
        // PlotPoint holds radians, so 0.5 becomes 0.5 * 180 / pi degrees and -1.0 becomes -180 /
        // pi. Codes 1, 4 and 5 map to red, green and orange; 0 and 6 map to blue.
        const MapTrackPoint point =
            MapTrackPointOf(PlotPoint{0.5, -1.0, 100.0, c.Code, false, false});
        EXPECT_DOUBLE_EQ(point.LatDeg, 0.5 * 180.0 / 3.14159265358979323846);
        EXPECT_DOUBLE_EQ(point.LonDeg, -180.0 / 3.14159265358979323846);
        EXPECT_EQ(kMapColourWords[static_cast<size_t>(point.ColourIndex)], c.Word) << c.Code;
    }
}

// The page reads JavaScript numbers: a comma from the C or C++ locale would break every line.
TEST(MapScriptTest, PointWhateverTheLocale) {
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The C++ global locale gets a comma decimal point, and so does the C numeric locale when it
    // is available. german only reports whether the C locale could be set.
    std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const std::string line = MapPointScript(55.7512345, 37.6123456, 123.9, "green");
    std::string batch;
    const MapTrackPoint points[] = {{55.7512345, 37.6123456, 2}, {-1.5, 2.25, 1}};
    AppendMapPointsScript(batch, points);
    // Both locales are restored before any check, so a failing check cannot leave the comma in
    // place for later tests.
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(std::locale::classic());
    EXPECT_EQ(line, "toPoint(55.7512345, 37.6123456,123,'green')") << "C locale set: " << german;
    EXPECT_EQ(batch, "addPoints([55.7512345,37.6123456,2,-1.5000000,2.2500000,1])");
}

} // namespace
} // namespace veltrano
