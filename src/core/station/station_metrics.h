// What a field station knows about its receiver at one moment, and its Prometheus text (the
// exposition format 0.0.4) for the station's /metrics page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace veltrano {

// Satellite counts of one system.
struct StationSystemCount {
    int Used = 0;
    int InView = 0;
};

// The systems counted, in the order of StationSnapshot::Systems.
enum StationSystem : int {
    kStationGps,
    kStationGlonass,
    kStationGalileo,
    kStationBeidou,
    kStationSbas,
    kStationSystemCount
};

// The `system` label of a StationSystem ("gps", "glonass", "galileo", "beidou", "sbas").
const char* StationSystemLabel(int system);
// The StationSystem of a label; nullopt for any other text.
std::optional<int> StationSystemOfLabel(std::string_view label);
// The StationSystem of a satellite's system code (kSystemGps...); nullopt for the others.
std::optional<int> StationSystemOf(uint8_t systemCode);

// Optional fields are empty while unknown (no solution yet, no statistic, no corrections) and
// then left out of the text: a scraper sees a missing series, not a made-up zero.
struct StationSnapshot {
    std::string Name;
    bool ReceiverConnected = false;
    int SolutionType = 0;     // the panels' SolutionType codes
    std::string SolutionText; // how the program names that type, e.g. "RTK fixed"
    std::array<StationSystemCount, kStationSystemCount> Systems{};
    std::optional<double> Hdop, Vdop;
    std::optional<double> Rms2D, RmsHeight; // m, the statistic's horizontal and height RMS
    std::optional<double> RmsSpeed;         // m/s, the statistic's horizontal speed RMS
    std::optional<double> MeanSnr;          // dB-Hz
    std::optional<double> SolutionAge;      // s since the last solution
    uint64_t BytesReceived = 0;
    uint64_t Errors = 0;
    uint64_t RecordFileBytes = 0;
    uint64_t Rotations = 0;
    std::optional<uint64_t> DiskFreeBytes;
    int SharingClients = 0;
    uint64_t NtripBytesReceived = 0;
    std::optional<double> CorrectionsAge; // s since the last NTRIP corrections
    // The watch's events begun since the station started, by kind, and those open now.
    std::map<std::string, uint64_t> EventsByKind;
    int ActiveEvents = 0;
};

std::string StationMetricsText(const StationSnapshot& s);

} // namespace veltrano
