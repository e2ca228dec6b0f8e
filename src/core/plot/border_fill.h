// Flood fill up to a border colour on a 32-bit pixel buffer, for the plot's wedges: every pixel
// reachable from the starting pixel through its four neighbours without crossing the border colour
// takes the fill colour.
#pragma once

#include <cstdint>

namespace veltrano {

struct PixelBuffer {
    uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    int Stride = 0; // pixels from the start of one row to the next
};

// The border is found by the low 24 bits (RGB) of a pixel; filled pixels take `fill` whole.
// A seed outside the buffer or on the border fills nothing. When the fill colour is the border
// colour, the filled area becomes part of the border, as a painted outline would.
void BorderFill(const PixelBuffer& buffer, int seedX, int seedY, uint32_t border, uint32_t fill);

} // namespace veltrano
