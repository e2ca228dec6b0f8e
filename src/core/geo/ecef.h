// Earth-centred, earth-fixed coordinates of a WGS-84 position.
#pragma once

namespace veltrano {

struct Ecef {
    double X = 0, Y = 0, Z = 0; // metres
};

// Latitude and longitude in degrees, height above the ellipsoid in metres.
Ecef EcefFromGeodetic(double latDeg, double lonDeg, double heightM);

struct Geodetic {
    double LatitudeDeg = 0, LongitudeDeg = 0, HeightM = 0;
};

// The inverse, to well under a millimetre anywhere near the Earth's surface.
Geodetic GeodeticFromEcef(const Ecef& p);

} // namespace veltrano
