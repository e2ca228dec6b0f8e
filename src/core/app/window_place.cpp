// Clamping a stored window position onto the nearest screen.
#include "core/app/window_place.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace veltrano {

namespace {

// How far a point lies outside a screen, squared (0 inside); 64-bit since stored positions
// may be anything an int holds.
int64_t DistanceSquared(int64_t x, int64_t y, const ScreenRect& s) {
    const int64_t dx =
        x < s.X ? s.X - x : (x >= int64_t{s.X} + s.Width ? x - s.X - s.Width + 1 : 0);
    const int64_t dy =
        y < s.Y ? s.Y - y : (y >= int64_t{s.Y} + s.Height ? y - s.Y - s.Height + 1 : 0);
    // Clamped so that the square cannot overflow.
    const int64_t limit = int64_t{1} << 31;
    return std::min(dx, limit) * std::min(dx, limit) + std::min(dy, limit) * std::min(dy, limit);
}

int Clamp(int64_t value, int64_t low, int64_t high) {
    // A window larger than the screen keeps its top-left corner on it.
    return static_cast<int>(std::max(low, std::min(value, std::max(low, high))));
}

} // namespace

WindowPoint PlaceOnScreens(WindowPoint wanted, int width, int height,
                           const std::vector<ScreenRect>& screens) {
    if (screens.empty()) return wanted;
    const ScreenRect* nearest = nullptr;
    int64_t best = std::numeric_limits<int64_t>::max();
    // The window's centre decides which screen it belongs to.
    const int64_t cx = int64_t{wanted.X} + width / 2;
    const int64_t cy = int64_t{wanted.Y} + height / 2;
    for (const ScreenRect& s : screens) {
        const int64_t d = DistanceSquared(cx, cy, s);
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    const ScreenRect& s = *nearest;
    return {Clamp(wanted.X, s.X, int64_t{s.X} + s.Width - width),
            Clamp(wanted.Y, s.Y, int64_t{s.Y} + s.Height - height)};
}

} // namespace veltrano
