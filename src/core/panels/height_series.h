// HeightSeries: the heights the HEIGHT strip draws, one for each position the plot takes, and
// the plot's reference height they are drawn against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace veltrano {

class HeightSeries {
public:
    // The strip is 728 pixels wide and moves one pixel a height: older ones have left it.
    static constexpr size_t kMaxHeights = 1024;

    // A position's height (m), kept even when it is not a number: the strip leaves its column
    // empty.
    void Add(double height);
    // The height (m) the strip measures from: the plot's reference.
    void SetReference(double metres) { Reference = metres; }
    // The strip starts again empty; heights it has not drawn yet still come.
    void Wipe() { ++WipeTotal; }

    // Heights added since the program started, and wipes.
    uint64_t Count() const { return AddedTotal; }
    uint64_t Wipes() const { return WipeTotal; }
    // Reference minus height for the heights numbered `drawn` on that are still kept, oldest
    // first.
    std::vector<double> DifferencesSince(uint64_t drawn) const;

private:
    std::deque<double> Recent;
    uint64_t AddedTotal = 0;
    uint64_t WipeTotal = 0;
    double Reference = 0;
};

} // namespace veltrano
