// Whole numbers of NMEA fields.
#include "core/panels/nmea_integer.h"

#include <cmath>

#include "core/geo/nmea_fields.h"

namespace veltrano {

int32_t NmeaFieldInteger(std::string_view field) {
    // trunc moves toward zero, so -75.9 gives -75. NaN passes through trunc and is checked next.
    // The bounds are checked before the cast, because converting an out-of-range double is
    // undefined.
    const double value = std::trunc(NmeaFieldNumber(field));
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(value);
}

} // namespace veltrano
