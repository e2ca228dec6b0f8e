// PixelPoint and LinePixels: the pixels of a one-pixel line as the strips draw it, from its start
// up to but not including its end point, cut to the picture.
#pragma once

#include <vector>

namespace veltrano {

inline constexpr int kFarPixel = 1 << 29;

struct PixelPoint {
    int X = 0;
    int Y = 0;

    bool operator==(const PixelPoint&) const = default;
};

// The pixels from `from` towards `to` inside the picture of width x height, in drawing order.
// Along the longer axis every pixel is taken; the other coordinate is rounded, halves away from
// the start. The end point is never painted, so a line to its own start paints nothing and
// consecutive lines meet without painting their joint twice. Only the pixels inside the picture
// are visited, so a line running far outside it costs no more than its visible part.
// Coordinates are first brought within +-kFarPixel, which keeps the arithmetic exact.
std::vector<PixelPoint> LinePixels(PixelPoint from, PixelPoint to, int width, int height);

} // namespace veltrano
