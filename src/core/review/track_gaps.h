// TrackGaps: where a track drawn as a line must break. A solution further from the one before it
// than the receiver's interval leaves (a hole in the recording, a silent receiver) or earlier
// than it (a jump back) means the next plotted point starts a new piece of line.
#pragma once

#include "core/app/protocol_kind.h"
#include "core/review/utc_time.h"

namespace veltrano {

struct PipelineStep;
class Pipeline;

class TrackGaps {
public:
    // After each step of a run: true when the step plotted a point that starts a new piece.
    // Every solution counts, also those the statistic's filters keep off the plot.
    bool Take(const Pipeline& pipe, ProtocolKind protocol, const PipelineStep& step);
    // A new run: the first point starts no piece.
    void Reset();
    // The time of the newest solution taken (unknown before the first).
    const SolutionTime& NewestSolution() const { return Newest; }

private:
    SolutionTime Last;
    SolutionTime Newest;
    double Interval = 0; // s, the receiver's solution interval before the newest solution
    DayContinuation Days;
    bool Pending = false;
};

} // namespace veltrano
