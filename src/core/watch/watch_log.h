// WatchLog: the events of a watch, opened and closed by its detectors, queued for whoever shows
// or records them.
#pragma once

#include <string_view>
#include <vector>

#include "core/watch/watch_event.h"

namespace veltrano {

class WatchLog {
public:
    // The moment of the step being taken: every event opened or closed in it carries it.
    void SetNow(const SolutionTime& time, double wallS);
    const SolutionTime& Now() const { return NowTime; }
    double NowWallS() const { return NowWall; }

    // Opens an event at the current moment (or at `start` for one found late) and queues it;
    // returns its id.
    int Open(std::string_view kind, WatchSeverity severity, WatchEvent evidence = {});
    int OpenAt(const SolutionTime& start, double startWallS, std::string_view kind,
               WatchSeverity severity, WatchEvent evidence);
    // Replaces the evidence of an open event (what it shows when it closes).
    void Update(int id, const WatchEvent& evidence);
    // Closes an open event at the current moment and queues it; 0 and unknown ids do nothing.
    void Close(int id);
    // Closes an open event at an earlier moment, found to be its end only now.
    void CloseAt(int id, const SolutionTime& end, double endWallS);
    // An event that starts and ends at once.
    void Instant(std::string_view kind, WatchSeverity severity, WatchEvent evidence);
    // Closes every open event (end of stream).
    void CloseAll();

    // Events opened or closed since the last call, in order.
    std::vector<WatchEvent> TakeNew();
    // Every event found, closed ones in their final state, in the order they opened.
    const std::vector<WatchEvent>& All() const { return Events; }

private:
    WatchEvent* Find(int id);

    std::vector<WatchEvent> Events;
    std::vector<WatchEvent> Fresh;
    SolutionTime NowTime;
    double NowWall = 0;
    int NextId = 1;
};

} // namespace veltrano
