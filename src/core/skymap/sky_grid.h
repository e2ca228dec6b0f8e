// SkyGrid: signal-to-noise over the sky of one site, on a 5° × 5° azimuth/elevation grid per
// system and band, gathered from the satellites the pipeline lists; and the obstruction mask:
// the cells above the elevation mask where satellites are listed but hardly ever tracked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/station/station_metrics.h"

namespace veltrano {

class Pipeline;
struct SatelliteEntry;

inline constexpr int kSkyCellDeg = 5;
inline constexpr int kSkyAzimuthCells = 360 / kSkyCellDeg;
inline constexpr int kSkyElevationCells = 90 / kSkyCellDeg;
inline constexpr int kSkyBands = 2;

struct SkyGridSettings {
    // Below this elevation (degrees) a listed satellite that is not tracked says nothing of
    // the site: low satellites drop in and out everywhere.
    double ElevationMaskDeg = 10;
    // A cell is judged only once satellites were listed in it this many times.
    uint32_t MinSightings = 10;
    // A cell is obstructed when fewer than this share of its sightings had a S/N.
    double MaxTrackedShare = 0.2;
};

// One cell of one system and band, as the CSV and the site profile carry it.
struct SkyCell {
    int System = kStationGps; // a StationSystem
    int Band = 1;             // 1 or 2
    int AzimuthDeg = 0;       // the cell's lower corner
    int ElevationDeg = 0;
    uint32_t Count = 0; // S/N values taken
    double Mean = 0;    // dB-Hz, with Count > 0
    double Min = 0;     // dB-Hz, with Count > 0
};

class SkyGrid {
public:
    explicit SkyGrid(SkyGridSettings settings = {});

    const SkyGridSettings& Settings() const { return Config; }

    // The satellites the pipeline lists now (its last complete set), once per solution.
    void Take(const Pipeline& pipe);
    // The same from a list of satellites, as the pipeline holds them.
    void TakeSatellites(const SatelliteEntry* satellites, int count);
    // A cell's values as a loaded profile gives them: Count values of mean Mean, the lowest
    // Min, merged with what the cell holds.
    void AddCell(const SkyCell& cell);
    // A cell where satellites were listed and not tracked, as a loaded profile gives it.
    void MarkBlocked(double azimuthDeg, double elevationDeg);

    // The mean and lowest S/N (dB-Hz) seen in the cell holding azimuthDeg/elevationDeg;
    // nullopt where none was.
    std::optional<double> Mean(int system, int band, double azimuthDeg, double elevationDeg) const;
    std::optional<double> Min(int system, int band, double azimuthDeg, double elevationDeg) const;
    uint32_t Count(int system, int band, double azimuthDeg, double elevationDeg) const;
    // Whether the cell is obstructed: above the mask, listed often enough, and (almost) never
    // tracked, whatever the system.
    bool Blocked(double azimuthDeg, double elevationDeg) const;
    // Whether any satellite of any system was listed in the cell.
    bool Seen(double azimuthDeg, double elevationDeg) const;

    // The cells with S/N values, by system, band, azimuth and elevation.
    std::vector<SkyCell> Cells() const;
    // Whether no S/N and no sighting was taken at all.
    bool Empty() const;

    // "system,band,az,el,mean,min,count,blocked", then one row per cell with S/N values and
    // per obstructed cell (band 1, without mean and min) of every system listed there.
    std::string CsvText() const;

private:
    struct Values {
        double Sum = 0;
        uint32_t Count = 0;
        double Min = 0;
    };
    struct Sightings {
        uint32_t Listed = 0;  // above the mask
        uint32_t Tracked = 0; // of those, with a S/N
        bool Blocked = false; // said so by a loaded profile
    };

    static int CellIndex(double azimuthDeg, double elevationDeg);
    const Values* ValuesAt(int system, int band, double azimuthDeg, double elevationDeg) const;
    bool BlockedCell(int cell) const;

    SkyGridSettings Config;
    std::vector<Values> Snr;              // [system][band][cell]
    std::vector<Sightings> Sky;           // [cell]
    std::vector<uint32_t> ListedBySystem; // [system][cell]: any sighting, for the CSV
};

} // namespace veltrano
