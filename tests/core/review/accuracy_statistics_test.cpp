// Accuracy figures against hand-computed values on small fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/panels/nmea_solution.h"
#include "core/review/accuracy_statistics.h"

namespace veltrano {
namespace {

// At the equator and height 0 the statistic's radii are a(1 - e^2) north and a east.
constexpr double kNorthRadius = 6335439.327293721; // m per rad
constexpr double kEastRadius = 6378137.0;          // m per rad

SolutionRecord At(double northM, double eastM, double height = 0, int type = kSolution3D,
                  double seconds = -1) {
    SolutionRecord r;
    r.Latitude = northM / kNorthRadius;
    r.Longitude = eastM / kEastRadius;
    r.Height = height;
    r.Type = type;
    if (seconds >= 0) r.Time = SolutionTime{true, true, seconds};
    return r;
}

TEST(AccuracyStatistics, NearestRankOfSortedValues) {
    const std::vector<double> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(NearestRank(v, 0.50), 5);
    EXPECT_EQ(NearestRank(v, 0.95), 10); // rank ceil(9.5) = 10
    EXPECT_EQ(NearestRank(v, 0.91), 10);
    EXPECT_EQ(NearestRank(v, 0.90), 9);
    EXPECT_EQ(NearestRank(v, 0.0), 1);
    EXPECT_EQ(NearestRank(std::vector<double>{7}, 0.95), 7);
}

// Twenty positions in pairs r north and r south (r = 1 ... 10 m): the mean is the origin and
// the sorted radial errors are 1, 1, 2, 2, ... 10, 10.
TEST(AccuracyStatistics, CircularErrorsFromSortedRadialErrors) {
    std::vector<SolutionRecord> records;
    for (int r = 1; r <= 10; ++r) {
        records.push_back(At(r, 0));
        records.push_back(At(-r, 0));
    }
    const AccuracyRow row = ComputeAccuracy(records, kAllTypes, {}, 0);
    EXPECT_EQ(row.Count, 20);
    EXPECT_NEAR(row.Cep50, 5, 1e-6); // rank 10
    EXPECT_NEAR(row.R95, 10, 1e-6);  // rank 19
    EXPECT_NEAR(row.MaxError, 10, 1e-6);
}

// Standard deviations about the mean against the statistic panel's running fold, by hand.
// North 0 then 4 m: about the mean 2 m the population deviation is 2 m, while the fold takes
// the second square about the new mean only, var N = (0 + 2^2) / 2 = 2. Heights 100, 102, 104,
// 106: deviations 3, 1, 1, 3 m about 103 m give var U = 20 / 4 = 5, the fold 0, 1/2, (1 + 4)/3,
// (5 + 9)/4 = 3.5; the 3D errors about 103 m are 3, 1, 1, 3.
TEST(AccuracyStatistics, PopulationDeviationsBesideThePanelFold) {
    const std::vector<SolutionRecord> records = {At(0, 0, 100), At(4, 0, 102), At(4, 0, 104),
                                                 At(4, 0, 106)};
    // Heights widen the radii; the horizontal pair stays at height 0.
    const std::vector<SolutionRecord> pair = {At(0, 0), At(4, 0)};
    const AccuracyRow two = ComputeAccuracy(pair, kAllTypes, {}, 0);
    EXPECT_NEAR(two.StdNorth, 2, 1e-9);
    EXPECT_NEAR(two.StdEast, 0, 1e-9);
    EXPECT_NEAR(two.Drms, 2, 1e-9);
    EXPECT_NEAR(two.TwoDrms, 4, 1e-9);
    EXPECT_NEAR(two.PanelRms2D, std::sqrt(2.0), 1e-9);
    EXPECT_TRUE(std::isnan(two.StdUp)); // no heights
    EXPECT_TRUE(std::isnan(two.PanelRmsH));

    const AccuracyRow all = ComputeAccuracy(records, kAllTypes, {}, 0);
    EXPECT_NEAR(all.MeanHeight, 103, 1e-9);
    EXPECT_NEAR(all.StdUp, std::sqrt(5.0), 1e-9);
    EXPECT_NEAR(all.PanelRmsH, std::sqrt(3.5), 1e-9);
    // North 0, 4, 4, 4 m: mean 3 m, deviations 3, 1, 1, 1, variance 12 / 4 = 3.
    EXPECT_NEAR(all.StdNorth, std::sqrt(3.0), 1e-3);
    EXPECT_NEAR(all.Drms, std::sqrt(3.0), 1e-3);
    // Horizontally 3, 1, 1, 1 m from the mean 3 m north (the radii 100 m longer change that
    // by 0.1 mm); with the heights 3, 1, 1, 3 m off: sqrt(18), sqrt(2), sqrt(2), sqrt(10),
    // sorted, rank 4 of 4.
    EXPECT_NEAR(all.Cep50, 1, 1e-3);
    EXPECT_NEAR(all.Spatial95, std::sqrt(18.0), 1e-3);
}

// Accuracy against a known point beside precision about the mean: two solutions 1 m north and
// south of a point 3 m east of the known one and 2 m above it are 1 m from their mean but
// sqrt(10) m (sqrt(14) m in 3-D) from the known point.
TEST(AccuracyStatistics, AboutAKnownPoint) {
    const std::vector<SolutionRecord> records = {At(1, 3, 2), At(-1, 3, 2)};
    const AccuracyRow none = ComputeAccuracy(records, kAllTypes, {}, 0);
    EXPECT_FALSE(none.HasReference);
    EXPECT_TRUE(std::isnan(none.RefR95));
    const AccuracyRow row = ComputeAccuracy(records, kAllTypes, {}, 0, ReferencePoint{0, 0, 0});
    EXPECT_TRUE(row.HasReference);
    EXPECT_NEAR(row.R95, 1, 1e-6);
    EXPECT_NEAR(row.Spatial95, 1, 1e-6);
    EXPECT_NEAR(row.RefNorth, 0, 1e-6);
    EXPECT_NEAR(row.RefEast, 3, 1e-5);
    EXPECT_NEAR(row.RefUp, 2, 1e-9);
    EXPECT_NEAR(row.RefCep50, std::sqrt(10.0), 1e-5);
    EXPECT_NEAR(row.RefR95, std::sqrt(10.0), 1e-5);
    EXPECT_NEAR(row.RefSpatial95, std::sqrt(14.0), 1e-5);
}

// Solutions seen from 100 s; the Fix ones at 103, 104, 105 and 108 s with a 1 s interval.
TEST(AccuracyStatistics, PerTypeShareFirstFixAndGaps) {
    const std::vector<SolutionRecord> records = {
        At(0, 0, 0, kSolution3D, 101),  At(0, 0, 0, kSolutionFix, 103),
        At(0, 0, 0, kSolutionFix, 104), At(0, 0, 0, kSolutionFix, 105),
        At(0, 0, 0, kSolution3D, 106),  At(0, 0, 0, kSolutionFix, 108),
    };
    const SolutionTime first{true, true, 100};
    const AccuracyRow fix = ComputeAccuracy(records, kSolutionFix, first, 1.0);
    EXPECT_EQ(fix.Count, 4);
    EXPECT_NEAR(fix.Share, 4.0 / 6.0, 1e-12);
    EXPECT_NEAR(fix.TimeToFirstFix, 3, 1e-9);
    EXPECT_EQ(fix.Gaps, 1);
    EXPECT_NEAR(fix.LongestGap, 3, 1e-9);
    EXPECT_TRUE(std::isnan(fix.MeanHeight)); // no heights: none to report

    const AccuracyRow all = ComputeAccuracy(records, kAllTypes, first, 1.0);
    EXPECT_NEAR(all.TimeToFirstFix, 1, 1e-9);
    EXPECT_EQ(all.Gaps, 2); // 101 to 103 s and 106 to 108 s
    EXPECT_NEAR(all.LongestGap, 2, 1e-9);
    EXPECT_EQ(ComputeAccuracy(records, kSolutionFloat, first, 1.0).Count, 0);
}

} // namespace
} // namespace veltrano
