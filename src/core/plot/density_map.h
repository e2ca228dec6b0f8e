// DensityMap: how many marks covered each pixel of the plot, which sets its grey level.
#pragma once

#include <array>
#include <cstdint>

#include "core/plot/plot_geometry.h"

namespace veltrano {

class DensityMap {
public:
    static constexpr uint8_t kCleared = 127; // one step below the first mark's grey 128
    static constexpr uint8_t kFull = 255;    // white; further marks leave it there

    DensityMap() { Clear(); }

    void Clear() { Counts.fill(kCleared); }

    // One more mark on a pixel inside the picture; returns the new count (the grey level).
    uint8_t Hit(int x, int y) {
        uint8_t& count = Counts[Index(x, y)];
        if (count != kFull) ++count;
        return count;
    }

    uint8_t At(int x, int y) const { return Counts[Index(x, y)]; }

    // Column-major: column * 307 + row.
    static int Index(int x, int y) { return x * kPlotSize + y; }

private:
    std::array<uint8_t, kPlotSize * kPlotSize> Counts{};
};

} // namespace veltrano
