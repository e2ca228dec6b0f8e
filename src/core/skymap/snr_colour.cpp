// The S/N colour scale's stops.
#include "core/skymap/snr_colour.h"

#include <array>
#include <cmath>

namespace veltrano {

namespace {

struct Stop {
    double Db;
    Rgb Colour;
};

constexpr std::array<Stop, 5> kStops = {{{kSnrScaleLowDb, {165, 0, 38}},
                                         {30, {244, 109, 67}},
                                         {38, {254, 224, 139}},
                                         {46, {102, 189, 99}},
                                         {kSnrScaleHighDb, {49, 54, 149}}}};

uint8_t Blend(uint8_t a, uint8_t b, double t) {
    return static_cast<uint8_t>(std::lround(a + (b - a) * t));
}

} // namespace

Rgb SnrColour(double snrDb) {
    // The negated test also catches NaN, whose comparisons are all false, so NaN gets the first
    // colour too.
    if (!(snrDb > kStops.front().Db)) return kStops.front().Colour;
    for (size_t i = 1; i < kStops.size(); ++i) {
        if (snrDb > kStops[i].Db) continue;
        const Stop& a = kStops[i - 1];
        const Stop& b = kStops[i];
        // A value of 34 lies between the stops at 30 and 38, so t = (34 - 30) / (38 - 30) = 0.5,
        // and each channel lands halfway between the two stops' channels, rounded to the nearest
        // integer by Blend.
        const double t = (snrDb - a.Db) / (b.Db - a.Db);
        return {Blend(a.Colour.Red, b.Colour.Red, t), Blend(a.Colour.Green, b.Colour.Green, t),
                Blend(a.Colour.Blue, b.Colour.Blue, t)};
    }
    // Only values above the last stop's dB reach this.
    return kStops.back().Colour;
}

} // namespace veltrano
