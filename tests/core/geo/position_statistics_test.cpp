// Tests of the running position statistics.
#include "core/geo/position_statistics.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

// One metre of northing at the equator is 1 / kMeridianRadius rad of latitude, and one metre of
// easting is 1 / kEquatorRadius rad of longitude.
constexpr double kMeridianRadius = 6335439.327293721; // m, at the equator
constexpr double kEquatorRadius = 6378137.0;          // m

// The fixture keeps one accumulator and one result. Each call passes the flags, the position in
// radians, the height and two extra values, and returns the sample count.
class PositionStatisticsTest : public ::testing::Test {
protected:
    int Add(double lat, double lon, double height, float first = 0, float second = 0,
            uint8_t flags = 0) {
        return Stats.AccumulatePositionStats(flags, lat, lon, height, first, second, Out);
    }
    // The position values here are arbitrary; a reset call returns 0 and leaves the result
    // untouched.
    int Reset() {
        return Stats.AccumulatePositionStats(PositionStatistics::kReset, 0.3, 0.2, 10, 1, 1, Out);
    }

    PositionStatistics Stats;
    PositionStatsResult Out;
};

// The base-line fields, set directly here, are cleared by the reset too. With one sample the means
// equal that sample and the spreads are 0, while the extra values come out as their magnitudes, 3
// and 4.
TEST_F(PositionStatisticsTest, ResetClearsEverythingAndLeavesOutputsAlone) {
    Add(0.5, 0.5, 100, 2, 3);
    Add(0.5001, 0.5001, 120, 4, 5);
    Stats.BaseLineMean = 12.5;
    Stats.BaseLineCount = 7;
    Out.MeanHeight = -42;
    Out.HorizontalRms = -1;

    EXPECT_EQ(Reset(), 0);
    EXPECT_EQ(Stats.Count(), 0);
    EXPECT_EQ(Stats.BaseLineMean, 0);
    EXPECT_EQ(Stats.BaseLineCount, 0);
    EXPECT_EQ(Out.MeanHeight, -42);
    EXPECT_EQ(Out.HorizontalRms, -1);

    EXPECT_EQ(Add(0.1, -0.2, 50, 3, -4), 1);
    EXPECT_DOUBLE_EQ(Out.MeanLatitude, 0.1);
    EXPECT_DOUBLE_EQ(Out.MeanLongitude, -0.2);
    EXPECT_DOUBLE_EQ(Out.MeanHeight, 50);
    EXPECT_EQ(Out.HorizontalRms, 0);
    EXPECT_EQ(Out.NorthRms, 0);
    EXPECT_EQ(Out.EastRms, 0);
    EXPECT_EQ(Out.HeightRms, 0);
    EXPECT_FLOAT_EQ(Out.FirstRms, 3);
    EXPECT_FLOAT_EQ(Out.SecondRms, 4);
}

// Each square is taken about the new mean, so two samples 1 m apart give sqrt(0.25 / 2) m, not
// the 0.5 m of the population deviation; a long series of the same two points reaches 0.5 m.
TEST_F(PositionStatisticsTest, TwoPointsOneMetreApartInLatitude) {
    Add(0, 0, 0);
    EXPECT_EQ(Add(1 / kMeridianRadius, 0, 0), 2);
    EXPECT_NEAR(Out.NorthRms, std::sqrt(0.125), 1e-9);
    EXPECT_EQ(Out.EastRms, 0);
    EXPECT_NEAR(Out.HorizontalRms, std::sqrt(0.125), 1e-9);
    EXPECT_NEAR(Out.MeanLatitude, 0.5 / kMeridianRadius, 1e-15);

    // i % 2 alternates between the two points, 0 and 1 m north.
    for (int i = 2; i < 10000; ++i)
        Add(i % 2 / kMeridianRadius, 0, 0);
    EXPECT_NEAR(Out.HorizontalRms, 0.5, 0.005);
}

// One metre north and one east: each axis gives sqrt(0.125) m, and the horizontal figure is
// sqrt(0.125 + 0.125) = 0.5 m.
TEST_F(PositionStatisticsTest, EastAndNorthCombine) {
    Add(0, 0, 0);
    Add(1 / kMeridianRadius, 1 / kEquatorRadius, 0);
    EXPECT_NEAR(Out.EastRms, std::sqrt(0.125), 1e-6);
    EXPECT_NEAR(Out.HorizontalRms, 0.5, 1e-6);
}

// The two points are 2 × 1e-7 rad apart across the antimeridian, not nearly 2 pi. Their mean
// therefore sits at plus or minus pi, and the east spread follows the two-point rule: step ×
// radius / sqrt(2).
TEST_F(PositionStatisticsTest, LongitudeWrapsAcrossTheAntimeridian) {
    const double step = 1e-7; // rad, 0.64 m at the equator
    Add(0, std::numbers::pi - step, 0);
    Add(0, -std::numbers::pi + step, 0);
    EXPECT_NEAR(std::fabs(Out.MeanLongitude), std::numbers::pi, 1e-12);
    EXPECT_NEAR(Out.EastRms, step * kEquatorRadius / std::sqrt(2.0), 1e-6);
}

// Heights of 100 and 102 m lie 2 m apart, so the spread is 2 / (2 sqrt(2)) = sqrt(0.5).
TEST_F(PositionStatisticsTest, HeightStatistics) {
    Add(0, 0, 100);
    EXPECT_EQ(Add(0, 0, 102), 2);
    EXPECT_DOUBLE_EQ(Out.MeanHeight, 101);
    EXPECT_NEAR(Out.HeightRms, std::sqrt(0.5), 1e-12);

    const struct {
        const char* Legend;
        double Height;
        uint8_t Flags;
    } kIgnored[] = {
        {"height 0", 0, 0},
        {"no-height flag", 500, PositionStatistics::kNoHeight},
    };
    // A zero height or the no-height flag still counts the sample but leaves the height mean and
    // spread as they were.
    for (const auto& c : kIgnored) {
        SCOPED_TRACE(c.Legend);
        const int before = Stats.Count();
        EXPECT_EQ(Add(0, 0, c.Height, 0, 0, c.Flags), before + 1);
        EXPECT_DOUBLE_EQ(Out.MeanHeight, 101);
        EXPECT_NEAR(Out.HeightRms, std::sqrt(0.5), 1e-12);
    }
}

// The extra values are taken about zero, not about their mean: 3 and 4 give sqrt((9 + 16) / 2) =
// sqrt(12.5), and -1 with 1 gives 1.
TEST_F(PositionStatisticsTest, ExtraSamplesGiveRootMeanSquares) {
    Add(0, 0, 0, 3, -1);
    Add(0, 0, 0, 4, 1);
    EXPECT_FLOAT_EQ(Out.FirstRms, std::sqrt(12.5f));
    EXPECT_FLOAT_EQ(Out.SecondRms, 1);
}

} // namespace
} // namespace veltrano
