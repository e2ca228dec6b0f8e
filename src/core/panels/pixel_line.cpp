// One-pixel lines with the end point left out, visited only inside the picture.
#include "core/panels/pixel_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace veltrano {

namespace {

// Offset along the shorter axis at step i of n for a line that moves `minor` on that axis.
int64_t MinorOffset(int64_t i, int64_t minor, int64_t n) {
    return (2 * i * minor + n) / (2 * n);
}

// First step in [lo, hi) whose value `f` (nondecreasing in the step) reaches `limit`; hi if none.
template <typename F> int64_t FirstReaching(int64_t lo, int64_t hi, int64_t limit, F f) {
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (f(mid) >= limit) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

// Steps in [0, n) whose coordinate start + sign * offset(i) lies in [0, size). offset(i) is
// nondecreasing in i.
template <typename F>
void ClipSteps(int64_t start, int sign, int64_t size, int64_t n, F offset, int64_t& first,
               int64_t& last) {
    // Inside means offset(i) in [lowOffset, highOffset].
    int64_t lowOffset = 0;
    int64_t highOffset = 0;
    if (sign >= 0) {
        lowOffset = -start;
        highOffset = size - 1 - start;
    } else {
        lowOffset = start - (size - 1);
        highOffset = start;
    }
    const int64_t from = FirstReaching(0, n, lowOffset, offset);
    const int64_t to = FirstReaching(from, n, highOffset + 1, offset);
    if (from > first) first = from;
    if (to < last) last = to;
}

PixelPoint Near(PixelPoint p) {
    return {std::clamp(p.X, -kFarPixel, kFarPixel), std::clamp(p.Y, -kFarPixel, kFarPixel)};
}

} // namespace

std::vector<PixelPoint> LinePixels(PixelPoint from, PixelPoint to, int width, int height) {
    std::vector<PixelPoint> pixels;
    from = Near(from);
    to = Near(to);
    const int64_t dx = static_cast<int64_t>(to.X) - from.X;
    const int64_t dy = static_cast<int64_t>(to.Y) - from.Y;
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    const int64_t ax = std::llabs(dx);
    const int64_t ay = std::llabs(dy);
    const bool xMajor = ax >= ay;
    const int64_t n = xMajor ? ax : ay;
    if (n == 0 || width <= 0 || height <= 0) return pixels;
    auto xOffset = [&](int64_t i) { return xMajor ? i : MinorOffset(i, ax, n); };
    auto yOffset = [&](int64_t i) { return xMajor ? MinorOffset(i, ay, n) : i; };
    int64_t first = 0;
    int64_t last = n;
    ClipSteps(from.X, sx, width, n, xOffset, first, last);
    ClipSteps(from.Y, sy, height, n, yOffset, first, last);
    for (int64_t i = first; i < last; ++i) {
        pixels.push_back({static_cast<int>(from.X + sx * xOffset(i)),
                          static_cast<int>(from.Y + sy * yOffset(i))});
    }
    return pixels;
}

} // namespace veltrano
