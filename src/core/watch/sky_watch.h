// SkyWatch: the detectors that read the satellites in view: S/N drop against a baseline by
// elevation and a sharp fall of the count of satellites with S/N (jamming, blockage), S/N made
// uniform or rising on all satellites together, and all satellites moving at once (spoofing).
#pragma once

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/panels/satellite_entry.h"
#include "core/watch/watch_log.h"
#include "core/watch/watch_settings.h"

namespace veltrano {

class SatelliteList;

class SkyWatch {
public:
    explicit SkyWatch(const WatchSettings& settings) : Set(settings) {}

    // A complete set of satellites in view at `t`, the stream's own steady seconds, gathered
    // with the others of the same epoch.
    void Gather(const SatelliteList& sky, double t);
    // The satellites gathered since the last call, as of the last set's time (at each
    // solution: the satellites of one epoch may come in several sets).
    void Take(WatchLog& log);
    // Forgets what was gathered: an epoch not judged, when the next one's sets begin.
    void SkipGathered() { Gathered.clear(); }
    // A gap or a jump in the receiver's time: the sets on either side are not compared.
    void Break() { SkipCompare = 2; }

    // The baseline of a satellite's band (1 or 2) at its elevation: what the run learnt, else
    // the site profile; none while neither knows. For tests and the sky map.
    std::optional<double> BaselineOf(int systemCode, int number, int band) const;

private:
    static constexpr int kBins = 19; // 5-degree bins of elevation, 0..90
    struct Bin {
        double Mean = 0;
        int Count = 0;
    };
    struct Satellite {
        int SystemCode = 0, Number = 0;
        double LastSeen = -1e300;
        long LastSet = -1; // the number of the last set that held it
        int Elevation = 0, Azimuth = 0;
        bool HasPlace = false;
        int PrevElevation = 0, PrevAzimuth = 0;
        bool PrevHasPlace = false;
        std::array<double, 2> Snr{};
        // Steady seconds since when each band stands DropDb below its baseline; -1: it does not.
        std::array<double, 2> DroppedSince{-1, -1};
        std::array<std::array<Bin, kBins>, 2> Base{};
        std::deque<std::pair<double, double>> Band1History; // (t, S/N) for the rise
    };

    std::optional<double> Baseline(const Satellite& s, int band) const;
    void Learn(Satellite& s, int band);
    void WatchDrop(int band, double t, WatchLog& log);
    void WatchCount(int count, double t, WatchLog& log);
    void WatchUniform(WatchLog& log);
    void WatchRise(double t, WatchLog& log);
    void WatchSkyJump(double t, WatchLog& log);

    const WatchSettings& Set;
    std::map<int, Satellite> Sats;
    std::vector<SatelliteEntry> Gathered;
    double GatheredT = 0;
    // NMEA publishes a set when the next cycle begins, so the last set before a gap is taken
    // after it: the next two are not compared with what came before.
    int SkipCompare = 0;
    double LastSetT = -1e300;
    double FirstSetT = 0;
    double PrevSetT = -1e300;
    long SetNo = 0;
    std::array<int, 2> DropEvent{};
    int CountEvent = 0;
    int CountBefore = 0;
    std::deque<std::pair<double, int>> Counts; // (t, satellites with S/N above the mask)
    int UniformEvent = 0;
    int RiseEvent = 0;
};

} // namespace veltrano
