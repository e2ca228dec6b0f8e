// The colour scale of S/N pictures: weak signals red, middling yellow, strong green to blue.
#pragma once

#include "core/common/rgb.h"

namespace veltrano {

inline constexpr double kSnrScaleLowDb = 20;  // the scale's first colour, and all below
inline constexpr double kSnrScaleHighDb = 55; // the scale's last colour, and all above

// The colour of `snrDb` (dB-Hz), between the stops of the scale.
Rgb SnrColour(double snrDb);

} // namespace veltrano
