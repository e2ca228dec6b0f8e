// The sky's S/N grid and its obstruction mask.
#include "core/skymap/sky_grid.h"

#include <algorithm>
#include <cmath>

#include "core/app/pipeline.h"
#include "core/text/number_text.h"

namespace veltrano {

namespace {

// 72 azimuth columns by 18 elevation rows: 1296 cells per system and band.
constexpr size_t kCells = size_t{kSkyAzimuthCells} * kSkyElevationCells;

bool ValidBand(int band) {
    return band >= 1 && band <= kSkyBands;
}

bool ValidSystem(int system) {
    return system >= 0 && system < kStationSystemCount;
}

// Where a system's band's cell is in the S/N values, and a system's cell in its sightings.
size_t SnrAt(int system, int band, int cell) {
    // Layout [system][band][cell] with band counted from 1; e.g. system 1, band 2, cell 10 sits at
    // (1*2+2-1)*1296+10 = 3898.
    return static_cast<size_t>(system * kSkyBands + band - 1) * kCells + static_cast<size_t>(cell);
}

size_t ListedAt(int system, int cell) {
    return static_cast<size_t>(system) * kCells + static_cast<size_t>(cell);
}

} // namespace

// Every vector is sized once here and value-initialised, so all counts start at zero and no later
// call resizes them.
SkyGrid::SkyGrid(SkyGridSettings settings)
    : Config(settings), Snr(size_t{kStationSystemCount} * kSkyBands * kCells), Sky(kCells),
      ListedBySystem(kStationSystemCount * kCells) {}

// Gives -1 for a non-finite input or an elevation outside [0, 90]. The cell index is row e times
// 72 plus column a. Azimuth wraps: -5 becomes 355, column 71. The column clamp catches an azimuth
// such as -1e-20, which wraps to exactly 360.0 and would give column 72.
int SkyGrid::CellIndex(double azimuthDeg, double elevationDeg) {
    if (!std::isfinite(azimuthDeg) || !std::isfinite(elevationDeg) || elevationDeg < 0 ||
        elevationDeg > 90)
        return -1;
    double az = std::fmod(azimuthDeg, 360.0);
    if (az < 0) az += 360;
    const int a = std::min(kSkyAzimuthCells - 1, static_cast<int>(az / kSkyCellDeg));
    // The zenith belongs to the top row.
    const int e = std::min(kSkyElevationCells - 1, static_cast<int>(elevationDeg / kSkyCellDeg));
    return e * kSkyAzimuthCells + a;
}

void SkyGrid::Take(const Pipeline& pipe) {
    const SatelliteList& sky = pipe.Sky();
    // The count is capped at the list's size, so a count larger than the snapshot never reads past
    // it.
    TakeSatellites(sky.Snapshot.data(), std::min<int>(sky.SnapshotCount, kSatelliteListSize));
}

void SkyGrid::TakeSatellites(const SatelliteEntry* satellites, int count) {
    for (int i = 0; i < count; ++i) {
        const SatelliteEntry& s = satellites[i];
        const std::optional<int> system = StationSystemOf(s.SystemCode);
        // A satellite listed without a place (both fields empty) is nowhere on the grid.
        if (!system || (s.Elevation == 0 && s.Azimuth == 0)) continue;
        const int cell = CellIndex(s.Azimuth, s.Elevation);
        if (cell < 0) continue;
        const auto c = static_cast<size_t>(cell);
        // Counted for every placed sighting whatever its elevation, so Seen and the CSV know the
        // cell even below the mask.
        ++ListedBySystem[ListedAt(*system, cell)];
        const uint8_t snr[kSkyBands] = {s.Snr1, s.Snr2};
        for (int band = 1; band <= kSkyBands; ++band) {
            const uint8_t value = snr[band - 1];
            // An S/N of 0 means no value on that band and is not counted.
            if (value == 0) continue;
            Values& v = Snr[SnrAt(*system, band, cell)];
            // The first value sets Min, because Min starts at 0 and a plain std::min would keep it
            // there.
            v.Min = v.Count == 0 ? value : std::min<double>(v.Min, value);
            v.Sum += value;
            ++v.Count;
        }
        // Only sightings at or above the mask count toward the obstruction judgement.
        if (s.Elevation < Config.ElevationMaskDeg) continue;
        Sightings& seen = Sky[c];
        ++seen.Listed;
        // Tracked when either band had a S/N.
        if (s.Snr1 > 0 || s.Snr2 > 0) ++seen.Tracked;
    }
}

// Merges by weight: the incoming mean times its count is added to Sum. E.g. a cell with 10 values
// summing 400 (mean 40) plus Count 30 at Mean 44 gives Sum 1720 over 40, mean 43. Invalid cells
// are dropped silently. One sighting is counted per added cell, so Seen reports it and Empty is
// false.
void SkyGrid::AddCell(const SkyCell& cell) {
    const int index = CellIndex(cell.AzimuthDeg, cell.ElevationDeg);
    if (index < 0 || !ValidSystem(cell.System) || !ValidBand(cell.Band) || cell.Count == 0) return;
    Values& v = Snr[SnrAt(cell.System, cell.Band, index)];
    v.Min = v.Count == 0 ? cell.Min : std::min(v.Min, cell.Min);
    v.Sum += cell.Mean * cell.Count;
    v.Count += cell.Count;
    ++ListedBySystem[ListedAt(cell.System, index)];
}

void SkyGrid::MarkBlocked(double azimuthDeg, double elevationDeg) {
    const int index = CellIndex(azimuthDeg, elevationDeg);
    // A position off the grid is ignored.
    if (index >= 0) Sky[static_cast<size_t>(index)].Blocked = true;
}

const SkyGrid::Values* SkyGrid::ValuesAt(int system, int band, double azimuthDeg,
                                         double elevationDeg) const {
    const int index = CellIndex(azimuthDeg, elevationDeg);
    if (index < 0 || !ValidSystem(system) || !ValidBand(band)) return nullptr;
    const Values& v = Snr[SnrAt(system, band, index)];
    // Empty cells give nullptr, so Mean never divides by a zero count and Min never returns the
    // unset 0.
    return v.Count > 0 ? &v : nullptr;
}

std::optional<double> SkyGrid::Mean(int system, int band, double azimuthDeg,
                                    double elevationDeg) const {
    const Values* v = ValuesAt(system, band, azimuthDeg, elevationDeg);
    return v ? std::optional(v->Sum / v->Count) : std::nullopt;
}

std::optional<double> SkyGrid::Min(int system, int band, double azimuthDeg,
                                   double elevationDeg) const {
    const Values* v = ValuesAt(system, band, azimuthDeg, elevationDeg);
    return v ? std::optional(v->Min) : std::nullopt;
}

uint32_t SkyGrid::Count(int system, int band, double azimuthDeg, double elevationDeg) const {
    const Values* v = ValuesAt(system, band, azimuthDeg, elevationDeg);
    return v ? v->Count : 0;
}

// A profile's mark wins. Otherwise, with mask 10, the row from 5° has lower edge 5 and is never
// judged, while the row from 10° is. With MinSightings 10 and share 0.2, Listed 12 and Tracked 2
// gives 2 < 2.4, so it is blocked; Tracked 3 is not. The Listed == 0 test matters when
// MinSightings is 0.
bool SkyGrid::BlockedCell(int cell) const {
    const Sightings& s = Sky[static_cast<size_t>(cell)];
    if (s.Blocked) return true;
    // The cell's lower edge must clear the mask, so no sighting in it was below the mask.
    const int lowerEdgeDeg = cell / kSkyAzimuthCells * kSkyCellDeg;
    if (lowerEdgeDeg < Config.ElevationMaskDeg) return false;
    if (s.Listed == 0 || s.Listed < Config.MinSightings) return false;
    return static_cast<double>(s.Tracked) < Config.MaxTrackedShare * s.Listed;
}

bool SkyGrid::Blocked(double azimuthDeg, double elevationDeg) const {
    const int index = CellIndex(azimuthDeg, elevationDeg);
    return index >= 0 && BlockedCell(index);
}

bool SkyGrid::Seen(double azimuthDeg, double elevationDeg) const {
    const int index = CellIndex(azimuthDeg, elevationDeg);
    if (index < 0) return false;
    for (int system = 0; system < kStationSystemCount; ++system)
        if (ListedBySystem[ListedAt(system, index)] > 0) return true;
    // A cell marked blocked by a profile counts as seen even with no sighting.
    return Sky[static_cast<size_t>(index)].Blocked;
}

// Ordered by system, band, azimuth column, then elevation, with elevation varying fastest.
std::vector<SkyCell> SkyGrid::Cells() const {
    std::vector<SkyCell> cells;
    for (int system = 0; system < kStationSystemCount; ++system)
        for (int band = 1; band <= kSkyBands; ++band)
            for (int a = 0; a < kSkyAzimuthCells; ++a)
                for (int e = 0; e < kSkyElevationCells; ++e) {
                    const Values& v = Snr[SnrAt(system, band, e * kSkyAzimuthCells + a)];
                    if (v.Count == 0) continue;
                    cells.push_back({system, band, a * kSkyCellDeg, e * kSkyCellDeg, v.Count,
                                     v.Sum / v.Count, v.Min});
                }
    return cells;
}

bool SkyGrid::Empty() const {
    return std::all_of(ListedBySystem.begin(), ListedBySystem.end(),
                       [](uint32_t n) { return n == 0; }) &&
           std::none_of(Sky.begin(), Sky.end(), [](const Sightings& s) { return s.Blocked; });
}

std::string SkyGrid::CsvText() const {
    std::string text = "system,band,az,el,mean,min,count,blocked\n";
    const auto row = [&text](int system, int band, int a, int e, const std::string& mean,
                             const std::string& min, uint32_t count, bool blocked) {
        text += std::string(StationSystemLabel(system)) + ',' + std::to_string(band) + ',' +
                std::to_string(a * kSkyCellDeg) + ',' + std::to_string(e * kSkyCellDeg) + ',' +
                mean + ',' + min + ',' + std::to_string(count) + ',' + (blocked ? "1" : "0") + '\n';
    };
    // An obstructed cell without S/N gets a single band 1 row per system that listed it there, not
    // one row per band; means and mins keep one decimal.
    for (int system = 0; system < kStationSystemCount; ++system)
        for (int band = 1; band <= kSkyBands; ++band)
            for (int a = 0; a < kSkyAzimuthCells; ++a)
                for (int e = 0; e < kSkyElevationCells; ++e) {
                    const int cell = e * kSkyAzimuthCells + a;
                    const Values& v = Snr[SnrAt(system, band, cell)];
                    const bool blocked = BlockedCell(cell);
                    if (v.Count > 0)
                        row(system, band, a, e, FixedText(v.Sum / v.Count, 1), FixedText(v.Min, 1),
                            v.Count, blocked);
                    else if (band == 1 && blocked && ListedBySystem[ListedAt(system, cell)] > 0)
                        row(system, band, a, e, "", "", 0, true);
                }
    return text;
}

} // namespace veltrano
