// Used points: counters by solution type, the type switches and the base line mean.
#include "core/panels/used_points.h"

#include <cmath>
#include <cstdio>

#include "core/geo/position_statistics.h"
#include "core/panels/nmea_solution.h"

namespace veltrano {

namespace {

// Room for "%7.3lf" of any double (309 digits) and the shorter formats.
constexpr size_t kTextRoom = 400;

} // namespace

// Only types 1, 2, 4, 5 and 6 index Counts and Included. Every other value, including negative and
// large ones, is turned away here before it could reach past the seven-slot arrays.
bool UsedPoints::HasBox(int type) {
    switch (type) {
    case kSolution3D:
    case kSolution3DDiff:
    case kSolutionFix:
    case kSolutionFloat:
    case kSolutionEstimated:
        return true;
    default:
        return false;
    }
}

void UsedPoints::CountPoint(int type) {
    // The total counts every type, including those without a box, so the shares in TypeText can
    // add up to less than 100%.
    ++TotalCount;
    if (HasBox(type)) ++Counts[type];
}

bool UsedPoints::TypeIncluded(int type) const {
    return !HasBox(type) || Included[type];
}

void UsedPoints::SetTypeIncluded(int type, bool included) {
    if (HasBox(type)) Included[type] = included;
}

uint32_t UsedPoints::Count(int type) const {
    return HasBox(type) ? Counts[type] : 0;
}

bool UsedPoints::AddBaseLine(std::optional<double> distance, int quality,
                             PositionStatistics& stats) {
    if (!distance || !std::isfinite(*distance)) return false;
    if (!HasBox(quality) || !Included[quality]) return false;
    const double n = stats.BaseLineCount;
    // Running mean: for a mean of 2.0 over 3 lengths, adding 6 gives (3*2 + 6) / 4 = 3.0.
    stats.BaseLineMean = (n * stats.BaseLineMean + *distance) / (n + 1);
    ++stats.BaseLineCount;
    return true;
}

// The ticked boxes are kept; only the counters and the mean restart.
void UsedPoints::Clear(PositionStatistics& stats) {
    TotalCount = 0;
    Counts.fill(0);
    stats.BaseLineMean = 0;
    stats.BaseLineCount = 0;
}

std::string UsedPoints::TypeText(int type) const {
    const uint32_t count = Count(type);
    // A zero total gives a share of 0 rather than a division by zero. For example, 25 of 200
    // prints as 12.50%.
    const double share = TotalCount > 0 ? count * 100.0 / TotalCount : 0.0;
    char text[kTextRoom];
    std::snprintf(text, sizeof text, "%8u %6.2f%%", count, share);
    return text;
}

std::string UsedPoints::TotalText() const {
    char text[kTextRoom];
    std::snprintf(text, sizeof text, "%8u", TotalCount);
    return text;
}

std::string UsedPoints::BaseLineText(const PositionStatistics& stats) {
    char text[kTextRoom];
    std::snprintf(text, sizeof text, "%7.3lf m", stats.BaseLineMean);
    return text;
}

} // namespace veltrano
