// Station: `veltrano-cli station`, a receiver recorded unattended for months. The recorder's
// run with its files cut by the data's clock into dated folders, retention of the files it
// wrote, a log, and the live page and Prometheus metrics of the station's web server.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/station/retention.h"
#include "core/station/station_state.h"
#include "core/station/station_track.h"
#include "core/watch/watch_event.h"
#include "recorder.h"
#include "station/station_web.h"
#include "station_files.h"

namespace veltrano::cli {

struct StationOptions {
    RecordOptions Record; // its Rotation names the folder, the station and the period
    RetentionLimits Retention;
    std::optional<StationWebSettings> Web;
};

class Station {
public:
    Station(StationOptions options, std::FILE* status, std::FILE* summary);
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;
    ~Station();

    // Runs until the station ends: by its duration or Stop (0), or by a failure (1).
    int Run();
    void Stop();

    // What the page and the metrics show now.
    StationPageState State();

private:
    void Log(const std::string& line);
    void ListenToRun();
    // Deletes what retention asks; false (the station ends) when that is not enough.
    bool CheckRetention();
    void TakeEvents(const std::vector<WatchEvent>& events);
    int64_t Today() const;

    StationOptions Options;
    std::FILE* StatusOut;
    Recorder Rec;
    StationFiles Files;
    StationTrack Track;
    std::deque<std::string> LogLines;
    QTimer RetentionTimer;
    QElapsedTimer Steady;
    uint64_t Rotations = 0;
    bool ClockNoted = false; // the log said the computer's clock dates the data
    // The watch's events: begun by kind, and the latest of each (by id, newest last).
    std::map<std::string, uint64_t> EventsByKind;
    std::vector<WatchEvent> Events;
    std::unique_ptr<StationWeb> Web;
};

} // namespace veltrano::cli
