// SimEpoch: one navigation epoch of the simulated receiver, in plain units, before any
// protocol encodes it.
#pragma once

#include <cstdint>
#include <vector>

namespace veltrano::sim {

enum class GnssSystem : uint8_t { Gps, Glonass, Galileo, Beidou, Sbas };

// Solution states the scenario moves through; Old means no valid solution.
enum class FixState : uint8_t { Old, Fix3D, Diff3D, RtkFloat, RtkFixed };

struct SimSatellite {
    GnssSystem System = GnssSystem::Gps;
    uint8_t Number = 0;   // the system's own number (SBAS: PRN 120..158)
    double Elevation = 0; // degrees
    double Azimuth = 0;   // degrees, 0..360
    double SnrL1 = 0;     // dB-Hz
    double SnrL2 = 0;     // dB-Hz, 0 when the satellite has no second band
    bool Used = false;
    bool Rejected = false; // tracked and above the mask but refused by the solution
};

struct SimEpoch {
    int64_t Index = 0;        // epochs since start
    int64_t ElapsedMs = 0;    // ms since start
    bool WholeSecond = false; // first epoch of a new second: satellites are reported
    int32_t GpsWeek = 0;      // full week number
    int64_t TimeOfWeekMs = 0; // ms of GPS week
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0; // UTC

    FixState State = FixState::Old;
    double Latitude = 0;                          // degrees
    double Longitude = 0;                         // degrees
    double Height = 0;                            // m above the ellipsoid
    double GeoidSeparation = 0;                   // m
    double VelNorth = 0, VelEast = 0, VelUp = 0;  // m/s
    double RmsLat = 0, RmsLon = 0, RmsHeight = 0; // m
    double Hdop = 0, Vdop = 0, Pdop = 0;
    double DiffAge = 0;  // s, meaningful in the differential states
    double Heading = 0;  // degrees
    double Pitch = 0;    // degrees
    double Roll = 0;     // degrees
    double BaseLine = 0; // m, distance to the correction station
    uint32_t CorrectionsAll = 0, CorrectionsBad = 0;

    std::vector<SimSatellite> Satellites;

    bool Valid() const { return State != FixState::Old; }
    bool Differential() const { return State >= FixState::Diff3D; }
};

// GPS time in ms since 1980-01-06, and the epoch's week, time of week and UTC fields set from it.
int64_t EpochGpsMs(const SimEpoch& e);
void SetEpochTime(SimEpoch& e, int64_t gpsMs);

} // namespace veltrano::sim
