// Units of angle and speed, in one place for the decoders, the panels and the tools.
#pragma once

#include <numbers>

namespace veltrano {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kDegToRad = kPi / 180.0; // radians per degree
inline constexpr double kRadToDeg = 180.0 / kPi; // degrees per radian

inline constexpr double kKmhPerMs = 3.6;
inline constexpr double kKmhPerKnot = 1.852;
inline constexpr double kMsPerKnot = kKmhPerKnot / kKmhPerMs;
// 1 / 1.852 as the receiver's NMEA output rounds it; a product with it, not a division by
// kKmhPerKnot, keeps the generated sentences' last digits.
inline constexpr double kKnotsPerKmh = 0.5399568034557235;

} // namespace veltrano
