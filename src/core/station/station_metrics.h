// What a field station knows about its receiver at one moment, and its Prometheus text (the
// exposition format 0.0.4) for the station's /metrics page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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
// The StationSystem of a satellite list's system code; none for the others (the receiver's own
// group, unknown systems).
std::optional<int> StationSystemOf(uint8_t code);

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
};

std::string StationMetricsText(const StationSnapshot& s);

} // namespace veltrano
