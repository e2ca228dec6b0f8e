// The run's watch and its events file.
#include "run/run_watch.h"

#include <chrono>

#include "core/app/pipeline.h"

namespace veltrano {

namespace {

// Wall-clock seconds since the system clock's epoch, with the fraction kept; the watch is handed
// this time rather than any time taken from the data.
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

// The record file's whole name is kept and the suffix added, so "a.bin" gives
// "a.bin.events.jsonl".
std::string EventsFileNameBeside(const std::string& recordFile) {
    return recordFile + ".events.jsonl";
}

// Any earlier run's file and failure are dropped first; `live` overrides whatever LiveClock the
// settings held, and the sky grid starts empty with its own settings kept.
void RunWatch::Start(WatchSettings settings, bool live, const std::string& eventsFile) {
    File.Close();
    Name.clear();
    Failure.reset();
    settings.LiveClock = live;
    Watch = std::make_unique<InterferenceWatch>(std::move(settings));
    Grid = SkyGrid(Grid.Settings());
    if (!eventsFile.empty()) Open(eventsFile);
}

void RunWatch::Open(const std::string& eventsFile) {
    // Made with the first event: a recording without any has no events file.
    Name = eventsFile;
}

// With no events file (none asked for, or given up after a failure), a move does not bring one
// back.
void RunWatch::MoveTo(const std::string& eventsFile) {
    if (Name.empty()) return;
    File.Close();
    Open(eventsFile);
}

void RunWatch::Take(const Pipeline& pipe, ProtocolKind protocol, const PipelineStep& step) {
    if (!Watch) return;
    Watch->Take(pipe, protocol, step, WallSeconds());
    if (step.Solution) Grid.Take(pipe);
}

// A failure clears Name, so every later call returns here at once until the next Start; the reason
// waits in Failure for TakeFailure.
void RunWatch::Write(const std::vector<WatchEvent>& events) {
    if (events.empty() || Name.empty()) return;
    if (!File.IsOpen() && !File.OpenAppend(Name)) {
        Failure = "Cannot write " + Name + ": " + File.ErrorText();
        Name.clear();
        return;
    }
    std::string text;
    for (const WatchEvent& event : events)
        text += WatchEventJson(event) + '\n';
    // A failing events file ends only itself, never the recording.
    if (!text.empty() && !File.Write(text.data(), text.size())) {
        Failure = "Cannot write " + Name + ": " + File.ErrorText();
        File.Close();
        Name.clear();
    }
}

std::vector<WatchEvent> RunWatch::TakeNew() {
    if (!Watch) return {};
    std::vector<WatchEvent> events = Watch->TakeNew();
    Write(events);
    return events;
}

// The watch's Finish closes what is still open, and TakeNew then writes those last events before
// the sync and close; Watch stays, so Events still answers afterwards.
std::vector<WatchEvent> RunWatch::Finish() {
    if (!Watch) return {};
    Watch->Finish();
    std::vector<WatchEvent> events = TakeNew();
    File.Sync();
    File.Close();
    Name.clear();
    return events;
}

std::vector<WatchEvent> RunWatch::Events() const {
    return Watch ? Watch->Events() : std::vector<WatchEvent>();
}

} // namespace veltrano
