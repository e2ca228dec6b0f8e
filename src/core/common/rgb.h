// Rgb: a colour as core computes it for every panel, picture and export; the windows turn it
// into their toolkit's colour in one place.
#pragma once

#include <cstdint>

namespace veltrano {

struct Rgb {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    bool operator==(const Rgb&) const = default;
};

} // namespace veltrano
