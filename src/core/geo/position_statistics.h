// Running position statistics on the WGS-84 ellipsoid: means and RMS values of a series of
// solutions, plus the base-line mean that is cleared with them.
#pragma once

#include <cstdint>

namespace veltrano {

struct PositionStatsResult {
    double MeanLatitude = 0;  // rad
    double MeanLongitude = 0; // rad
    double MeanHeight = 0;    // m
    double HorizontalRms = 0; // m
    double HeightRms = 0;     // m
    double NorthRms = 0;      // m
    double EastRms = 0;       // m
    float FirstRms = 0;
    float SecondRms = 0;
};

// The radii of curvature the statistic turns angle differences into metres with, at a latitude
// (rad) and a height (m): metres per radian north, and per radian east.
struct EarthRadii {
    double North = 0; // m
    double East = 0;  // m
};
EarthRadii RadiiAt(double latitude, double height);

// Metres north and east of a reference point (rad), by the radii at the position, as the
// statistic measures the scatter.
struct NorthEast {
    double North = 0; // m
    double East = 0;  // m
};
NorthEast OffsetFrom(double latitude, double longitude, double height, double refLatitude,
                     double refLongitude);

class PositionStatistics {
public:
    static constexpr uint8_t kReset = 0x01;    // clear everything, return 0, leave `out` alone
    static constexpr uint8_t kNoHeight = 0x02; // the sample does not enter the height statistics

    // Adds one sample (or resets with kReset); returns the sample count.
    int AccumulatePositionStats(uint8_t flags, double latitude, double longitude, double height,
                                float first, float second, PositionStatsResult& out);

    int Count() const { return N; }

    // Running mean of the base line, kept by its users and cleared by the reset above.
    double BaseLineMean = 0;
    int32_t BaseLineCount = 0;

private:
    int32_t N = 0;
    int32_t NHeight = 0;
    double MeanLat = 0;
    double MeanLon = 0;
    double MeanH = 0;
    double NorthVar = 0;
    double EastVar = 0;
    double HeightVar = 0;
    double FirstMs = 0;
    double SecondMs = 0;
};

} // namespace veltrano
