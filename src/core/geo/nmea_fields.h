// Numbers, angles and time texts read from NMEA field texts, as the solution panels show them.
#pragma once

#include <string>
#include <string_view>

namespace veltrano {

// The number at the start of a field as strtod reads it (leading blanks and a '+' allowed,
// trailing text ignored), with '.' as decimal point whatever the C locale; a field that
// holds no number reads as 0. Hexadecimal forms are not read.
double NmeaFieldNumber(std::string_view field);

// Degrees of a "dddmm.mmmm" angle: the whole number of the first degreeDigits characters plus
// the minutes in the rest / 60; negative when the hemisphere is exactly "S" or "W". A field
// shorter than degreeDigits (an empty one too) reads as 0.
double NmeaAngleDegrees(std::string_view field, int degreeDigits, std::string_view hemisphere);

// "hh:mm:ss.ss" of an "hhmmss.ss" time field: characters 1-2, ':', 3-4, ':' and the five
// characters from the fifth on; a shorter field gives what it holds.
std::string NmeaTimeText(std::string_view timeField);

} // namespace veltrano
