// Scanline flood fill up to a border colour.
#include "core/plot/border_fill.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace veltrano {

namespace {

constexpr uint32_t kRgb = 0x00FFFFFF;

} // namespace

void BorderFill(const PixelBuffer& b, int seedX, int seedY, uint32_t border, uint32_t fill) {
    if (seedX < 0 || seedY < 0 || seedX >= b.Width || seedY >= b.Height) return;
    const uint32_t stop = border & kRgb;
    // Pixels that already had the fill colour are no border: the fill passes through them, so
    // what it has done is kept apart from what was there.
    std::vector<bool> done(static_cast<size_t>(b.Width) * b.Height);
    auto open = [&](int x, int y) {
        const uint32_t c = b.Pixels[static_cast<size_t>(y) * b.Stride + x];
        return (c & kRgb) != stop && !done[static_cast<size_t>(y) * b.Width + x];
    };
    if (!open(seedX, seedY)) return;
    std::vector<std::pair<int, int>> pending{{seedX, seedY}};
    while (!pending.empty()) {
        const auto [x0, y] = pending.back();
        pending.pop_back();
        if (!open(x0, y)) continue;
        int left = x0;
        while (left > 0 && open(left - 1, y))
            --left;
        int right = x0;
        while (right + 1 < b.Width && open(right + 1, y))
            ++right;
        uint32_t* row = b.Pixels + static_cast<size_t>(y) * b.Stride;
        for (int x = left; x <= right; ++x) {
            row[x] = fill;
            done[static_cast<size_t>(y) * b.Width + x] = true;
        }
        // One seed per open run above and below the filled span.
        for (const int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= b.Height) continue;
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool o = open(x, ny);
                if (o && !inRun) pending.emplace_back(x, ny);
                inRun = o;
            }
        }
    }
}

} // namespace veltrano
