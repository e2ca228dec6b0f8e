// HeightSeries: the strip's bounded list of heights.
#include "core/panels/height_series.h"

#include <algorithm>

namespace veltrano {

void HeightSeries::Add(double height) {
    Recent.push_back(height);
    // Dropping the oldest height holds the list to at most kMaxHeights.
    if (Recent.size() > kMaxHeights) Recent.pop_front();
    ++AddedTotal;
}

std::vector<double> HeightSeries::DifferencesSince(uint64_t drawn) const {
    // This counts the heights already dropped: after 1500 adds, 1024 are kept and the first 476
    // are gone.
    const uint64_t oldestKept = AddedTotal - Recent.size();
    // A drawn count older than the list starts at the oldest kept height. A count at or past
    // AddedTotal gives an empty result.
    const uint64_t first = std::clamp(drawn, oldestKept, AddedTotal);
    std::vector<double> differences;
    differences.reserve(static_cast<size_t>(AddedTotal - first));
    for (auto it = Recent.begin() + static_cast<std::ptrdiff_t>(first - oldestKept);
         it != Recent.end(); ++it)
        differences.push_back(Reference - *it);
    return differences;
}

} // namespace veltrano
