// WGS-84 geodetic to ECEF.
#include "core/geo/ecef.h"

#include <cmath>

#include "core/geo/units.h"

namespace veltrano {

namespace {

constexpr double kSemiMajorAxis = 6378137.0; // m
constexpr double kFlattening = 1.0 / 298.257223563;
constexpr double kE2 = kFlattening * (2.0 - kFlattening); // first eccentricity squared

} // namespace

Ecef EcefFromGeodetic(double latDeg, double lonDeg, double heightM) {
    const double lat = latDeg * kDegToRad;
    const double lon = lonDeg * kDegToRad;
    const double sinLat = std::sin(lat);
    const double n = kSemiMajorAxis / std::sqrt(1.0 - kE2 * sinLat * sinLat); // prime vertical
    return {(n + heightM) * std::cos(lat) * std::cos(lon),
            (n + heightM) * std::cos(lat) * std::sin(lon), (n * (1.0 - kE2) + heightM) * sinLat};
}

} // namespace veltrano
