// What the field station's web page shows at one moment, and its JSON form for the page (at
// load and pushed over the WebSocket).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/station/station_metrics.h"

namespace veltrano {

// One satellite of the sky view and the S/N bars.
struct StationSatellite {
    std::string System; // a StationSystemLabel, or "other"
    int Number = 0;     // as the satellites panel numbers it
    double ElevationDeg = 0;
    double AzimuthDeg = 0;
    std::optional<double> Snr; // dB-Hz
    bool Used = false;
};

// One recording file of today, by its path below the station's folder ("2026/12/17/x.nme").
struct StationFile {
    std::string Name;
    uint64_t Bytes = 0;
};

// One point of the height series: UTC seconds of the solution, height in metres.
struct StationHeight {
    double TimeS = 0;
    double HeightM = 0;
};

struct StationPageState {
    // The figures the metrics also give: name, connection, solution type, counts, DOPs, RMS
    // values, S/N, ages, bytes, errors, disk free, sharing clients, NTRIP bytes.
    StationSnapshot Figures;
    std::string Device;   // the receiver's version line, "unknown" before an answer
    std::string Link;     // "/dev/ttyUSB0 at 115200 baud", "tcp://host:port"
    std::string Protocol; // "NMEA", "BINR", "BINR2", "RTCM 3"
    std::string State;    // "recording", "synchronising", "stopped"
    std::string Time;     // the last solution's UTC time, "2026-12-17 12:00:00.00"
    // The position as `veltrano-cli stats` prints it (empty before a solution).
    std::string Latitude, Longitude, Height;
    // The statistic panel's rows: label and value as the program shows them.
    std::vector<std::pair<std::string, std::string>> Statistic;
    std::vector<StationSatellite> Satellites;
    std::vector<StationHeight> Heights; // the last hour, oldest first
    std::vector<StationFile> Files;     // today's (UTC), oldest first
    std::string RecordFile;             // the file written now, empty when none
    std::string NtripState;             // empty without NTRIP
    std::vector<std::string> Log;       // the station log's last lines, oldest first
    // The watch's latest events as a person reads them, newest first; those open now first.
    std::vector<std::string> Events;
};

// The state as one JSON object (UTF-8); unknown optional figures are null.
std::string StationStateJson(const StationPageState& state);

} // namespace veltrano
