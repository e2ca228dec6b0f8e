// WGS-84 geodetic to ECEF and back.
#include <gtest/gtest.h>

#include <cmath>

#include "core/geo/ecef.h"

namespace veltrano {
namespace {

// Lat and Lon are in degrees, Height and the coordinates in metres. On the equator at longitude 0,
// X is the semi-major axis 6378137. Height adds straight along the normal, so 100 m up at
// longitude 90 gives Y = 6378237. At the poles Z is the semi-minor axis plus or minus the height.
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
        // Each point is also converted back, checking the inverse to 1e-9 degrees and 0.1 mm.
        const Geodetic g = GeodeticFromEcef({c.X, c.Y, c.Z});
        EXPECT_NEAR(g.LatitudeDeg, c.Lat, 1e-9) << c.Lat << "," << c.Lon;
        // At a pole the longitude has no meaning, so only latitude and height are compared there.
        if (std::abs(c.Lat) < 90) {
            EXPECT_NEAR(g.LongitudeDeg, c.Lon, 1e-9) << c.Lat << "," << c.Lon;
        }
        EXPECT_NEAR(g.HeightM, c.Height, 1e-4) << c.Lat << "," << c.Lon;
    }
}

// The cases reach near the pole, next to the antimeridian, below the ellipsoid and just off the
// equator at 8848 m.
TEST(EcefTest, GeodeticFromEcefRoundTrips) {
    const struct {
        double Lat, Lon, Height;
    } cases[] = {{48.09, 11.54, 520},
                 {-33.87, 151.21, 58},
                 {89.9, -120, 3000},
                 {-45.5, -179.99, -30},
                 {1e-7, 0.5, 8848}};
    for (const auto& c : cases) {
        const Geodetic g = GeodeticFromEcef(EcefFromGeodetic(c.Lat, c.Lon, c.Height));
        EXPECT_NEAR(g.LatitudeDeg, c.Lat, 1e-9) << c.Lat;
        EXPECT_NEAR(g.LongitudeDeg, c.Lon, 1e-9) << c.Lat;
        EXPECT_NEAR(g.HeightM, c.Height, 1e-4) << c.Lat;
    }
}

} // namespace
} // namespace veltrano
