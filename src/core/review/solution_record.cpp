// Records of accepted solutions: time, fix, DOP, speed, course and the receiver's RMS values
// from the stores of the three protocols.
#include "core/review/solution_record.h"

#include "core/app/pipeline.h"
#include "core/geo/nmea_fields.h"
#include "core/geo/units.h"
#include "core/panels/nmea_integer.h"
#include "core/panels/nmea_solution.h"
#include "core/plot/plot_position.h"
#include "core/review/nmea_epoch.h"

namespace veltrano {

namespace {

// Builds the record of an accepted solution from the protocol stores as they are at the call.
// RecordOf copies the accepted fields and dates them through SolutionTimeOf. It then averages S/N
// over the sky snapshot and lets the protocol's Fill function overwrite type, satellite count,
// course, DOP or RMS with what that protocol's store holds. Each time helper returns an unknown
// SolutionTime when its source gives no time, and a dated one only when a date is available.
SolutionTime NmeaTime(const NmeaReader& r, int kind) {
    SolutionTime t;
    // Field 1 of the completing sentence; an empty or unreadable time leaves the whole result
    // unknown.
    const auto timeOfDay = NmeaTimeOfDay(r.Field(kind, 1));
    if (!timeOfDay) return t;
    t.Known = true;
    t.Seconds = *timeOfDay;
    // The date comes with RMC only; a GGA or GNS before the epoch's RMC reads the last one,
    // which is a day behind when midnight passed in between.
    if (r.RmcCount() == 0) return t;
    // The date is field 9 of the last RMC; an unreadable date leaves the time undated but known.
    const auto day = NmeaDay(r.Field(kSentenceRmc, 9));
    if (!day) return t;
    int64_t days = *day;
    const auto rmcTime = NmeaTimeOfDay(r.Field(kSentenceRmc, 1));
    // A non-RMC sentence just after midnight against an RMC just before it: RMC at 86399 s, GGA at
    // 5 s; 86399 > 5 + 43200, so one day is added.
    if (kind != kSentenceRmc && rmcTime && *rmcTime > *timeOfDay + kSecondsPerDay / 2) ++days;
    t.HasDate = true;
    t.Seconds += static_cast<double>(days) * kSecondsPerDay;
    return t;
}

SolutionTime BinrTime(const BinrDecoder& d) {
    const BinrPvt& pvt = d.Pvt();
    SolutionTime t;
    if (!std::isfinite(pvt.TimeOfWeek)) return t;
    t.Known = true;
    // TimeOfWeek is in ms. For example, 90061000 ms is 90061 s, and fmod by a day gives 3661 s
    // (01:01:01). A negative fmod result is wrapped into the day.
    double timeOfDay = std::fmod(pvt.TimeOfWeek * 0.001, kSecondsPerDay);
    if (timeOfDay < 0) timeOfDay += kSecondsPerDay;
    t.Seconds = timeOfDay;
    // The date comes from the decoder's Year/Month/Day, used only when the week is known
    // (non-negative).
    if (pvt.Week >= 0) {
        t.HasDate = true;
        t.Seconds +=
            static_cast<double>(DaysFromCivil(d.Year(), d.Month(), d.Day())) * kSecondsPerDay;
    }
    return t;
}

SolutionTime Binr2TimeOf(const Binr2Time& time) {
    SolutionTime t;
    if (time.TimeValid == 0) return t;
    t.Known = true;
    t.HasDate = true;
    // BINR2 gives a full civil time. For example, day 0 at 01:00:00.250 gives 3600.25 s.
    t.Seconds =
        static_cast<double>(DaysFromCivil(time.Year, time.Month, time.Day)) * kSecondsPerDay +
        time.Hour * 3600.0 + time.Minute * 60.0 + time.Second + time.Millisecond * 0.001;
    return t;
}

// What the sentence that completed the solution tells; the rest of its epoch (DOP, course,
// speed, RMS) follows in other sentences and is filled in by the NmeaEpoch.
void FillNmea(const NmeaReader& r, int kind, SolutionRecord& record) {
    // Hdop is reset to none; only GGA and GNS set it from field 8, so an RMC-completed solution
    // has none.
    record.Hdop = kNoValue;
    if (kind == kSentenceGga || kind == kSentenceGns) {
        const std::string_view used = r.Field(kind, 7);
        // An empty field keeps -1, the "not said" value.
        if (!used.empty()) record.SatellitesUsed = NmeaFieldInteger(used);
        record.Hdop = NmeaValueOrNone(r.Field(kind, 8));
    }
    record.Vdop = kNoValue;
    record.Speed = kNoValue;
}

void FillBinr(const BinrDecoder& d, SolutionRecord& record) {
    const BinrPvt& pvt = d.Pvt();
    record.Type = BinrSolutionType(pvt.Status);
    // The count is GPS plus GLONASS from the DOP message.
    record.SatellitesUsed = d.Dop().GpsUsed + d.Dop().GlonassUsed;
    record.Course =
        CourseOfVelocity(static_cast<float>(pvt.VelNorth), static_cast<float>(pvt.VelEast));
    record.Rms2D = pvt.RmsError;
}

void FillBinr2(const Binr2Pvt& pvt, SolutionRecord& record) {
    const auto& fine = pvt.Fine;
    record.Type = Binr2SolutionType(pvt.Status);
    record.SatellitesUsed = pvt.GpsUsed + pvt.GlonassUsed + pvt.GalileoUsed + pvt.BeidouUsed;
    // Coarse velocity in hundredths plus a finer part from Fine in ten-thousandths, per axis.
    record.Course = CourseOfVelocity(static_cast<float>(pvt.VelNorth * 0.01 + fine[6] * 1e-4),
                                     static_cast<float>(pvt.VelEast * 0.01 + fine[7] * 1e-4));
    // Tenths plus thousandths. For example, RmsLat 12 and fine[3] 5 give 1.2 + 0.005 = 1.205 m.
    record.RmsLat = pvt.RmsLat * 0.1 + fine[3] * 0.001;
    record.RmsLon = pvt.RmsLon * 0.1 + fine[4] * 0.001;
    // Combined as the root of the squares: 0.3 m and 0.4 m give 0.5 m.
    record.Rms2D = std::hypot(record.RmsLat, record.RmsLon);
}

} // namespace

double MeanSnrOf(const SatelliteList& sky) {
    int count = 0;
    double sum = 0;
    // Only the published entries are read, capped at the array size so a larger count cannot
    // overrun it.
    const int published = std::min<int>(sky.SnapshotCount, kSatelliteListSize);
    for (int i = 0; i < published; ++i) {
        const SatelliteEntry& s = sky.Snapshot[static_cast<size_t>(i)];
        // Empty slots and satellites without a signal would pull the mean down; they are skipped.
        if (s.SystemCode == kSystemNone || s.Snr1 == 0) continue;
        sum += s.Snr1;
        ++count;
    }
    return count > 0 ? sum / count : kNoValue;
}

int BinrSolutionType(uint32_t status) {
    // Without the differential bit the result is 3D whatever RTK bits are set; fixed is tested
    // before float.
    if (!(status & kBinrStatusDiff)) return kSolution3D;
    if (status & kBinrStatusRtkFixed) return kSolutionFix;
    if (status & kBinrStatusRtkFloat) return kSolutionFloat;
    return kSolution3DDiff;
}

int Binr2SolutionType(uint32_t status) {
    // Unlike BINR, the RTK bits need no differential bit. Fixed wins over float, and either wins
    // over RTCM or SBAS corrections.
    if (status & kBinr2StatusRtkFixed) return kSolutionFix;
    if (status & kBinr2StatusRtkFloat) return kSolutionFloat;
    if (status & (kBinr2StatusRtcm | kBinr2StatusDsbas)) return kSolution3DDiff;
    return kSolution3D;
}

SolutionTime SolutionTimeOf(const Pipeline& pipe, ProtocolKind protocol, int message) {
    switch (protocol) {
    case kProtocolBinr:
        return BinrTime(pipe.Binr());
    case kProtocolBinr2:
        return Binr2TimeOf(pipe.Binr2().Time());
    default:
        // NMEA and any other protocol kind take the NMEA path, with `message` as the sentence
        // kind.
        return NmeaTime(pipe.Nmea(), message);
    }
}

SolutionRecord RecordOf(const Pipeline& pipe, const AcceptedSolution& accepted, int message) {
    SolutionRecord record;
    record.Time = SolutionTimeOf(pipe, accepted.Protocol, message);
    record.Latitude = accepted.Latitude;
    record.Longitude = accepted.Longitude;
    record.Height = accepted.Height;
    record.HasHeight = accepted.HasHeight;
    record.Type = accepted.Type;
    record.TwoD = accepted.TwoD;
    record.Hdop = accepted.Hdop;
    record.Vdop = accepted.Vdop;
    record.Speed = accepted.Speed;
    record.VertSpeed = accepted.VertSpeed;
    // The mean S/N comes from the shared sky list for every protocol.
    record.MeanSnr = MeanSnrOf(pipe.Sky());
    // Runs after the copies, so the protocol's values replace the accepted Type (BINR, BINR2) or
    // Hdop, Vdop and Speed (NMEA).
    switch (accepted.Protocol) {
    case kProtocolBinr:
        FillBinr(pipe.Binr(), record);
        break;
    case kProtocolBinr2:
        FillBinr2(pipe.Binr2().Pvt(), record);
        break;
    default:
        FillNmea(pipe.Nmea(), message, record);
        break;
    }
    return record;
}

// These names also form the KML style ids, so they must stay valid in an XML id after the "type-"
// prefix.
std::string_view SolutionTypeOption(int type) {
    switch (type) {
    case kSolution3D:
        return "3d";
    case kSolution3DDiff:
        return "diff";
    case kSolutionFloat:
        return "float";
    case kSolutionFix:
        return "fixed";
    case kSolutionEstimated:
        return "estimated";
    default:
        return "unknown";
    }
}

std::string_view SolutionTypeLabel(int type) {
    switch (type) {
    case kSolution3D:
        return "3D";
    case kSolution3DDiff:
        return "3Ddiff";
    case kSolutionFloat:
        return "Float";
    case kSolutionFix:
        return "Fix";
    case kSolutionEstimated:
        return "Estimated";
    default:
        return "Unknown";
    }
}

} // namespace veltrano
