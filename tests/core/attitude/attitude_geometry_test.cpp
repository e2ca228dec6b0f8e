// The attitude view's drawing in numbers: stroke glyphs, heading text, pitch ladder, ring and
// disc.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/attitude/attitude_geometry.h"

namespace veltrano {
namespace {

using Lines = std::vector<StrokeLine>;

struct GlyphCase {
    char Ch;
    Lines Strokes;
};

TEST(AttitudeGeometryTest, GlyphStrokes) {
    // Size 4 at (1, 47): L 1, R 3, T 47, M 45, B 43.
    const GlyphCase cases[] = {
        {'0', {{{1, 47}, {1, 43}, {3, 43}, {3, 47}, {1, 47}}}},
        {'1', {{{3, 47}, {3, 43}}}},
        {'3', {{{1, 47}, {3, 47}, {3, 45}, {1, 45}}, {{3, 45}, {3, 43}, {1, 43}}}},
        {'4', {{{1, 47}, {1, 45}, {3, 45}}, {{3, 47}, {3, 43}}}},
        {'6', {{{3, 47}, {1, 47}, {1, 45}, {3, 45}, {3, 43}, {1, 43}, {1, 45}}}},
        {'7', {{{1, 47}, {3, 47}, {3, 43}}}},
        {'9',
         {{{1, 47}, {3, 47}, {3, 45}, {1, 45}}, {{3, 45}, {3, 43}, {1, 43}}, {{1, 47}, {1, 45}}}},
        {'-', {{{1, 45}, {3, 45}}}},
        {'x', {}},
        {' ', {}},
    };
    for (const GlyphCase& c : cases)
        EXPECT_EQ(StrokeChar(c.Ch, 1, 47, 4), c.Strokes) << c.Ch;
    // An odd size halves downwards: size 5 is 2 wide, its middle 2 below the top.
    EXPECT_EQ(StrokeChar('-', 0, 0, 5), (Lines{{{0, -2}, {2, -2}}}));
}

TEST(AttitudeGeometryTest, TextAdvancesHalfTheSizePlusTwo) {
    // Unknown characters draw nothing but still take their place.
    const Lines text = StrokeText("-x1", -26, 38, 4);
    EXPECT_EQ(text, (Lines{{{-26, 36}, {-24, 36}}, {{-16, 38}, {-16, 34}}}));
    EXPECT_EQ(StrokeAdvance(4), 4);
    EXPECT_EQ(StrokeAdvance(9), 6);
}

TEST(AttitudeGeometryTest, HeadingTextHasAtLeastThreeWholeDigits) {
    const std::pair<float, const char*> cases[] = {
        {7.9f, "007"}, {359.99f, "359"}, {45.0f, "045"}, {0.0f, "000"}, {360.0f, "360"},
    };
    for (const auto& [yaw, text] : cases)
        EXPECT_EQ(HeadingText(yaw), text) << yaw;
}

TEST(AttitudeGeometryTest, PitchLadder) {
    const std::vector<LadderLine> ladder = PitchLadder();
    ASSERT_EQ(ladder.size(), 17u);
    const float halfWidths[4] = {15, 5, 7.5f, 5};
    for (size_t i = 0; i < ladder.size(); ++i) {
        const LadderLine& line = ladder[i];
        EXPECT_EQ(line.Value, -200 + 25 * static_cast<int>(i));
        EXPECT_FLOAT_EQ(line.HalfWidth, halfWidths[i % 4]) << line.Value;
        EXPECT_NEAR(line.Y, std::tan(line.Value / 10.0 * std::numbers::pi / 180) * 100, 1e-4);
    }
    EXPECT_FLOAT_EQ(ladder[8].Y, 0);
    EXPECT_NEAR(ladder[12].Y, 17.633, 1e-3); // 10 degrees
    struct Label {
        size_t Index;
        const char* Text;
        int X;
        int Y;
    };
    // Positions truncate towards zero: -36.4 + 2 gives -34.
    const Label labels[] = {
        {0, "-20", -26, -34}, {4, "-10", -26, -15}, {12, "10", -26, 19}, {16, "20", -26, 38}};
    for (const Label& label : labels) {
        EXPECT_EQ(ladder[label.Index].Label, label.Text);
        EXPECT_EQ(ladder[label.Index].LabelX, label.X) << label.Text;
        EXPECT_EQ(ladder[label.Index].LabelY, label.Y) << label.Text;
    }
    for (size_t i : {1u, 2u, 3u, 8u, 10u, 15u})
        EXPECT_TRUE(ladder[i].Label.empty()) << ladder[i].Value;
}

TEST(AttitudeGeometryTest, RingStartsAtTheTopAndRunsCounterClockwise) {
    const std::vector<PlaneVertex> ring = RingVertices(12);
    ASSERT_EQ(ring.size(), 126u); // 6.28 down to 0.03
    for (const PlaneVertex& v : ring)
        EXPECT_NEAR(std::hypot(v.X, v.Y), 12, 1e-4);
    EXPECT_NEAR(ring.front().Y, 12, 1e-3);
    EXPECT_LT(ring[10].X, 0); // turning left from the top
    EXPECT_NEAR(ring.back().X, std::sin(0.03) * 12, 1e-4);
}

TEST(AttitudeGeometryTest, DiscFanClosesOnItself) {
    const std::vector<PlaneVertex> disc = DiscVertices(3);
    ASSERT_EQ(disc.size(), 65u); // centre, 6.28 down to 0.08, then -0.02
    EXPECT_EQ(disc.front().X, 0);
    EXPECT_EQ(disc.front().Y, 0);
    // The rim sweeps a little more than a full turn, so the fan leaves no gap.
    const double first = std::atan2(disc[1].X, disc[1].Y) + 2 * std::numbers::pi;
    const double last = std::atan2(disc.back().X, disc.back().Y);
    EXPECT_NEAR(first, 6.28, 1e-4);
    EXPECT_NEAR(last, -0.02, 1e-4);
    EXPECT_GE(first - last, 2 * std::numbers::pi);
}

} // namespace
} // namespace veltrano
