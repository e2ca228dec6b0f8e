// The watch's event queue.
#include "core/watch/watch_log.h"

#include <utility>

namespace veltrano {

void WatchLog::SetNow(const SolutionTime& time, double wallS) {
    NowTime = time;
    NowWall = wallS;
}

int WatchLog::Open(std::string_view kind, WatchSeverity severity, WatchEvent evidence) {
    return OpenAt(NowTime, NowWall, kind, severity, std::move(evidence));
}

// Ids come from NextId starting at 1 and nothing is ever erased from Events, so Find can index
// Events[id-1]. Of the evidence, only Band, Satellites and Figures survive; its id, kind, severity
// and times are overwritten.
int WatchLog::OpenAt(const SolutionTime& start, double startWallS, std::string_view kind,
                     WatchSeverity severity, WatchEvent evidence) {
    WatchEvent e = std::move(evidence);
    e.Id = NextId++;
    e.Kind = std::string(kind);
    e.Severity = severity;
    e.Start = start;
    e.StartWallS = startWallS;
    e.End.reset();
    e.EndWallS.reset();
    Events.push_back(e);
    Fresh.push_back(std::move(e));
    return Events.back().Id;
}

WatchEvent* WatchLog::Find(int id) {
    // Ids count the events from 1 in the order they opened.
    if (id <= 0 || static_cast<size_t>(id) > Events.size()) return nullptr;
    return &Events[static_cast<size_t>(id - 1)];
}

void WatchLog::Update(int id, const WatchEvent& evidence) {
    WatchEvent* e = Find(id);
    // A closed event is left untouched, so its evidence stays as it was when it closed.
    if (!e || !e->Open()) return;
    e->Band = evidence.Band;
    e->Satellites = evidence.Satellites;
    e->Figures = evidence.Figures;
}

void WatchLog::Close(int id) {
    CloseAt(id, NowTime, NowWall);
}

void WatchLog::CloseAt(int id, const SolutionTime& end, double endWallS) {
    WatchEvent* e = Find(id);
    // Closing an already closed event does nothing, so the closing line is queued at most once.
    if (!e || !e->Open()) return;
    e->End = end;
    e->EndWallS = endWallS;
    Fresh.push_back(*e);
}

void WatchLog::Instant(std::string_view kind, WatchSeverity severity, WatchEvent evidence) {
    Close(Open(kind, severity, std::move(evidence)));
    // The opening line would only repeat the closed one.
    Fresh.erase(Fresh.end() - 2);
}

void WatchLog::CloseAll() {
    for (WatchEvent& e : Events)
        if (e.Open()) Close(e.Id);
}

std::vector<WatchEvent> WatchLog::TakeNew() {
    std::vector<WatchEvent> out;
    // The swap hands over the queue and leaves Fresh empty for the next step.
    out.swap(Fresh);
    return out;
}

} // namespace veltrano
