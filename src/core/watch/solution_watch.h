// SolutionWatch: the detectors that read the solutions: loss of fix, a fall from RTK fixed,
// DOP and age of corrections over their limits (integrity), and a position that moves further
// than the reported speed allows (spoofing).
#pragma once

#include <deque>
#include <optional>

#include "core/review/solution_record.h"
#include "core/watch/watch_log.h"
#include "core/watch/watch_settings.h"

namespace veltrano {

class SolutionWatch {
public:
    explicit SolutionWatch(const WatchSettings& settings) : Set(settings) {}

    // A solution at `t`, the stream's own steady seconds: `fix` the accepted one (none while
    // the receiver has no fix), `diffAgeS` the age of its differential corrections if given.
    void Take(const std::optional<SolutionRecord>& fix, std::optional<double> diffAgeS, double t,
              WatchLog& log);
    // The end of the stream: a jump still waiting for its return ends where it began.
    void Finish(WatchLog& log);

private:
    struct Place {
        double T = 0;
        double North = 0, East = 0; // m from the first place of the track
        double Speed = 0;           // m/s; negative when not reported
        double Allowed = 0;         // m the track may have covered since its first place
    };
    void WatchPosition(const SolutionRecord& fix, double t, WatchLog& log);
    void EndJump(WatchLog& log);

    const WatchSettings& Set;
    bool HadFix = false;
    int LastType = 0;
    bool Restarted = false; // the fix came back or the solution type changed at this solution
    double SettleUntil = 0; // steady seconds: only steps, not drifts, are judged before
    int FixEvent = 0, RtkEvent = 0, DopEvent = 0, DiffEvent = 0;

    // The track since the last gap or jump, within JumpSpanS.
    std::deque<Place> Track;
    double OriginLat = 0, OriginLon = 0; // rad
    bool HasOrigin = false;
    // An open jump: how far the position stands from where it was (m) and when it last jumped.
    int JumpEvent = 0;
    double OffsetNorth = 0, OffsetEast = 0;
    double LastJumpT = 0;
    SolutionTime LastJumpTime;
    double LastJumpWall = 0;
};

} // namespace veltrano
