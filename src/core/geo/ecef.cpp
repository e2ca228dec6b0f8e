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

Geodetic GeodeticFromEcef(const Ecef& p) {
    const double lon = std::atan2(p.Y, p.X);
    const double r = std::hypot(p.X, p.Y); // distance from the axis
    // Fixed-point on the latitude: each step gains digits fast away from the centre.
    double lat = std::atan2(p.Z, r * (1.0 - kE2));
    double n = kSemiMajorAxis;
    double height = 0;
    for (int i = 0; i < 8; ++i) {
        const double sinLat = std::sin(lat);
        n = kSemiMajorAxis / std::sqrt(1.0 - kE2 * sinLat * sinLat);
        height = std::fabs(lat) < 1.0 ? r / std::cos(lat) - n : p.Z / sinLat - n * (1.0 - kE2);
        lat = std::atan2(p.Z, r * (1.0 - kE2 * n / (n + height)));
    }
    return {lat / kDegToRad, lon / kDegToRad, height};
}

} // namespace veltrano
