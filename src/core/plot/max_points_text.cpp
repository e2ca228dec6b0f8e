// Point count edit text, both ways.
#include "core/plot/max_points_text.h"

#include <algorithm>
#include <cstdio>

#include "core/plot/point_base.h"

namespace veltrano {

std::string MaxPointsText(int32_t maxPoints) {
    char text[16];
    // 500 gives "000500"; counts of seven digits or more print wider, and 16 bytes hold any int.
    std::snprintf(text, sizeof text, "%06d", static_cast<int>(maxPoints));
    return text;
}

int32_t MaxPointsFromText(std::string_view text) {
    if (text.empty()) return 0;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        // Clamping at each digit keeps value at most kMaxPlotPoints, so value * 10 + 9 cannot
        // overflow however many digits follow.
        value = std::min<int64_t>(value * 10 + (c - '0'), kMaxPlotPoints);
    }
    return static_cast<int32_t>(value);
}

} // namespace veltrano
