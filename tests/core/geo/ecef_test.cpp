// WGS-84 geodetic to ECEF.
#include <gtest/gtest.h>

#include "core/geo/ecef.h"

namespace veltrano {
namespace {

TEST(EcefTest, KnownPoints) {
    const double kB = 6356752.314245; // WGS-84 semi-minor axis
    const struct {
        double Lat, Lon, Height, X, Y, Z;
    } cases[] = {
        {0, 0, 0, 6378137.0, 0, 0},
        {0, 90, 100, 0, 6378237.0, 0},
        {0, 180, 0, -6378137.0, 0, 0},
        {90, 0, 0, 0, 0, kB},
        {-90, 45, 10, 0, 0, -kB - 10},
        // Worked out apart from the code: N = a / sqrt(1 - e2 sin^2 45), X = Y = N / 2.
        {45, 45, 0, 3194419.145061, 3194419.145061, 4487348.408866},
    };
    for (const auto& c : cases) {
        const Ecef e = EcefFromGeodetic(c.Lat, c.Lon, c.Height);
        EXPECT_NEAR(e.X, c.X, 1e-4) << c.Lat << "," << c.Lon;
        EXPECT_NEAR(e.Y, c.Y, 1e-4) << c.Lat << "," << c.Lon;
        EXPECT_NEAR(e.Z, c.Z, 1e-4) << c.Lat << "," << c.Lon;
    }
}

} // namespace
} // namespace veltrano
