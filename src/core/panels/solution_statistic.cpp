// Statistic panel: filters, running statistic and label texts for BINR, BINR2 and NMEA.
#include "core/panels/solution_statistic.h"
#include "core/geo/units.h"

#include <cmath>
#include <utility>

#include "core/geo/coordinate_format.h"
#include "core/geo/nmea_fields.h"
#include "core/panels/nmea_integer.h"
#include "core/panels/nmea_solution.h"
#include "core/panels/used_points.h"
#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr_decoder.h"
#include "core/protocols/nmea_reader.h"
#include "core/text/number_text.h"

namespace veltrano {

namespace {

constexpr double kRmsLimit = 999.99; // m or m/s; beyond it the label shows asterisks

// The position sources of PositionSource.
constexpr int32_t kSourceAuto = 0;
constexpr int32_t kSourceGga = 2;
constexpr int32_t kSourceGns = 10;

std::string RmsText(double value) {
    // The test is written as "not at most the limit" because a NaN fails every comparison and so
    // gets the asterisks as well; 999.99 itself still prints as a number with three decimals.
    if (!(value <= kRmsLimit)) return "******"; // NaN too
    return FixedText(value, 3);
}

// Integer division gives whole hertz: 100 ms gives "10 Hz", 300 ms gives "3 Hz", and any interval
// above 1000 ms gives "0 Hz". The guard keeps a zero or negative interval from dividing.
std::string RateText(int32_t intervalMs) {
    if (intervalMs <= 0) return "0 Hz";
    return std::to_string(1000 / intervalMs) + " Hz";
}

// UpdateFromBinr counts a message with this bit into NanomCount whether or not its solution passed
// the filters.
constexpr uint8_t kBinrAnomaly = 1u << 7; // PvtFlags

} // namespace

SolutionStatistic::SolutionStatistic() = default;

// The kReset flag tells AccumulatePositionStats to start over, so the zero sample and its result
// are thrown away. MeanLat, the RMS fields and HasMean are not touched; only the shown values drop
// to zero.
void SolutionStatistic::Reset(PositionStatistics& stats) {
    PositionStatsResult unused;
    stats.AccumulatePositionStats(PositionStatistics::kReset, 0, 0, 0, 0, 0, unused);
    NallCount = 0;
    NanomCount = 0;
    // The rate is not a statistic: it stays until the next solution.
    Values = Shown{.IntervalMs = Values.IntervalMs};
    LabelsStale = true;
}

// Copies every output of the running statistic into the public fields and into Values. The RmsV
// label is given the horizontal speed RMS (FirstRms), not the height RMS.
void SolutionStatistic::Accumulate(uint8_t flags, double latitude, double longitude, double height,
                                   float speed, float vertSpeed, PositionStatistics& stats) {
    PositionStatsResult out;
    const int n =
        stats.AccumulatePositionStats(flags, latitude, longitude, height, speed, vertSpeed, out);
    MeanLat = out.MeanLatitude;
    HasMean = true;
    MeanLon = out.MeanLongitude;
    MeanHeight = out.MeanHeight;
    Rms2D = out.HorizontalRms;
    RmsHeight = out.HeightRms;
    RmsNorth = out.NorthRms;
    RmsEast = out.EastRms;
    RmsSpeed = out.FirstRms;
    RmsVertSpeed = out.SecondRms;
    Values.Lat = MeanLat;
    Values.Lon = MeanLon;
    Values.Height = MeanHeight;
    Values.Rms2D = Rms2D;
    Values.RmsH = RmsHeight;
    Values.RmsV = RmsSpeed;
    Values.N = n;
    LabelsStale = true;
}

// Labels are rebuilt only when an update or Reset has set LabelsStale since the last call. The
// flag and the texts are mutable so that a const caller can trigger the rebuild.
const StatisticTexts& SolutionStatistic::Texts() const {
    if (LabelsStale) {
        LabelsStale = false;
        Labels.Lat = FormatLatitude(Values.Lat);
        Labels.Lon = FormatLongitude(Values.Lon);
        Labels.Alt = FixedText(Values.Height, 3, 9, true, true);
        Labels.Rms2D = RmsText(Values.Rms2D);
        Labels.RmsH = RmsText(Values.RmsH);
        Labels.RmsV = RmsText(Values.RmsV);
        Labels.N = std::to_string(Values.N);
        Labels.Nall = std::to_string(NallCount);
        Labels.Nanom = std::to_string(NanomCount);
        Labels.Freq = RateText(Values.IntervalMs);
    }
    return Labels;
}

// Counts one seen solution into Nall and takes its interval for the rate text. The BINR paths call
// it for every message, passing or not.
void SolutionStatistic::CountSeen(int32_t intervalMs) {
    ++NallCount;
    Values.IntervalMs = intervalMs;
    LabelsStale = true;
}

StatisticUpdate SolutionStatistic::UpdateFromBinr(const BinrDecoder& d, PositionStatistics& stats) {
    const BinrPvt& pvt = d.Pvt();
    const BinrDop& dop = d.Dop();
    const uint32_t s = pvt.Status;
    std::optional<AcceptedSolution> accepted;
    // A solution passes when it is valid and both DOPs are within their limits at float precision.
    // With DiffOnly it must carry the differential bit, and with Only3D neither the 2D bit nor the
    // corrections bit may be set.
    const bool passes = (s & kBinrStatusValid) && Filter.HdopFloatPasses(dop.Hdop) &&
                        Filter.VdopFloatPasses(dop.Vdop) &&
                        (!Filter.DiffOnly || (s & kBinrStatusDiff)) &&
                        (!Filter.Only3D || !(s & (kBinrStatus2D | kBinrStatusCorrections)));
    if (passes) {
        // Horizontal speed is the length of the north and east velocity: 3 and 4 m/s give 5 m/s.
        const float speed = static_cast<float>(std::hypot(pvt.VelNorth, pvt.VelEast));
        Accumulate(0, pvt.Latitude, pvt.Longitude, pvt.Height, speed, static_cast<float>(pvt.VelUp),
                   stats);
        accepted = AcceptedSolution{kProtocolBinr,
                                    pvt.Latitude,
                                    pvt.Longitude,
                                    pvt.Height,
                                    true,
                                    kSolution3D,
                                    dop.Hdop,
                                    dop.Vdop,
                                    speed,
                                    static_cast<float>(pvt.VelUp),
                                    (s & kBinrStatus2D) != 0};
    }
    if (d.PvtStatus().PvtFlags & kBinrAnomaly) {
        ++NanomCount;
    }
    CountSeen(d.IntervalMs());
    return {accepted};
}

StatisticUpdate SolutionStatistic::UpdateFromBinr2(const Binr2Decoder& d,
                                                   PositionStatistics& stats) {
    const Binr2Pvt& pvt = d.Pvt();
    const uint32_t s = pvt.Status;
    std::optional<AcceptedSolution> accepted;
    // BINR2 DOPs come in tenths. With DiffOnly, any of the RTCM, DSBAS or RTK fixed bits counts as
    // differential. With Only3D, both 2D and 1D fixes are rejected.
    const bool passes =
        (s & kBinr2StatusValid) && Filter.HdopTenthsPass(pvt.Hdop) &&
        Filter.VdopTenthsPass(pvt.Vdop) &&
        (!Filter.DiffOnly || (s & (kBinr2StatusRtcm | kBinr2StatusDsbas | kBinr2StatusRtkFixed))) &&
        (!Filter.Only3D || !(s & (kBinr2Status2D | kBinr2Status1D)));
    if (passes) {
        const auto& fine = pvt.Fine; // all zero when the extension did not come
        // Coarse velocity is in 0.01 m/s and the fine part in 1e-4 m/s. For example, 123 and 45
        // give 1.23 + 0.0045 = 1.2345 m/s.
        const double north = pvt.VelNorth * 0.01 + fine[6] * 1e-4; // m/s
        const double east = pvt.VelEast * 0.01 + fine[7] * 1e-4;   // m/s
        const double up = pvt.VelUp * 0.01 + fine[8] * 1e-4;       // m/s
        // Coarse angle is in 1e-7 degrees and the fine part in 1e-9 degrees, then converted to
        // radians. For example, 557512345 with a fine part of 0 gives 55.7512345 degrees.
        const double latitude = (pvt.Latitude * 1e-7 + fine[0] * 1e-9) * kDegToRad;
        const double longitude = (pvt.Longitude * 1e-7 + fine[1] * 1e-9) * kDegToRad;
        // In 64 bits: the difference of an extreme height and separation leaves int32.
        const int64_t heightCm = int64_t{pvt.Height} - pvt.GeoidSeparation;
        // Centimetres to metres, plus the fine part in 1e-4 m. For example, a height of 15000 and
        // a separation of 1400 give 13600 cm, which is 136.00 m.
        const double height = static_cast<double>(heightCm) * 0.01 + fine[2] * 1e-4; // m
        const float speed = static_cast<float>(std::hypot(north, east));
        Accumulate(0, latitude, longitude, height, speed, static_cast<float>(up), stats);
        accepted = AcceptedSolution{kProtocolBinr2,
                                    latitude,
                                    longitude,
                                    height,
                                    true,
                                    kSolution3D,
                                    pvt.Hdop * 0.1,
                                    pvt.Vdop * 0.1,
                                    speed,
                                    static_cast<float>(up),
                                    (s & (kBinr2Status2D | kBinr2Status1D)) != 0};
    }
    // As with BINR, the anomaly is counted even when the solution was rejected.
    if (s & kBinr2StatusAnomaly) {
        ++NanomCount;
    }
    CountSeen(d.IntervalMs());
    return {accepted};
}

StatisticUpdate SolutionStatistic::UpdateFromNmea(const NmeaReader& r, UsedPoints& points,
                                                  PositionStatistics& stats) {
    const int32_t source = r.PositionSource();
    // GNS wins when it is chosen, or when the source is automatic and any GNS has been seen. GGA
    // follows by the same rule, and RMC is used when neither applies.
    const bool fromGns = source == kSourceGns || (source == kSourceAuto && r.GnsCount() > 0);
    const bool fromGga =
        !fromGns && (source == kSourceGga || (source == kSourceAuto && r.GgaCount() > 0));

    // The defaults come from GGA for the type and HDOP and from GSA for the 2D/3D mode and VDOP. A
    // GNS source replaces the type and HDOP with its own.
    int type = GgaFixQuality(r);
    const int mode3D = NmeaFieldInteger(r.Field(kSentenceGsa, 2));
    double hdop = NmeaFieldNumber(r.Field(kSentenceGga, 8));
    const double vdop = NmeaFieldNumber(GsaVdopField(r));
    if (fromGns) {
        type = GnsSolutionType(r.Field(kSentenceGns, 6));
        hdop = NmeaFieldNumber(r.Field(kSentenceGns, 8));
    } else if (r.GgaCount() == 0) {
        // RMC alone: its status letter is the only type there is, and GSA the only HDOP.
        type = r.Field(kSentenceRmc, 2) == "V" ? kSolutionNone : kSolution3D;
        hdop = NmeaFieldNumber(GsaHdopField(r));
    }

    // With DiffOnly only 3D differential, fixed and float types pass. Obs rejects estimated and
    // higher types, and Only3D rejects a GSA mode of 2.
    const bool passes =
        type != kSolutionNone && Filter.HdopPasses(hdop) && Filter.VdopPasses(vdop) &&
        (!Filter.DiffOnly || type == kSolution3DDiff || type == kSolutionFix ||
         type == kSolutionFloat) &&
        (!Filter.Obs || type < kSolutionEstimated) && (!Filter.Only3D || mode3D != 2);
    // A rejected solution still counts into Nall and the rate, but not into the used points.
    if (!passes) {
        CountSeen(r.IntervalMs());
        return {};
    }

    // The speed always comes from RMC, whichever sentence gave the position.
    const float speed =
        static_cast<float>(NmeaFieldNumber(r.Field(kSentenceRmc, 7)) * kMsPerKnot); // m/s
    // GNS and GGA put the position in fields 2 to 5, RMC one further on behind its status.
    const int kind = fromGns ? kSentenceGns : fromGga ? kSentenceGga : kSentenceRmc;
    const int at = kind == kSentenceRmc ? 1 : 0;
    const double latitude =
        NmeaAngleDegrees(r.Field(kind, 2 + at), 2, r.Field(kind, 3 + at)) * kDegToRad;
    const double longitude =
        NmeaAngleDegrees(r.Field(kind, 4 + at), 3, r.Field(kind, 5 + at)) * kDegToRad;
    double height = 0;
    uint8_t flags = PositionStatistics::kNoHeight;
    // RMC has no height, so the sample keeps kNoHeight. Its type for the used points is taken from
    // the mode letter in field 12, and an empty field means no solution.
    if (kind == kSentenceRmc) {
        const std::string_view mode = r.Field(kSentenceRmc, 12);
        type = mode.empty() ? kSolutionNone : SolutionTypeOfMode(mode.front());
    } else {
        height = NmeaFieldNumber(r.Field(kind, 9));
        flags = 0;
    }

    // Every passing solution is counted in the used points, even when its type is then excluded.
    // PointCounted tells the caller to refresh those counters.
    points.CountPoint(type);
    // An excluded type is not folded into the statistic and is not counted in Nall.
    if (!points.TypeIncluded(type)) return {std::nullopt, true};

    // NMEA gives no vertical speed here, so zero is folded in.
    Accumulate(flags, latitude, longitude, height, speed, 0.0f, stats);
    CountSeen(r.IntervalMs());
    return {AcceptedSolution{kProtocolNmea, latitude, longitude, height, flags == 0, type, hdop,
                             vdop, speed, 0.0f, mode3D == 2},
            true};
}

} // namespace veltrano
