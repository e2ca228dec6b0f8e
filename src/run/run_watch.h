// RunWatch: the interference and integrity watch of one run, and its sky map of S/N. It takes
// the run's decoder results, and a recording's events are written as JSON lines beside its file
// (`<record file>.events.jsonl`, made with the first event), each line handed to the system as
// it is found, as the recording's own bytes are.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/app/protocol_kind.h"
#include "core/skymap/sky_grid.h"
#include "core/watch/interference_watch.h"
#include "io/output_file.h"

namespace veltrano {

class Pipeline;
struct PipelineStep;

// The events file beside a record file.
std::string EventsFileNameBeside(const std::string& recordFile);

class RunWatch {
public:
    // A new run: `live` as the watch's settings say (a receiver, not a file); `eventsFile` is
    // where the events go (empty: nowhere). When that file cannot be made or written, the
    // watch runs on without it and TakeFailure says why.
    void Start(WatchSettings settings, bool live, const std::string& eventsFile);
    // A recording goes on in another file: its events go beside it from now on.
    void MoveTo(const std::string& eventsFile);
    void Take(const Pipeline& pipe, ProtocolKind protocol, const PipelineStep& step);
    // The events opened or closed since the last call, written to the file first.
    std::vector<WatchEvent> TakeNew();
    // The end of the run: what is open ends; those last events, written; the file closed.
    std::vector<WatchEvent> Finish();
    // Every event of the run so far, each in its latest state.
    std::vector<WatchEvent> Events() const;
    bool Running() const { return Watch != nullptr; }
    // The S/N over the sky gathered over the run, a solution at a time.
    const SkyGrid& Sky() const { return Grid; }

    // Why the events file failed, once; nothing until the next failure.
    std::optional<std::string> TakeFailure() { return std::exchange(Failure, std::nullopt); }

private:
    void Open(const std::string& eventsFile);
    void Write(const std::vector<WatchEvent>& events);

    std::unique_ptr<InterferenceWatch> Watch;
    SkyGrid Grid;
    OutputFile File;
    std::string Name; // the events file, made with the first event
    std::optional<std::string> Failure;
};

} // namespace veltrano
