// The solution's detectors: fix, RTK, DOP, age of corrections, position jumps.
#include "core/watch/solution_watch.h"

#include <cmath>

#include "core/panels/nmea_solution.h"

namespace veltrano {

namespace {

constexpr double kEarthRadiusM = 6371000;
// Solutions further apart than this are a gap in the track, not a jump.
constexpr double kTrackGapS = 5;

} // namespace

void SolutionWatch::Take(const std::optional<SolutionRecord>& fix, std::optional<double> diffAgeS,
                         double t, WatchLog& log) {
    if (!fix) {
        if (HadFix && !FixEvent) FixEvent = log.Open(kWatchFixLost, WatchSeverity::Warning);
        Track.clear();
        return;
    }
    const int type = fix->Type;
    Restarted = FixEvent || !HadFix || type != LastType;
    if (Restarted) SettleUntil = t + Set.JumpSettleS;
    log.Close(FixEvent);
    FixEvent = 0;
    HadFix = true;

    if (LastType == kSolutionFix && type != kSolutionFix && !RtkEvent) {
        WatchEvent evidence;
        evidence.Figures = {{"from_type", kSolutionFix}, {"to_type", type}};
        RtkEvent = log.Open(kWatchRtkLost, WatchSeverity::Warning, evidence);
    } else if (type == kSolutionFix && RtkEvent) {
        log.Close(RtkEvent);
        RtkEvent = 0;
    }
    LastType = type;

    const bool hdopOver = std::isfinite(fix->Hdop) && fix->Hdop > Set.MaxHdop;
    const bool vdopOver = std::isfinite(fix->Vdop) && fix->Vdop > Set.MaxVdop;
    WatchEvent dop;
    dop.Figures = {{"hdop", fix->Hdop}, {"vdop", fix->Vdop}};
    if ((hdopOver || vdopOver) && !DopEvent) {
        DopEvent = log.Open(kWatchDop, WatchSeverity::Info, dop);
    } else if (DopEvent && !hdopOver && !vdopOver) {
        log.Close(DopEvent);
        DopEvent = 0;
    }

    const bool aged = diffAgeS && *diffAgeS > Set.MaxDiffAgeS;
    if (aged && !DiffEvent) {
        WatchEvent evidence;
        evidence.Figures = {{"age_s", *diffAgeS}};
        DiffEvent = log.Open(kWatchDiffAge, WatchSeverity::Info, evidence);
    } else if (DiffEvent && !aged) {
        log.Close(DiffEvent);
        DiffEvent = 0;
    }

    WatchPosition(*fix, t, log);
}

void SolutionWatch::WatchPosition(const SolutionRecord& fix, double t, WatchLog& log) {
    if (!HasOrigin) {
        OriginLat = fix.Latitude;
        OriginLon = fix.Longitude;
        HasOrigin = true;
    }
    Place place;
    place.T = t;
    place.North = (fix.Latitude - OriginLat) * kEarthRadiusM;
    place.East = (fix.Longitude - OriginLon) * kEarthRadiusM * std::cos(OriginLat);
    place.Speed = std::isfinite(fix.Speed) ? fix.Speed : -1;
    if (JumpEvent && t - LastJumpT > Set.JumpReturnS) EndJump(log);
    const bool weak =
        fix.TwoD || (fix.SatellitesUsed >= 0 && fix.SatellitesUsed < Set.JumpMinSatellites);
    if (Track.empty() || t - Track.back().T > kTrackGapS || t < Track.back().T || Restarted ||
        weak) {
        Track.assign(1, place);
        return;
    }
    // While the solution settles it drifts, and may step some tens of metres as it converges
    // (seen in real logs after the fix returns): only a step beyond thrice the margin is judged.
    const bool settling = t < SettleUntil;
    const double margin = settling ? 3 * Set.JumpMarginM : Set.JumpMarginM;
    const Place& back = Track.back();
    const double dt = t - back.T;
    if (dt <= 0) return; // another sentence of the same epoch
    const double speed =
        place.Speed < 0 || back.Speed < 0 ? Set.UnknownSpeedMs : std::max(place.Speed, back.Speed);
    place.Allowed = back.Allowed + speed * dt;

    // A step from the last place, or a drift from the oldest one within the span (a position
    // walked away slowly while the speed says it stands).
    const Place* from = &back;
    double allowed = speed * dt;
    double moved = std::hypot(place.North - back.North, place.East - back.East);
    const bool corrected =
        fix.Type == kSolution3DDiff || fix.Type == kSolutionFix || fix.Type == kSolutionFloat;
    if (moved <= allowed + Set.JumpMarginM && corrected && !settling) {
        for (const Place& p : Track)
            if (p.T >= t - Set.JumpSpanS) {
                from = &p;
                break;
            }
        allowed = place.Allowed - from->Allowed + Set.JumpMarginM;
        moved = std::hypot(place.North - from->North, place.East - from->East);
    }
    if (moved <= allowed + margin && settling) {
        // The drift is judged from where the solution has settled.
        Track.assign(1, place);
        return;
    }
    if (moved <= allowed + Set.JumpMarginM) {
        Track.push_back(place);
        while (Track.size() > 1 && Track.front().T < t - Set.JumpSpanS - 1)
            Track.pop_front();
        return;
    }

    const double north = place.North - from->North, east = place.East - from->East;
    WatchEvent evidence;
    if (!JumpEvent) {
        OffsetNorth = north;
        OffsetEast = east;
        evidence.Figures = {{"jump_m", moved - allowed},
                            {"distance_m", moved},
                            {"speed_ms", place.Speed < 0 ? kNoValue : place.Speed}};
        JumpEvent = log.Open(kWatchPositionJump, WatchSeverity::Severe, evidence);
    } else {
        OffsetNorth += north;
        OffsetEast += east;
        const double offset = std::hypot(OffsetNorth, OffsetEast);
        if (offset <= Set.JumpMarginM) {
            // Back where it was: the jump ends here.
            log.Close(JumpEvent);
            JumpEvent = 0;
        } else {
            evidence.Figures = {{"jump_m", offset}, {"distance_m", moved}};
            log.Update(JumpEvent, evidence);
        }
    }
    LastJumpT = t;
    LastJumpTime = log.Now();
    LastJumpWall = log.NowWallS();
    // The track starts again from the new place, so the jump is not found a second time.
    place.Allowed = 0;
    Track.assign(1, place);
}

void SolutionWatch::EndJump(WatchLog& log) {
    if (!JumpEvent) return;
    log.CloseAt(JumpEvent, LastJumpTime, LastJumpWall);
    JumpEvent = 0;
}

void SolutionWatch::Finish(WatchLog& log) {
    EndJump(log);
}

} // namespace veltrano
