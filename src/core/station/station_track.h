// StationTrack: what a field station keeps of its receiver's solutions over time (the height
// series of the last hour, the last solution's type and time, when it came) and the page's
// figures read off the pipeline's panels, the same ones the program and `stats` show.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "core/app/protocol_kind.h"
#include "core/station/station_state.h"

namespace veltrano {

class Pipeline;
struct PipelineStep;

class StationTrack {
public:
    // A solution of the recorded stream; `nowS`: the computer's steady clock in seconds.
    void Take(const Pipeline& pipe, ProtocolKind protocol, const PipelineStep& step, double nowS);
    // A new recording: nothing of the last one is shown as current.
    void Clear();
    // The figures and texts of `pipe` and of the solutions taken, into `state`; the run's
    // counters, files, sharing and log are the caller's.
    void Fill(const Pipeline& pipe, double nowS, StationPageState& state) const;

private:
    std::deque<StationHeight> Heights;
    std::optional<double> LastAt; // steady seconds of the last solution
    int Type = 0;
    std::string TimeText;
    std::optional<double> Hdop, Vdop;
};

} // namespace veltrano
