// TrackGaps: breaks of a track's line at holes in time.
#include "core/review/track_gaps.h"

#include "core/app/pipeline.h"
#include "core/review/solution_collector.h"
#include "core/review/solution_record.h"

namespace veltrano {

bool TrackGaps::Take(const Pipeline& pipe, ProtocolKind protocol, const PipelineStep& step) {
    if (step.Solution) {
        const SolutionTime now = Days.Continue(SolutionTimeOf(pipe, protocol, step.Message));
        Newest = now;
        if (now.Known) {
            const bool back =
                Last.Known && now.HasDate == Last.HasDate && now.Seconds < Last.Seconds;
            // The interval as it was before this solution: the decoder measures it again from
            // the very step that may be a hole.
            if (back || IsGap(Last, now, Interval)) Pending = true;
            Last = now;
        }
        Interval = pipe.IntervalMs(protocol) / 1000.0;
    }
    if (!(step.Changed & kPlotPointAdded)) return false;
    const bool gap = Pending;
    Pending = false;
    return gap;
}

void TrackGaps::Reset() {
    *this = TrackGaps();
}

} // namespace veltrano
