// Used points: counters and shares by solution type, the type boxes and the base line mean.
#include "core/panels/used_points.h"

#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "core/geo/position_statistics.h"
#include "core/panels/nmea_solution.h"

namespace veltrano {
namespace {

TEST(UsedPoints, CountsAndSharesRightAligned) {
    UsedPoints p;
    for (int type : {1, 1, 5, 1})
        p.CountPoint(type);
    EXPECT_EQ(p.TypeText(kSolution3D), "       3  75.00%");
    EXPECT_EQ(p.TypeText(kSolutionFloat), "       1  25.00%");
    EXPECT_EQ(p.TypeText(kSolutionFix), "       0   0.00%");
    EXPECT_EQ(p.TotalText(), "       4");

    // Types without a box count in the total only.
    p.CountPoint(kSolutionNone);
    p.CountPoint(3);
    EXPECT_EQ(p.Total(), 6u);
    EXPECT_EQ(p.Count(kSolutionNone), 0u);
    EXPECT_EQ(p.TypeText(kSolution3D), "       3  50.00%");
    EXPECT_EQ(p.TotalText(), "       6");
}

TEST(UsedPoints, OnlyAnUntickedBoxExcludesItsType) {
    const int boxed[] = {kSolution3D, kSolution3DDiff, kSolutionFix, kSolutionFloat,
                         kSolutionEstimated};
    for (int unticked : boxed) {
        UsedPoints p;
        p.SetTypeIncluded(unticked, false);
        // The loop runs from -1 to 8, so it covers every boxed type and the unboxed types around
        // them; only the one box set to false may report its type as excluded.
        for (int type = -1; type <= 8; ++type)
            EXPECT_EQ(p.TypeIncluded(type), type != unticked) << unticked << " " << type;
        p.SetTypeIncluded(unticked, true);
        EXPECT_TRUE(p.TypeIncluded(unticked));
    }
    // Types 0 and 3 have no box: a setting for them changes nothing.
    UsedPoints p;
    p.SetTypeIncluded(kSolutionNone, false);
    p.SetTypeIncluded(3, false);
    EXPECT_TRUE(p.TypeIncluded(kSolutionNone));
    EXPECT_TRUE(p.TypeIncluded(3));
}

TEST(UsedPoints, BaseLineMeanOfTickedQualitiesWithDistance) {
    UsedPoints p;
    PositionStatistics stats;
    p.SetTypeIncluded(kSolutionFloat, false);
    // The mean lives in stats, not in p: 10 and 12 give 11, shown in a seven-character field with
    // three decimals followed by the unit.
    EXPECT_TRUE(p.AddBaseLine(std::optional(10.0), kSolutionFix, stats));
    EXPECT_TRUE(p.AddBaseLine(std::optional(12.0), kSolutionFix, stats));
    EXPECT_EQ(UsedPoints::BaseLineText(stats), " 11.000 m");
    // Float unticked, qualities 0 and 3 without a box, and a sentence without a distance.
    EXPECT_FALSE(p.AddBaseLine(std::optional(30.0), kSolutionFloat, stats));
    // Qualities 0 and 3 are refused here even though TypeIncluded reports them as included, so
    // AddBaseLine needs a ticked box and not only an included type. An absent or infinite distance
    // is refused too, and every refusal leaves the count and the mean untouched.
    EXPECT_FALSE(p.AddBaseLine(std::optional(30.0), kSolutionNone, stats));
    EXPECT_FALSE(p.AddBaseLine(std::optional(30.0), 3, stats));
    EXPECT_FALSE(p.AddBaseLine(std::nullopt, kSolutionFix, stats));
    EXPECT_FALSE(
        p.AddBaseLine(std::optional(std::numeric_limits<double>::infinity()), kSolutionFix, stats));
    EXPECT_EQ(stats.BaseLineCount, 2);
    EXPECT_DOUBLE_EQ(stats.BaseLineMean, 11.0);

    // The statistic reset clears the mean as well.
    PositionStatsResult unused;
    // Only the kReset action matters in this call: the numeric arguments are zero and the result
    // goes unused. After the reset, 4.0 alone makes the whole mean.
    stats.AccumulatePositionStats(PositionStatistics::kReset, 0, 0, 0, 0, 0, unused);
    EXPECT_TRUE(p.AddBaseLine(std::optional(4.0), kSolution3D, stats));
    EXPECT_EQ(UsedPoints::BaseLineText(stats), "  4.000 m");
}

TEST(UsedPoints, ClearZeroesCountersAndBaseLine) {
    UsedPoints p;
    PositionStatistics stats;
    p.CountPoint(kSolution3D);
    p.CountPoint(kSolutionFix);
    p.AddBaseLine(std::optional(8.0), kSolution3D, stats);
    // Clear takes the same PositionStatistics that AddBaseLine wrote to, because the base line
    // mean is kept there.
    p.Clear(stats);
    EXPECT_EQ(p.Total(), 0u);
    EXPECT_EQ(p.Count(kSolution3D), 0u);
    EXPECT_EQ(p.Count(kSolutionFix), 0u);
    EXPECT_EQ(stats.BaseLineCount, 0);
    EXPECT_EQ(stats.BaseLineMean, 0.0);
    p.CountPoint(kSolutionFix);
    // After clearing, one Fix point is the whole total, so its share reads 100.00% and fills the
    // eight-character share field.
    EXPECT_EQ(p.TypeText(kSolutionFix), "       1 100.00%");
}

} // namespace
} // namespace veltrano
