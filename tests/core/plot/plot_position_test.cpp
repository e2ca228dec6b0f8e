// Positions the scatter plot takes from the BINR, BINR2 and NMEA stores, and the report text.
#include "core/plot/plot_position.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/plot/plot_report.h"
#include "core/protocols/nmea_reader.h"
#include "support/feed.h"
#include "support/nmea_line.h"

namespace veltrano {
namespace {

// PlotPosition holds angles in radians, as the Binr2 and NMEA cases compare.
double Rad(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

TEST(PlotPositionTest, BinrPositionCourseAndSpeed) {
    BinrPvt pvt;
    pvt.Latitude = 0.97;
    pvt.Longitude = -0.12;
    pvt.Height = 151.5;
    pvt.VelNorth = 3;
    pvt.VelEast = -4;
    pvt.Status = 0x01;
    // BINR latitude, longitude and height pass through unchanged. The course is the bearing of
    // (north 3, east -4): atan2(-4, 3) = -53.13 degrees, wrapped to 306.87. The speed is sqrt(9 +
    // 16) = 5.
    const PlotPosition p = BinrPlotPosition(pvt, true, true);
    EXPECT_DOUBLE_EQ(p.Latitude, 0.97);
    EXPECT_DOUBLE_EQ(p.Longitude, -0.12);
    EXPECT_DOUBLE_EQ(p.Height, 151.5);
    EXPECT_EQ(p.MapColourCode, 1);
    ASSERT_TRUE(p.Course && p.Speed);
    EXPECT_NEAR(*p.Course, 360 - 53.130102, 1e-4);
    EXPECT_FLOAT_EQ(*p.Speed, 5);
    EXPECT_FALSE(p.FixQuality.has_value()) << "binary data leave the GGA quality alone";

    // With status 0x08 and both flags false, the position gets map colour 0 and neither a course
    // nor a speed.
    pvt.Status = 0x08; // not fresh
    const PlotPosition stale = BinrPlotPosition(pvt, false, false);
    EXPECT_EQ(stale.MapColourCode, 0);
    EXPECT_FALSE(stale.Course.has_value());
    EXPECT_FALSE(stale.Speed.has_value());
}

TEST(PlotPositionTest, CourseOfVelocity) {
    const struct {
        float North, East, Course;
    } kCases[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 45}, {0, 1, 90}, {-1, 0, 180}, {0, -1, 270}};
    // Course is measured clockwise from north in [0, 360): east is 90, south 180 and west 270. A
    // zero velocity gives 0 rather than NaN.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Course);
        EXPECT_FLOAT_EQ(CourseOfVelocity(c.North, c.East), c.Course);
    }
}

TEST(PlotPositionTest, Binr2ScaledFieldsWithFineParts) {
    Binr2Pvt pvt;
    pvt.Latitude = 557500000; // 55.75 degrees
    pvt.Longitude = -376100000;
    pvt.Fine[0] = 50;  // +5e-8 degree
    pvt.Fine[1] = -20; // -2e-8 degree
    pvt.Height = 15000;
    pvt.GeoidSeparation = 1000;
    pvt.Fine[2] = 25; // +2.5 mm
    pvt.VelNorth = 0;
    pvt.VelEast = 250; // cm/s
    pvt.Status = 0x01;
    // Angles are in 1e-7 degree, with a fine part in 1e-9 degree. Height is (15000 - 1000) cm =
    // 140 m, plus 25 * 0.1 mm = 2.5 mm. An east speed of 250 cm/s is 2.5 m/s at course 90.
    const PlotPosition p = Binr2PlotPosition(pvt, true, true);
    EXPECT_NEAR(p.Latitude, Rad(55.75 + 5e-8), 1e-15);
    EXPECT_NEAR(p.Longitude, Rad(-37.61 - 2e-8), 1e-15);
    EXPECT_NEAR(p.Height, 140.0025, 1e-9);
    EXPECT_EQ(p.MapColourCode, 1);
    EXPECT_FLOAT_EQ(*p.Course, 90);
    EXPECT_FLOAT_EQ(*p.Speed, 2.5f);
}

// In this GGA, 5545.000000 N is 55 + 45/60 = 55.75 degrees and 03736.600000 E is 37.61. The fix
// quality is 4 and the altitude is 150.25 m.
const std::string kGga = "GPGGA,120000.00,5545.000000,N,03736.600000,E,4,12,0.8,150.25,M,14.0,M,,";
// In this RMC the position is 10.5 S, 122.25 W, with 10.0 knots at course 271.5 and no height
// field.
const std::string kRmc = "GPRMC,120000.00,A,1030.000000,S,12215.000000,W,10.0,271.5,010120,,,A";
// In this GNS the position is 1.5 N, 0.75 W, with an altitude of -12.5 m.
const std::string kGns = "GNGNS,120000.00,0130.000000,N,00045.000000,W,AA,20,0.7,-12.5,14.0,,";

struct NmeaCase {
    const char* Legend;
    int32_t Source;
    std::vector<std::string> Bodies;
    double LatDeg, LonDeg, Height;
    std::optional<int32_t> FixQuality;
    int32_t MapColourCode;
};

TEST(PlotPositionTest, NmeaSourceSentence) {
    // Colour 4 appears in every case that fed the GGA with quality 4, whichever sentence gives the
    // position. Only the RMC-only case gets 0. FixQuality is set only when GGA gives the position.
    const NmeaCase kCases[] = {
        {"auto takes GGA when seen", 0, {kRmc, kGga}, 55.75, 37.61, 150.25, 4, 4},
        {"auto takes GNS before GGA", 0, {kGga, kGns, kRmc}, 1.5, -0.75, -12.5, std::nullopt, 4},
        {"auto without GGA takes RMC", 0, {kRmc}, -10.5, -122.25, 0, std::nullopt, 0},
        {"RMC chosen: height 0", kSentenceRmc, {kGga, kRmc}, -10.5, -122.25, 0, std::nullopt, 4},
        {"GGA chosen over GNS", kSentenceGga, {kGns, kGga}, 55.75, 37.61, 150.25, 4, 4},
        {"GNS chosen", kSentenceGns, {kGga, kGns}, 1.5, -0.75, -12.5, std::nullopt, 4},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        NmeaReader r;
        r.SetPositionSource(c.Source);
        for (const std::string& body : c.Bodies) {
            const auto results = test::FeedAll(r, test::BytesOf(test::NmeaLine(body)));
            // Each sentence must come out as exactly one parse result, or the reader would not
            // hold the sentences the case lists.
            ASSERT_EQ(results.size(), 1u) << body;
        }
        const PlotPosition p = NmeaPlotPosition(r, true, true);
        EXPECT_NEAR(p.Latitude, Rad(c.LatDeg), 1e-12);
        EXPECT_NEAR(p.Longitude, Rad(c.LonDeg), 1e-12);
        EXPECT_DOUBLE_EQ(p.Height, c.Height);
        EXPECT_EQ(p.FixQuality, c.FixQuality);
        EXPECT_EQ(p.MapColourCode, c.MapColourCode);
        const bool rmc = std::find(c.Bodies.begin(), c.Bodies.end(), kRmc) != c.Bodies.end();
        // Course and speed come only from RMC. Without it both are still present and equal to 0.
        // The speed 10.0 knots * 1.852 = 18.52 km/h.
        EXPECT_FLOAT_EQ(*p.Course, rmc ? 271.5f : 0.0f);
        EXPECT_FLOAT_EQ(*p.Speed, rmc ? 18.52f : 0.0f); // km/h
    }
}

TEST(PlotReportTest, TextColumn) {
    PlotReportCaptions c;
    c.Device = "SIM-1";
    c.Date = "01.01.2020";
    c.Freq = "5 Hz";
    c.Latitude = "55\u00B045.000000N";
    c.Longitude = "037\u00B036.600000E";
    c.Height = "+0150.250";
    c.N = "10";
    c.Nall = "12";
    c.Nanom = "0";
    c.Rms2D = "0.512";
    c.RmsH = "1.024";
    c.RmsV = "0.050";
    // RmsVertSpeed is the only numeric caption. 0.0125 prints with three decimals as 0.013.
    c.RmsVertSpeed = 0.0125f;
    c.DMb = "0.100 m";
    c.DMl = "-0.200 m";
    c.DMh = "0.300 m";
    const std::vector<PlotReportLine> lines = PlotReportLines(c);
    // Rows are 15 pixels apart from 15 to 240, and File: sits 25 below the last row, at 265.
    // Height, rms2D, rmsH and the two speed rms lines get a unit appended, while the delta
    // captions already carry theirs.
    const std::vector<std::pair<int, std::string>> expected = {
        {15, "Dev:  SIM-1"},
        {30, "Date: 01.01.2020"},
        {45, "Freq: 5 Hz"},
        {60, "B: 55\u00B045.000000N"},
        {75, "L: 037\u00B036.600000E"},
        {90, "H: +0150.250 m"},
        {105, "N: 10"},
        {120, "Nall: 12"},
        {135, "Nanom: 0"},
        {150, "rms2D: 0.512 m"},
        {165, "rmsH: 1.024 m"},
        {180, "rmsV: 0.050 m/s"},
        {195, "rmsVh: 0.013 m/s"},
        {210, "deltaMb: 0.100 m"},
        {225, "deltaMl: -0.200 m"},
        {240, "deltaMh: 0.300 m"},
        {265, "File:"},
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].Y, expected[i].first);
        EXPECT_EQ(lines[i].Text, expected[i].second);
    }
}

TEST(PlotReportTest, VerticalSpeedRmsLimit) {
    // Values up to 999.99 print with three decimals. Anything larger, and NaN, print as six stars.
    EXPECT_EQ(RmsVertSpeedText(999.99f), "999.990");
    EXPECT_EQ(RmsVertSpeedText(999.991f), "******");
    EXPECT_EQ(RmsVertSpeedText(0), "0.000");
    EXPECT_EQ(RmsVertSpeedText(std::nanf("")), "******");
}

} // namespace
} // namespace veltrano
