// Positions of the three protocols for the scatter plot.
#include "core/plot/plot_position.h"
#include "core/geo/units.h"

#include <cmath>

#include "core/geo/nmea_fields.h"
#include "core/panels/nmea_integer.h"
#include "core/protocols/nmea_reader.h"

namespace veltrano {

namespace {

// Speed is the horizontal magnitude only; an unticked box leaves its optional empty so the plot
// keeps its old value.
void TakeVelocity(PlotPosition& p, float north, float east, bool course, bool speed) {
    if (course) p.Course = CourseOfVelocity(north, east);
    if (speed) p.Speed = std::sqrt(north * north + east * east);
}

int32_t FreshCode(uint32_t status) {
    // Only bit 0 of the status is looked at.
    return (status & 1) != 0 ? 1 : 0;
}

} // namespace

float CourseOfVelocity(float north, float east) {
    if (north == 0 && east == 0) return 0;
    // atan2(east, north) measures clockwise from north: east 1, north 0 gives 90; east -1 gives
    // -90, shifted to 270.
    float c = static_cast<float>(std::atan2(east, north) * 180.0 / kPi);
    if (c < 0) c += 360;
    return c;
}

PlotPosition BinrPlotPosition(const BinrPvt& pvt, bool course, bool speed) {
    PlotPosition p;
    p.Latitude = pvt.Latitude;
    p.Longitude = pvt.Longitude;
    p.Height = pvt.Height;
    p.MapColourCode = FreshCode(pvt.Status);
    TakeVelocity(p, static_cast<float>(pvt.VelNorth), static_cast<float>(pvt.VelEast), course,
                 speed);
    return p;
}

PlotPosition Binr2PlotPosition(const Binr2Pvt& pvt, bool course, bool speed) {
    PlotPosition p;
    // Whole degrees times 1e7 plus a finer part in 1e-9 degrees: 557000000 with fine 50 gives
    // 55.70000005 degrees.
    p.Latitude = (pvt.Latitude * 1e-7 + pvt.Fine[0] * 1e-9) * kDegToRad;
    p.Longitude = (pvt.Longitude * 1e-7 + pvt.Fine[1] * 1e-9) * kDegToRad;
    // Height and geoid separation are in hundredths of a metre, their difference is scaled to
    // metres, and the fine part adds 1e-4 m units.
    p.Height = (static_cast<double>(pvt.Height) - pvt.GeoidSeparation) * 0.01 + pvt.Fine[2] * 1e-4;
    p.MapColourCode = FreshCode(pvt.Status);
    TakeVelocity(p, static_cast<float>(pvt.VelNorth * 0.01), static_cast<float>(pvt.VelEast * 0.01),
                 course, speed);
    return p;
}

PlotPosition NmeaPlotPosition(const NmeaReader& r, bool course, bool speed) {
    const int32_t source = r.PositionSource();
    // An explicit source wins; Auto (0) prefers GNS over GGA once a GNS has been seen, and falls
    // to RMC when neither has.
    const bool gns = source == kSentenceGns || (source == 0 && r.GnsCount() > 0);
    const bool gga = !gns && (source == kSentenceGga || (source == 0 && r.GgaCount() > 0));
    PlotPosition p;
    const int kind = gns ? kSentenceGns : gga ? kSentenceGga : kSentenceRmc;
    // GNS and GGA hold latitude in field 2, RMC in field 3, since RMC has a status field before
    // it.
    const int first = gns || gga ? 2 : 3; // latitude field; hemisphere and longitude follow
    p.Latitude = NmeaAngleDegrees(r.Field(kind, first), 2, r.Field(kind, first + 1)) * kDegToRad;
    p.Longitude =
        NmeaAngleDegrees(r.Field(kind, first + 2), 3, r.Field(kind, first + 3)) * kDegToRad;
    p.Height = gns || gga ? NmeaFieldNumber(r.Field(kind, 9)) : 0.0;
    if (gga) p.FixQuality = NmeaFieldInteger(r.Field(kSentenceGga, 6));
    // The colour code always comes from GGA field 6, even when the position itself is taken from
    // GNS or RMC.
    p.MapColourCode = NmeaFieldInteger(r.Field(kSentenceGga, 6));
    if (course) p.Course = static_cast<float>(NmeaFieldNumber(r.Field(kSentenceRmc, 8)));
    if (speed)
        p.Speed = static_cast<float>(NmeaFieldNumber(r.Field(kSentenceRmc, 7)) * kKmhPerKnot);
    return p;
}

} // namespace veltrano
