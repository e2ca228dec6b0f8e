// The watch: the receiver's clock and its jumps, and the steps handed to the detectors.
#include "core/watch/interference_watch.h"

#include <cmath>
#include <utility>

#include "core/app/pipeline.h"
#include "core/panels/nmea_solution.h"
#include "core/review/nmea_epoch.h"
#include "core/review/solution_record.h"

namespace veltrano {

namespace {

// Solution intervals longer than this are gaps, not the receiver's rate.
constexpr double kLongestIntervalS = 5;

bool Differential(int type) {
    return type == kSolution3DDiff || type == kSolutionFix || type == kSolutionFloat;
}

} // namespace

bool InterferenceWatch::DopOver(const AcceptedSolution& accepted) const {
    return accepted.Hdop > Set.MaxHdop || accepted.Vdop > Set.MaxVdop;
}

InterferenceWatch::InterferenceWatch(WatchSettings settings) : Set(std::move(settings)) {}

void InterferenceWatch::Take(const Pipeline& pipe, ProtocolKind protocol, const PipelineStep& step,
                             double wallS) {
    // Judging a fast stream at every solution would cost more than decoding it: the
    // detectors take a solution and a sky every JudgeIntervalS, and every change of fix, of
    // solution type and of DOP against its limits.
    constexpr double kSlack = 1e-6;
    if (step.Solution) {
        TakeTime(SolutionTimeOf(pipe, protocol, step.Message), step.Accepted.has_value(), wallS);
        SolutionSinceGather = true;
        const bool fixChanged = !step.Accepted || !JudgedFix || step.Accepted->Type != JudgedType ||
                                DopOver(*step.Accepted) != JudgedDopOver;
        if (fixChanged || Steady - SolutionsJudgedAt >= Set.JudgeIntervalS - kSlack)
            TakeSolution(pipe, protocol, step);
        if (Steady - SkyJudgedAt >= Set.JudgeIntervalS - kSlack) {
            SkyJudgedAt = Steady;
            Sky.Take(Log);
        }
    }
    if (step.Changed & kSkyPublished) {
        // The sets of an epoch not judged give way to the next epoch's.
        if (SolutionSinceGather) Sky.SkipGathered();
        SolutionSinceGather = false;
        Sky.Gather(pipe.Sky(), Steady);
    }
}

void InterferenceWatch::TakeSolution(const Pipeline& pipe, ProtocolKind protocol,
                                     const PipelineStep& step) {
    SolutionsJudgedAt = Steady;
    JudgedFix = step.Accepted.has_value();
    JudgedType = step.Accepted ? step.Accepted->Type : -1;
    JudgedDopOver = step.Accepted && DopOver(*step.Accepted);
    std::optional<SolutionRecord> fix;
    std::optional<double> diffAge;
    if (step.Accepted) {
        const AcceptedSolution& accepted = *step.Accepted;
        fix = RecordOf(pipe, accepted, step.Message);
        // What the statistic compared: an NMEA record leaves DOPs and speed to the rest of
        // its epoch, which the watch cannot wait for.
        fix->Hdop = accepted.Hdop;
        fix->Vdop = accepted.Vdop;
        fix->Speed = accepted.Speed;
        // Without RMC an NMEA stream reports no speed at all, not a standstill.
        if (protocol == kProtocolNmea && pipe.Nmea().RmcCount() == 0) fix->Speed = kNoValue;
        // A solution completed by RMC takes its count of satellites from the last GGA.
        if (protocol == kProtocolNmea && fix->SatellitesUsed < 0 && pipe.Nmea().GgaCount()) {
            const double used = NmeaValueOrNone(pipe.Nmea().Field(kSentenceGga, 7));
            if (std::isfinite(used)) fix->SatellitesUsed = static_cast<int>(used);
        }
        if (protocol == kProtocolNmea && Differential(fix->Type) && pipe.Nmea().GgaCount()) {
            const double age = NmeaValueOrNone(pipe.Nmea().Field(kSentenceGga, 13));
            if (std::isfinite(age)) diffAge = age;
        }
    }
    Solutions.Take(fix, diffAge, Steady, Log);
}

void InterferenceWatch::Finish() {
    // A clock that never stepped back was stepped once: the event ends where it began.
    if (ClockEvent) Log.CloseAt(ClockEvent, ClockJumpTime, ClockJumpWall);
    ClockEvent = 0;
    Solutions.Finish(Log);
    Log.CloseAll();
}

SolutionTime InterferenceWatch::Corrected(double rawSeconds) const {
    SolutionTime t;
    t.Known = true;
    t.HasDate = HasDate;
    t.Seconds = rawSeconds - Offset;
    return t;
}

void InterferenceWatch::TakeTime(SolutionTime raw, bool fix, double wallS) {
    raw = Days.Continue(raw);
    if (!raw.Known) {
        Steady += IntervalS;
        Log.SetNow(SolutionTime{}, wallS);
        return;
    }
    // A date that comes or goes (NMEA dates by the last RMC) changes what the seconds count
    // from: the clock starts again there, judged from the next time on.
    if (LastRaw && raw.HasDate != HasDate) {
        LastRaw.reset();
        Steady += IntervalS;
        Sky.Break();
    }
    HasDate = raw.HasDate;
    if (!LastRaw) {
        LastRaw = raw.Seconds;
        LastFix = fix;
        LastWall = wallS;
        Log.SetNow(Corrected(raw.Seconds), wallS);
        return;
    }
    const double dt = raw.Seconds - *LastRaw;
    if (dt == 0) {
        Log.SetNow(Corrected(raw.Seconds), wallS);
        return;
    }
    // Times before a fix are often the receiver's own guess: only fixed ones are judged.
    const bool judged = fix && LastFix;
    const double excess = dt - IntervalS;
    const SolutionTime expected = Corrected(*LastRaw + IntervalS);
    Log.SetNow(expected, wallS);
    if (std::abs(excess) > Set.TimeJumpS) Sky.Break();
    if (judged && excess > Set.TimeJumpS) {
        const bool returns = ClockEvent && std::abs(Offset + excess) <= Set.TimeJumpS;
        if (returns || (Set.LiveClock && wallS - LastWall < dt / 2)) {
            ClockJump(excess, wallS);
        } else {
            // Data missing from a recording, unless the time steps back by as much later.
            Steady += dt;
            Pending = PendingStep{excess, expected, wallS, Steady};
        }
    } else if (judged && excess < -Set.TimeJumpS) {
        if (Pending && std::abs(Pending->Size + excess) <= Set.TimeJumpS && !ClockEvent) {
            WatchEvent evidence;
            evidence.Figures = {{"step_s", Pending->Size}};
            const int id = Log.OpenAt(Pending->Start, Pending->StartWall, kWatchTimeJump,
                                      WatchSeverity::Warning, evidence);
            // The time the receiver showed during the step was off by the step: the end is
            // on the true timeline.
            Log.SetNow(Corrected(raw.Seconds), wallS);
            Log.Close(id);
            Pending.reset();
            Steady += IntervalS;
        } else {
            ClockJump(excess, wallS);
        }
    } else {
        // A gap advances the stream's clock as much; a step back (unjudged) by an interval.
        Steady += dt > 0 ? dt : IntervalS;
        if (dt > 0 && dt < kLongestIntervalS) IntervalS = dt;
    }
    if (Pending && Steady - Pending->SteadyAt > Set.JumpReturnS) Pending.reset();
    if (ClockEvent && Steady - ClockJumpSteady > Set.JumpReturnS) {
        Log.CloseAt(ClockEvent, ClockJumpTime, ClockJumpWall);
        ClockEvent = 0;
    }
    LastRaw = raw.Seconds;
    LastFix = fix;
    LastWall = wallS;
    Log.SetNow(Corrected(raw.Seconds), wallS);
}

void InterferenceWatch::ClockJump(double excess, double wallS) {
    Steady += IntervalS;
    const SolutionTime expected = Log.Now();
    WatchEvent evidence;
    if (!ClockEvent) {
        Offset += excess;
        evidence.Figures = {{"step_s", excess}};
        ClockEvent = Log.Open(kWatchTimeJump, WatchSeverity::Warning, evidence);
    } else {
        Offset += excess;
        if (std::abs(Offset) <= Set.TimeJumpS) {
            // Back on time: the jump ends here.
            Offset = 0;
            Log.Close(ClockEvent);
            ClockEvent = 0;
        } else {
            evidence.Figures = {{"step_s", Offset}};
            Log.Update(ClockEvent, evidence);
        }
    }
    ClockJumpSteady = Steady;
    ClockJumpTime = expected;
    ClockJumpWall = wallS;
}

} // namespace veltrano
