// Height strip rules: scale ladder, edge labels, step changes and trace rows.
#include "core/panels/height_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace veltrano {

int ClampHeightStep(int step) {
    return std::clamp(step, 0, kMaxHeightStep);
}

float HeightScaleAt(int step) {
    return kHeightScales[static_cast<size_t>(ClampHeightStep(step))];
}

std::string PlusEdgeText(float scale) {
    char text[48];
    // The float is compared with the double 0.1. 0.1F is slightly above 0.1, so step 5 prints
    // "+0.1 m", while 0.05F prints "+0.05 m".
    if (scale < 0.1) {
        std::snprintf(text, sizeof text, "+%.2f m", static_cast<double>(scale));
    } else if (scale < 1) {
        std::snprintf(text, sizeof text, "+%.1f m", static_cast<double>(scale));
    } else {
        // Truncation rather than rounding keeps whole numbers such as 900 exactly as "+900 m".
        std::snprintf(text, sizeof text, "+%.0f m", std::trunc(static_cast<double>(scale)));
    }
    return text;
}

std::string MinusEdgeText(float scale) {
    std::string text = PlusEdgeText(scale);
    // PlusEdgeText always begins with '+', so only that sign is swapped.
    text[0] = '-';
    return text;
}

int StepAfterArrow(int step, bool up) {
    // Two steps at a time, clamped: from step 34, up gives 35.
    return ClampHeightStep(step + (up ? 2 : -2));
}

int StepAfterWheel(int step, int delta) {
    // Only the sign counts; a zero delta moves one step down.
    if (delta > 0) return step < kMaxHeightStep ? step + 1 : step;
    return step > 0 ? step - 1 : step;
}

std::array<int, 3> HeightGridRows(int height) {
    // A height of 100 gives rows 50, 25 and 75.
    return {height / 2, height / 4, 3 * height / 4};
}

std::optional<int> HeightTraceRow(double d, float scale, int height) {
    const int h2 = height / 2;
    // With height 200, scale 0.5 and d 0.25: 100 * 0.25 / 0.5 + 100 = 150.
    const double row = h2 * d / static_cast<double>(scale) + h2;
    if (std::isnan(row)) return std::nullopt;
    // Clamping before the cast keeps infinite or huge rows convertible: +inf becomes
    // kFarHeightRow.
    return static_cast<int>(std::trunc(std::clamp<double>(row, -kFarHeightRow, kFarHeightRow)));
}

} // namespace veltrano
