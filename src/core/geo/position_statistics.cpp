// Running position statistics on the WGS-84 ellipsoid.
#include "core/geo/position_statistics.h"
#include "core/geo/units.h"

#include <cmath>

namespace veltrano {

namespace {

constexpr double kSemiMajorAxis = 6378137.0; // m
constexpr double kEccentricitySquared = 0.00669437999;
constexpr double kMeridianNumerator = 6335439.327293721; // a(1 - e^2), m

double WrapLongitude(double rad) {
    if (rad > kPi) return rad - 2 * kPi;
    if (rad < -kPi) return rad + 2 * kPi;
    return rad;
}

} // namespace

EarthRadii RadiiAt(double latitude, double height) {
    const double sinLat = std::sin(latitude);
    const double w = std::sqrt(1.0 - kEccentricitySquared * sinLat * sinLat);
    return {kMeridianNumerator / (w * w * w) + height,
            (kSemiMajorAxis / w + height) * std::cos(latitude)};
}

NorthEast OffsetFrom(double latitude, double longitude, double height, double refLatitude,
                     double refLongitude) {
    const EarthRadii r = RadiiAt(latitude, height);
    return {(latitude - refLatitude) * r.North, WrapLongitude(longitude - refLongitude) * r.East};
}

int PositionStatistics::AccumulatePositionStats(uint8_t flags, double latitude, double longitude,
                                                double height, float first, float second,
                                                PositionStatsResult& out) {
    if (flags & kReset) {
        *this = PositionStatistics{};
        return 0;
    }

    const EarthRadii radii = RadiiAt(latitude, height);
    const double northRadius = radii.North; // m
    const double eastRadius = radii.East;   // m

    ++N;
    const double n = N;
    MeanLat += (latitude - MeanLat) / n;
    MeanLon = WrapLongitude(MeanLon + WrapLongitude(longitude - MeanLon) / n);
    const double dLat = latitude - MeanLat;
    const double dLon = WrapLongitude(longitude - MeanLon);

    // Each square is taken about the new mean only (not the product of the deviations from
    // the old and the new mean), so a short series reads low; a long one converges on the
    // population figure.
    NorthVar = ((n - 1) * NorthVar + dLat * dLat * northRadius * northRadius) / n;
    EastVar = ((n - 1) * EastVar + dLon * dLon * eastRadius * eastRadius) / n;
    FirstMs = ((n - 1) * FirstMs + double{first} * first) / n;
    SecondMs = ((n - 1) * SecondMs + double{second} * second) / n;

    // A height of exactly 0 is taken as no height at all.
    if (!(flags & kNoHeight) && height != 0) {
        ++NHeight;
        const double nh = NHeight;
        MeanH += (height - MeanH) / nh;
        const double dH = height - MeanH;
        HeightVar = ((nh - 1) * HeightVar + dH * dH) / nh;
    }

    out.MeanLatitude = MeanLat;
    out.MeanLongitude = MeanLon;
    out.MeanHeight = MeanH;
    out.HorizontalRms = std::sqrt(NorthVar + EastVar);
    out.HeightRms = std::sqrt(HeightVar);
    out.NorthRms = std::sqrt(NorthVar);
    out.EastRms = std::sqrt(EastVar);
    out.FirstRms = static_cast<float>(std::sqrt(FirstMs));
    out.SecondRms = static_cast<float>(std::sqrt(SecondMs));
    return N;
}

} // namespace veltrano
