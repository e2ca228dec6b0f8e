// Height strip rules: edge labels along the ladder, step changes by arrow and wheel, trace rows.
#include "core/panels/height_profile.h"

#include <cmath>
#include <limits>
#include <ostream>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

// One step of the height ladder with the texts expected at the strip's upper and lower edges; the
// six cases run from step 0 to step 35, the two ends of the ladder.
struct LabelCase {
    int Step;
    const char* Plus;
    const char* Minus;
};

// googletest calls this overload when it prints a failing parameter, so the failure shows the step
// rather than a raw dump of the struct's bytes.
void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << "step " << c.Step;
}

class HeightEdgeTextTest : public testing::TestWithParam<LabelCase> {};

TEST_P(HeightEdgeTextTest, TextsFollowTheScale) {
    const LabelCase& c = GetParam();
    // Both edges come from the same scale and differ only in sign, and the expected texts drop
    // trailing zeros: step 5 gives "+0.1 m", not "+0.10 m".
    EXPECT_EQ(PlusEdgeText(HeightScaleAt(c.Step)), c.Plus);
    EXPECT_EQ(MinusEdgeText(HeightScaleAt(c.Step)), c.Minus);
}

INSTANTIATE_TEST_SUITE_P(
    Ladder, HeightEdgeTextTest,
    testing::Values(LabelCase{0, "+0.01 m", "-0.01 m"}, LabelCase{4, "+0.05 m", "-0.05 m"},
                    LabelCase{5, "+0.1 m", "-0.1 m"}, LabelCase{8, "+0.5 m", "-0.5 m"},
                    LabelCase{9, "+1 m", "-1 m"}, LabelCase{35, "+900 m", "-900 m"}));

TEST(HeightProfileTest, StepsOutsideTheLadderAreHeldAtItsEnds) {
    // Below step 0 the value of step 0 is kept, and above step 35 the value of step 35 is kept.
    EXPECT_EQ(HeightScaleAt(-3), 0.01F);
    EXPECT_EQ(HeightScaleAt(99), 900.0F);
    EXPECT_EQ(HeightScaleAt(10), 2.0F);
}

TEST(HeightProfileTest, ArrowMovesTwoStepsAndStopsAtTheEnds) {
    // Each arrow press moves two steps, 9 to 11 or 9 to 7. From 34, going up would reach 36, so it
    // stops at 35. From 1, going down would reach -1, so it stops at 0.
    EXPECT_EQ(StepAfterArrow(9, true), 11);
    EXPECT_EQ(StepAfterArrow(9, false), 7);
    EXPECT_EQ(StepAfterArrow(34, true), 35);
    EXPECT_EQ(StepAfterArrow(1, false), 0);
}

TEST(HeightProfileTest, WheelMovesOneStepWithinTheLadder) {
    EXPECT_EQ(StepAfterWheel(9, 120), 10);
    EXPECT_EQ(StepAfterWheel(9, -120), 8);
    EXPECT_EQ(StepAfterWheel(35, 120), 35);
    EXPECT_EQ(StepAfterWheel(0, -120), 0);
    // A delta of zero counts as a downward turn.
    EXPECT_EQ(StepAfterWheel(5, 0), 4); // only a positive turn goes up
}

TEST(HeightProfileTest, GridRowsOfTheDesignPicture) {
    // With 65 rows, the middle row 32 comes first, then the quarter rows 16 and 48 (32 - 16 and 32
    // + 16), in that order.
    EXPECT_EQ(HeightGridRows(65), (std::array<int, 3>{32, 16, 48}));
}

TEST(HeightProfileTest, TraceRowsAcrossThePicture) {
    const float scale = HeightScaleAt(4);
    // A zero difference lands on the middle row. Positive differences go down the picture: +scale
    // reaches the bottom row 64, and -scale reaches the top row 0.
    EXPECT_EQ(HeightTraceRow(0, scale, 65), 32);
    EXPECT_EQ(HeightTraceRow(scale, scale, 65), 64);
    EXPECT_EQ(HeightTraceRow(-static_cast<double>(scale), scale, 65), 0);
    EXPECT_EQ(HeightTraceRow(scale / 2, scale, 65), 48);
    // Truncation toward zero: just above the top edge is still row 0, further up is -1.
    EXPECT_EQ(HeightTraceRow(-1.02 * scale, scale, 65), 0);
    EXPECT_EQ(HeightTraceRow(-1.04 * scale, scale, 65), -1);
}

TEST(HeightProfileTest, TraceRowsFarOutsideAreHeldAndNotANumberHasNone) {
    // 1e30 over a scale of 0.01 is far too many rows for an int. The result is held at
    // kFarHeightRow, and an infinity is held at its negative.
    EXPECT_EQ(HeightTraceRow(1e30, 0.01F, 65), kFarHeightRow);
    EXPECT_EQ(HeightTraceRow(-std::numeric_limits<double>::infinity(), 1, 65), -kFarHeightRow);
    EXPECT_EQ(HeightTraceRow(std::nan(""), 1, 65), std::nullopt);
}

} // namespace
} // namespace veltrano
