// FloatDopWithin: BINR's 32-bit DOP values against the decimal limits of the panels.
#pragma once

#include <cmath>
#include <limits>

namespace veltrano {

// Whether a 32-bit DOP is at most a decimal limit, compared at the DOP's own precision: 1.2f
// is 1.2000000477 as a double and still meets "1.2", and 99.9f meets 99.9, while 1.3f and
// 99.95f stay above them. A NaN DOP meets no limit.
inline bool FloatDopWithin(float dop, double limit) {
    if (!(std::fabs(limit) < std::numeric_limits<float>::max())) return dop <= limit;
    return dop <= static_cast<float>(limit);
}

} // namespace veltrano
