// The HEIGHT strip's series: each height once, measured from the reference in force when it is
// drawn, and no more of them than the strip can still show.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/panels/height_series.h"

namespace veltrano {
namespace {

TEST(HeightSeriesTest, DifferencesOfTheHeightsNotYetDrawn) {
    HeightSeries series;
    series.SetReference(150);
    series.Add(149);
    series.Add(152.5);
    EXPECT_EQ(series.DifferencesSince(0), (std::vector<double>{1, -2.5}));
    const uint64_t drawn = series.Count();
    series.Add(150);
    series.SetReference(100); // the plot took another reference before the strip drew
    EXPECT_EQ(series.DifferencesSince(drawn), (std::vector<double>{-50}));
    EXPECT_TRUE(series.DifferencesSince(series.Count()).empty());
}

TEST(HeightSeriesTest, KeepsOnlyWhatTheStripCanStillShow) {
    HeightSeries series;
    const auto extra = 5;
    for (size_t i = 0; i < HeightSeries::kMaxHeights + extra; ++i)
        series.Add(-static_cast<double>(i));
    EXPECT_EQ(series.Count(), HeightSeries::kMaxHeights + extra);
    const std::vector<double> all = series.DifferencesSince(0);
    ASSERT_EQ(all.size(), HeightSeries::kMaxHeights);
    EXPECT_EQ(all.front(), extra); // the first five have scrolled out
    EXPECT_EQ(all.back(), HeightSeries::kMaxHeights + extra - 1);
}

TEST(HeightSeriesTest, AHeightThatIsNoNumberKeepsItsColumn) {
    HeightSeries series;
    series.Add(std::nan(""));
    series.Add(3);
    const std::vector<double> d = series.DifferencesSince(0);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_TRUE(std::isnan(d[0]));
    EXPECT_EQ(d[1], -3);
}

TEST(HeightSeriesTest, AWipeIsCountedAndLeavesTheUndrawnHeights) {
    HeightSeries series;
    series.Add(1);
    series.Wipe();
    EXPECT_EQ(series.Wipes(), 1u);
    EXPECT_EQ(series.DifferencesSince(0), (std::vector<double>{-1}));
}

} // namespace
} // namespace veltrano
