// HeightProfile: the rules of the height strip: its ladder of vertical scales, the edge labels,
// how the up-down arrows and the mouse wheel move along the ladder, the grid rows and the row of
// a height difference.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace veltrano {

inline constexpr int kHeightStepCount = 36;
inline constexpr int kMaxHeightStep = kHeightStepCount - 1;

// Height difference shown at the top and bottom edges at each step (metres).
inline constexpr std::array<float, kHeightStepCount> kHeightScales = {
    0.01F, 0.02F, 0.03F, 0.04F, 0.05F, 0.1F, 0.2F, 0.3F, 0.5F, 1,   2,   3,
    4,     5,     6,     7,     8,     9,    10,   20,   30,   40,  50,  60,
    70,    80,    90,    100,   200,   300,  400,  500,  600,  700, 800, 900};

// The step brought within 0 ... kMaxHeightStep.
int ClampHeightStep(int step);
// Metres at the top and bottom edges for a step (brought within the ladder first).
float HeightScaleAt(int step);

// "+0.05 m" below 0.1 m, "+0.5 m" below 1 m, "+900 m" (whole metres) from 1 m on; the bottom
// edge text is the same with "-" in front.
std::string PlusEdgeText(float scale);
std::string MinusEdgeText(float scale);

// The step after a click on an up-down arrow: two steps that way, stopping at the ends.
int StepAfterArrow(int step, bool up);
// The step after a wheel turn: one up for a positive delta, otherwise one down, within the
// ladder.
int StepAfterWheel(int step, int delta);

// Grid rows of a picture `height` high, in the order they are drawn: middle, quarter,
// three-quarter. The pen rests at the end of the last one.
std::array<int, 3> HeightGridRows(int height);

inline constexpr int kFarHeightRow = 1 << 20;

// Row of the trace for a height difference d (metres, positive when the position lies below
// the reference): h2 * d / scale + h2 with h2 = height / 2, truncated toward zero, so
// -scale is row 0 and +scale row 2 * h2. Rows far outside the picture are held at
// +-kFarHeightRow, where a line towards them looks the same. Nothing when d is not a number.
std::optional<int> HeightTraceRow(double d, float scale, int height);

} // namespace veltrano
