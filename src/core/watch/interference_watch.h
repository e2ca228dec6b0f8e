// InterferenceWatch: jamming, spoofing and integrity events flagged live from what the pipeline
// decoded (satellites in view, solutions, time), for the ALERTS window, the events file beside a
// recording, `veltrano-cli watch` and `stats`.
//
// Which events answer which disturbances (the simulator's --inject kinds):
//   jam       snr-drop (per band), often with sky-count-drop where satellites lose lock
//   spoof     snr-uniform, snr-rise, position-jump (the walk away from the true place)
//   jump      position-jump
//   clock     time-jump
//   blockage  sky-count-drop, or snr-drop when most satellites are behind the obstacle
// Integrity events (fix-lost, rtk-lost, dop, diff-age) answer the receiver's own state.
//
// Times: an event's start and end are receiver times corrected by the clock jumps found (the
// time the receiver would have shown), so that an event during a clock jump keeps its place on
// the true timeline. In a recording (LiveClock off) a forward step of the receiver's time is a
// gap in the data until the time steps back by as much; the event is then reported with the
// start of the step.
#pragma once

#include <optional>
#include <vector>

#include "core/app/protocol_kind.h"
#include "core/review/utc_time.h"
#include "core/watch/sky_watch.h"
#include "core/watch/solution_watch.h"
#include "core/watch/watch_event.h"
#include "core/watch/watch_log.h"
#include "core/watch/watch_settings.h"

namespace veltrano {

class Pipeline;
struct PipelineStep;
struct AcceptedSolution;

class InterferenceWatch {
public:
    explicit InterferenceWatch(WatchSettings settings = {});
    // The detectors keep a reference to the settings.
    InterferenceWatch(const InterferenceWatch&) = delete;
    InterferenceWatch& operator=(const InterferenceWatch&) = delete;

    // Each step of a pipeline with its panels on; `wallS` is the computer's clock in seconds.
    void Take(const Pipeline& pipe, ProtocolKind protocol, const PipelineStep& step, double wallS);
    // The end of the stream: every open event ends.
    void Finish();

    // Events opened or closed since the last call (an event comes twice: open, then closed;
    // one that starts and ends at once comes once, closed).
    std::vector<WatchEvent> TakeNew() { return Log.TakeNew(); }
    // Every event so far, each in its latest state.
    const std::vector<WatchEvent>& Events() const { return Log.All(); }
    const WatchSettings& Settings() const { return Set; }

private:
    void TakeTime(SolutionTime raw, bool fix, double wallS);
    void TakeSolution(const Pipeline& pipe, ProtocolKind protocol, const PipelineStep& step);
    bool DopOver(const AcceptedSolution& accepted) const;
    void ClockJump(double excess, double wallS);
    SolutionTime Corrected(double rawSeconds) const;

    WatchSettings Set;
    WatchLog Log;
    SkyWatch Sky{Set};
    SolutionWatch Solutions{Set};

    // The stream's own steady clock (s): the receiver's time with its jumps and gaps taken out,
    // for the detectors' windows.
    double Steady = 0;
    DayContinuation Days;
    std::optional<double> LastRaw; // receiver seconds of the last solution
    bool LastFix = false;
    bool HasDate = false;
    double LastWall = 0;
    // When the detectors last judged (steady s), and what the solution was then.
    double SolutionsJudgedAt = -1e9;
    double SkyJudgedAt = -1e9;
    bool JudgedFix = false;
    int JudgedType = -1;
    bool JudgedDopOver = false;
    bool SolutionSinceGather = false;
    double IntervalS = 1; // the receiver's solution interval as last seen
    double Offset = 0;    // s the receiver's clock stands ahead of the true timeline
    int ClockEvent = 0;
    double ClockJumpSteady = 0;
    SolutionTime ClockJumpTime;
    double ClockJumpWall = 0;
    // A forward step of a recording's time, kept in case the time steps back by as much.
    struct PendingStep {
        double Size = 0;
        SolutionTime Start;
        double StartWall = 0;
        double SteadyAt = 0;
    };
    std::optional<PendingStep> Pending;
};

} // namespace veltrano
