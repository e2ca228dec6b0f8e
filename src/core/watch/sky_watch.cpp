// The sky's detectors: S/N drop and count drop, uniform and rising S/N, sky jumps.
#include "core/watch/sky_watch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/geo/units.h"
#include "core/panels/satellite_list.h"
#include "core/station/station_metrics.h"

namespace veltrano {

namespace {

// A satellite gone from the list counts as lost lock for this long, then is forgotten.
constexpr double kLostHoldS = 30;
constexpr double kForgetS = 600;
// Samples a baseline bin averages over before it follows as a running mean.
constexpr int kBinMemory = 50;
// Two sky sets further apart than this are not compared for a jump.
constexpr double kSkyJumpGapS = 10;

int KeyOf(int systemCode, int number) {
    return systemCode * 256 + number;
}

std::string LabelOf(int systemCode, int number) {
    char letter = 'X';
    switch (systemCode) {
    case kSystemGps:
        letter = 'G';
        break;
    case kSystemGlonass:
        letter = 'R';
        break;
    case kSystemGalileo:
        letter = 'E';
        break;
    case kSystemBeidou:
        letter = 'C';
        break;
    case kSystemSbas:
        letter = 'S';
        break;
    case kSystemQ:
        letter = 'Q';
        break;
    default:
        break;
    }
    std::string text(1, letter);
    if (number < 10) text += '0';
    text += std::to_string(number);
    return text;
}

// Angle between two directions in the sky, degrees.
double SkyAngle(int az1, int el1, int az2, int el2) {
    const double d = kDegToRad;
    const double c = std::sin(el1 * d) * std::sin(el2 * d) +
                     std::cos(el1 * d) * std::cos(el2 * d) * std::cos((az1 - az2) * d);
    return std::acos(std::clamp(c, -1.0, 1.0)) / d;
}

int BinOf(int elevation) {
    return std::clamp(elevation / 5, 0, 18);
}

} // namespace

std::optional<double> SkyWatch::Baseline(const Satellite& s, int band) const {
    const auto& bins = s.Base[static_cast<size_t>(band)];
    const int at = BinOf(s.Elevation);
    const int minimum = std::max(1, Set.BaselineMinSamples);
    if (bins[static_cast<size_t>(at)].Count >= minimum) return bins[static_cast<size_t>(at)].Mean;
    // A satellite just risen or set into the next bin keeps the neighbour's level.
    for (const int n : {at - 1, at + 1})
        if (n >= 0 && n < kBins && bins[static_cast<size_t>(n)].Count >= minimum)
            return bins[static_cast<size_t>(n)].Mean;
    if (Set.Baseline && s.HasPlace)
        if (const auto system = StationSystemOf(static_cast<uint8_t>(s.SystemCode)))
            return Set.Baseline(*system, band + 1, s.Azimuth, s.Elevation);
    return std::nullopt;
}

std::optional<double> SkyWatch::BaselineOf(int systemCode, int number, int band) const {
    const auto it = Sats.find(KeyOf(systemCode, number));
    if (it == Sats.end() || band < 1 || band > 2) return std::nullopt;
    return Baseline(it->second, band - 1);
}

void SkyWatch::Learn(Satellite& s, int band) {
    const double snr = s.Snr[static_cast<size_t>(band)];
    if (snr <= 0 || s.Elevation < Set.MaskDeg || DropEvent[static_cast<size_t>(band)] ||
        UniformEvent || RiseEvent)
        return;
    // A fall is not learnt: the baseline stays what the satellite shows when undisturbed.
    if (const auto base = Baseline(s, band); base && snr <= *base - Set.DropDb) return;
    Bin& bin = s.Base[static_cast<size_t>(band)][static_cast<size_t>(BinOf(s.Elevation))];
    bin.Count = std::min(bin.Count + 1, kBinMemory);
    bin.Mean += (snr - bin.Mean) / bin.Count;
}

void SkyWatch::Gather(const SatelliteList& sky, double t) {
    GatheredT = t;
    const size_t count = std::min<size_t>(sky.SnapshotCount, sky.Snapshot.size());
    for (size_t i = 0; i < count; ++i) {
        const SatelliteEntry& e = sky.Snapshot[i];
        if (e.SystemCode == kSystemNone) continue;
        const int key = KeyOf(e.SystemCode, e.Number);
        const auto at = std::find_if(Gathered.begin(), Gathered.end(), [&](const auto& g) {
            return KeyOf(g.SystemCode, g.Number) == key;
        });
        if (at == Gathered.end()) {
            Gathered.push_back(e);
            continue;
        }
        // NMEA 4.11 lists a satellite once per signal, and its sets may split a cycle: the
        // first listing with a signal is the first band, the next one the second.
        at->Elevation = e.Elevation;
        at->Azimuth = e.Azimuth;
        if (e.Snr1 == 0) continue;
        if (at->Snr1 == 0)
            at->Snr1 = e.Snr1;
        else if (at->Snr2 == 0)
            at->Snr2 = e.Snr1;
    }
}

void SkyWatch::Take(WatchLog& log) {
    if (Gathered.empty()) return;
    const double t = GatheredT;
    if (SetNo == 0) FirstSetT = t;
    PrevSetT = LastSetT;
    LastSetT = t;
    ++SetNo;
    // The systems of this set, one bit each (system codes are small numbers).
    uint64_t systemsNow = 0;
    auto bitOf = [](int system) { return uint64_t{1} << (static_cast<unsigned>(system) & 63u); };
    for (const SatelliteEntry& e : Gathered) {
        Satellite& s = Sats[KeyOf(e.SystemCode, e.Number)];
        s.SystemCode = e.SystemCode;
        s.Number = e.Number;
        s.PrevElevation = s.Elevation;
        s.PrevAzimuth = s.Azimuth;
        s.PrevHasPlace = s.HasPlace && s.LastSet == SetNo - 1;
        s.LastSeen = t;
        s.LastSet = SetNo;
        s.Elevation = e.Elevation;
        s.Azimuth = e.Azimuth;
        // Receivers leave both fields empty for a satellite whose place they do not know.
        s.HasPlace = e.Elevation != 0 || e.Azimuth != 0;
        s.Snr = {static_cast<double>(e.Snr1), static_cast<double>(e.Snr2)};
        systemsNow |= bitOf(e.SystemCode);
        if (e.Snr1 > 0) {
            s.Band1History.emplace_back(t, e.Snr1);
            while (!s.Band1History.empty() &&
                   s.Band1History.front().first < t - Set.RiseWindowS - 1)
                s.Band1History.pop_front();
        }
    }
    Gathered.clear();
    for (auto it = Sats.begin(); it != Sats.end();) {
        Satellite& s = it->second;
        if (s.LastSeen < t - kForgetS) {
            it = Sats.erase(it);
            continue;
        }
        // Gone from the list of a system still in view: its S/N is none now.
        if (s.LastSet != SetNo && (systemsNow & bitOf(s.SystemCode))) s.Snr = {};
        if (s.LastSet != SetNo) s.Band1History.clear();
        ++it;
    }
    int withSnr = 0;
    for (const auto& [key, s] : Sats)
        if (s.LastSet == SetNo && s.Snr[0] > 0 && s.HasPlace && s.Elevation >= Set.MaskDeg)
            ++withSnr;
    const bool warm = t - FirstSetT >= Set.WarmUpS;
    // A site profile is a baseline from the first second: the drop is judged at once.
    if (warm || Set.Baseline)
        for (int band = 0; band < 2; ++band)
            WatchDrop(band, t, log);
    if (warm) {
        WatchCount(withSnr, t, log);
        WatchUniform(log);
        WatchRise(t, log);
        WatchSkyJump(t, log);
    }
    for (auto& [key, s] : Sats)
        if (s.LastSet == SetNo)
            for (int band = 0; band < 2; ++band)
                Learn(s, band);
}

void SkyWatch::WatchDrop(int band, double t, WatchLog& log) {
    int tracked = 0;
    double dropSum = 0;
    WatchEvent evidence;
    evidence.Band = band + 1;
    int fellTogether = 0; // fell within the window
    for (auto& [key, s] : Sats) {
        double& since = s.DroppedSince[static_cast<size_t>(band)];
        const bool seen = s.LastSet == SetNo;
        if (!seen && s.LastSeen < t - kLostHoldS) continue;
        if (!s.HasPlace || s.Elevation < Set.MaskDeg) continue;
        // A satellite that vanished near the mask may simply have set.
        if (!seen && s.Elevation < Set.MaskDeg + 5) continue;
        const auto base = Baseline(s, band);
        if (!base) continue;
        ++tracked;
        const double snr = s.Snr[static_cast<size_t>(band)];
        if (snr > *base - Set.DropDb) {
            since = -1;
            continue;
        }
        if (since < 0) since = t;
        if (t - since <= Set.DropWindowS) ++fellTogether;
        evidence.Satellites.push_back(LabelOf(s.SystemCode, s.Number));
        dropSum += *base - snr;
    }
    const int dropped = static_cast<int>(evidence.Satellites.size());
    const double share = tracked > 0 ? static_cast<double>(dropped) / tracked : 0;
    int& event = DropEvent[static_cast<size_t>(band)];
    const bool jammed = dropped >= Set.DropMinSatellites && share >= Set.DropShare;
    // A jammer takes them together; satellites going one by one behind trees do not start it.
    const bool sudden =
        fellTogether >= Set.DropMinSatellites && fellTogether >= Set.DropShare * tracked;
    if (dropped > 0) {
        evidence.Figures = {{"mean_drop_db", dropSum / dropped},
                            {"satellites_dropped", dropped},
                            {"satellites_tracked", tracked},
                            {"share", share}};
    }
    if (!event && jammed && sudden) {
        const double mean = dropSum / dropped;
        event = log.Open(kWatchSnrDrop,
                         mean >= 2 * Set.DropDb ? WatchSeverity::Severe : WatchSeverity::Warning,
                         evidence);
    } else if (event) {
        // Ends once most have recovered, not at the first satellite back above the line.
        if (dropped < std::max(2, Set.DropMinSatellites / 2) || share < Set.DropShare / 2) {
            log.Close(event);
            event = 0;
        } else if (jammed) {
            log.Update(event, evidence);
        }
    }
}

void SkyWatch::WatchCount(int count, double t, WatchLog& log) {
    int before = 0;
    for (const auto& [at, n] : Counts)
        if (at >= t - Set.DropWindowS) before = std::max(before, n);
    Counts.emplace_back(t, count);
    while (!Counts.empty() && Counts.front().first < t - Set.DropWindowS)
        Counts.pop_front();
    const int fall = before - count;
    if (!CountEvent) {
        if (fall >= Set.CountDropMin && fall >= Set.CountDropShare * before) {
            CountBefore = before;
            WatchEvent evidence;
            evidence.Figures = {{"satellites_before", before}, {"satellites_now", count}};
            CountEvent = log.Open(kWatchSkyCountDrop, WatchSeverity::Warning, evidence);
        }
    } else if (CountBefore - count < std::max(1, Set.CountDropMin / 2)) {
        log.Close(CountEvent);
        CountEvent = 0;
    }
}

void SkyWatch::WatchUniform(WatchLog& log) {
    double sum = 0, squares = 0;
    int n = 0, low = 90, high = 0;
    for (const auto& [key, s] : Sats) {
        if (s.LastSet != SetNo || !s.HasPlace || s.Elevation < Set.MaskDeg || s.Snr[0] <= 0)
            continue;
        ++n;
        sum += s.Snr[0];
        squares += s.Snr[0] * s.Snr[0];
        low = std::min(low, s.Elevation);
        high = std::max(high, s.Elevation);
    }
    const double mean = n ? sum / n : 0;
    const double spread = n ? std::sqrt(std::max(0.0, squares / n - mean * mean)) : 0;
    const bool wide = n >= Set.UniformMinSatellites && high - low >= Set.UniformElevationSpanDeg;
    if (!UniformEvent && wide && spread < Set.UniformSpreadDb) {
        WatchEvent evidence;
        evidence.Figures = {{"spread_db", spread}, {"mean_snr_db", mean}, {"satellites", n}};
        UniformEvent = log.Open(kWatchSnrUniform, WatchSeverity::Warning, evidence);
    } else if (UniformEvent && (!wide || spread >= 1.5 * Set.UniformSpreadDb)) {
        log.Close(UniformEvent);
        UniformEvent = 0;
    }
}

void SkyWatch::WatchRise(double t, WatchLog& log) {
    int common = 0, rising = 0;
    double riseSum = 0, aboveSum = 0;
    int aboveCount = 0;
    WatchEvent evidence;
    for (const auto& [key, s] : Sats) {
        if (s.LastSet != SetNo || !s.HasPlace || s.Elevation < Set.MaskDeg || s.Snr[0] <= 0)
            continue;
        const auto& h = s.Band1History;
        const auto old = std::find_if(h.begin(), h.end(), [&](const auto& sample) {
            return sample.first >= t - Set.RiseWindowS;
        });
        if (old == h.end() || t - old->first < Set.RiseWindowS / 2) continue;
        ++common;
        const double rise = s.Snr[0] - old->second;
        if (rise < Set.RiseDb) continue;
        ++rising;
        riseSum += rise;
        evidence.Satellites.push_back(LabelOf(s.SystemCode, s.Number));
        if (const auto base = Baseline(s, 0)) {
            aboveSum += s.Snr[0] - *base;
            ++aboveCount;
        }
    }
    // A recovery (after a jam) rises back to the baseline; a spoofer's signal rises above it.
    const bool aboveNormal = aboveCount == 0 || aboveSum / aboveCount >= Set.RiseDb / 2;
    const bool risingAll = common >= Set.RiseMinSatellites && rising >= Set.RiseMinSatellites &&
                           rising >= Set.RiseShare * common && aboveNormal;
    if (!RiseEvent && risingAll) {
        evidence.Figures = {{"mean_rise_db", riseSum / rising}, {"satellites_rising", rising}};
        RiseEvent = log.Open(kWatchSnrRise, WatchSeverity::Warning, evidence);
    } else if (RiseEvent && !risingAll) {
        log.Close(RiseEvent);
        RiseEvent = 0;
    }
}

void SkyWatch::WatchSkyJump(double t, WatchLog& log) {
    if (SkipCompare > 0) {
        --SkipCompare;
        return;
    }
    if (t - PrevSetT > kSkyJumpGapS) return;
    int common = 0, moved = 0;
    auto compared = [&](const Satellite& s) {
        return s.LastSet == SetNo && s.HasPlace && s.PrevHasPlace;
    };
    for (const auto& [key, s] : Sats) {
        if (!compared(s)) continue;
        ++common;
        // The angle is at most the change of elevation plus that of azimuth: satellites
        // creep by hundredths of a degree a second, so the trigonometry is mostly spared.
        const double azimuthStep = std::abs(std::remainder(s.Azimuth - s.PrevAzimuth, 360.0));
        if (std::abs(s.Elevation - s.PrevElevation) + azimuthStep <= Set.SkyJumpDeg) continue;
        if (SkyAngle(s.Azimuth, s.Elevation, s.PrevAzimuth, s.PrevElevation) > Set.SkyJumpDeg)
            ++moved;
    }
    if (common >= 4 && moved >= Set.SkyJumpShare * common) {
        double moveSum = 0;
        for (const auto& [key, s] : Sats)
            if (compared(s))
                moveSum += SkyAngle(s.Azimuth, s.Elevation, s.PrevAzimuth, s.PrevElevation);
        WatchEvent evidence;
        evidence.Figures = {{"mean_move_deg", moveSum / common}, {"satellites_moved", moved}};
        log.Instant(kWatchSkyJump, WatchSeverity::Severe, evidence);
    }
}

} // namespace veltrano
