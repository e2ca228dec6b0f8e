// The whole number an NMEA field holds, read as the panels read counters and states.
#pragma once

#include <cstdint>
#include <string_view>

namespace veltrano {

// The number at the start of the field truncated toward zero, as atoi reads it: an empty or
// non-numeric field gives 0, "-75.9" gives -75. Values beyond int32 give the nearest int32 and
// NaN gives 0, so that no conversion is undefined.
int32_t NmeaFieldInteger(std::string_view field);

} // namespace veltrano
