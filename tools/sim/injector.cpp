// The injected effects on an epoch, and the truth of when they showed.
#include "injector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/geo/units.h"
#include "sim_random.h"

namespace veltrano::sim {

namespace {

constexpr double kEarthRadius = 6378137.0; // m
constexpr double kLostLockDb = 20;         // below this a jammed satellite is lost
constexpr double kUsableDb = 30;           // the solution takes no weaker satellite
constexpr double kSpoofLevelDb = 42;       // where a spoofer's uniform S/N begins
// A tolerance on compared seconds, so an epoch whose elapsed time falls a hair short of START
// still counts as reaching it.
constexpr double kEpsilonS = 1e-6;

const char* SystemLabel(GnssSystem s) {
    switch (s) {
    case GnssSystem::Gps:
        return "gps";
    case GnssSystem::Glonass:
        return "glonass";
    case GnssSystem::Galileo:
        return "galileo";
    case GnssSystem::Beidou:
        return "beidou";
    case GnssSystem::Sbas:
    default:
        return "sbas";
    }
}

std::string NameOf(const SimSatellite& s) {
    return std::string(SystemLabel(s.System)) + " " + std::to_string(s.Number);
}

// The system sits above the low byte and the number in the low byte. A satellite gets the same key
// in every epoch, which keeps hashed choices stable.
uint64_t KeyOf(const SimSatellite& s) {
    return (static_cast<uint64_t>(s.System) << 8) | s.Number;
}

// The sector is half-open, from `from` up to `to`, clockwise. When from exceeds to it wraps
// through north, so 300 to 30 covers 300 to 360 and 0 to 30. Equal edges give an empty sector.
bool InSector(double azimuth, double from, double to) {
    return from <= to ? azimuth >= from && azimuth < to : azimuth >= from || azimuth < to;
}

std::string IsoTime(const SimEpoch& e) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", e.Year, e.Month, e.Day,
                  e.Hour, e.Minute, e.Second, e.Millisecond);
    return text;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

} // namespace

// Writes one JSON object per event. An empty Start or End and a negative EndS become null, and
// only jam and blockage carry satellite names.
std::string TruthLine(const TruthEvent& event) {
    const Injection& w = event.What;
    auto quoted = [](const std::string& text) {
        return text.empty() ? std::string("null") : "\"" + text + "\"";
    };
    std::string line = R"({"kind":")";
    line += InjectKindName(w.Kind);
    line += R"(","start":)" + quoted(event.Start);
    line += R"(,"end":)" + quoted(event.End);
    line += R"(,"start_s":)" + Number(event.StartS);
    line += R"(,"end_s":)" + (event.EndS < 0 ? std::string("null") : Number(event.EndS));
    auto add = [&line](const char* name, double value) {
        line += std::string(",\"") + name + "\":" + Number(value);
    };
    switch (w.Kind) {
    case InjectKind::Jam:
        add("share", w.Share);
        add("db", w.DropDb);
        break;
    case InjectKind::Spoof:
        add("rise_db_per_s", w.RiseDbPerS);
        add("walk_after_s", w.WalkAfterS);
        add("speed_m_s", w.SpeedMs);
        add("bearing_deg", w.BearingDeg);
        break;
    case InjectKind::Jump:
        add("distance_m", w.DistanceM);
        add("bearing_deg", w.BearingDeg);
        break;
    case InjectKind::Clock:
        add("step_s", w.StepS);
        break;
    case InjectKind::Blockage:
        add("from_deg", w.FromDeg);
        add("to_deg", w.ToDeg);
        break;
    }
    if (w.Kind == InjectKind::Jam || w.Kind == InjectKind::Blockage) {
        line += ",\"satellites\":[";
        for (size_t i = 0; i < event.Satellites.size(); ++i)
            line += (i ? ",\"" : "\"") + event.Satellites[i] + "\"";
        line += "]";
    }
    return line + "}";
}

// Replaces all items; each one starts inactive and not emitted.
void Injector::Set(const std::vector<Injection>& list, uint64_t seed) {
    Items.clear();
    for (const Injection& i : list) {
        Running r;
        r.What = i;
        Items.push_back(r);
    }
    Seed = seed;
}

// Jump and clock follow the time alone and are active from START on. The other kinds change only
// on whole-second epochs and keep their state in between. One that has ended after being emitted
// is never started again. Example: START 30 with DURATION 20 is active for whole-second epochs
// from 30 s up to, but not including, 50 s.
void Injector::UpdateActivity(const SimEpoch& e, std::vector<Running*>& starting,
                              std::vector<Running*>& ending) {
    const double t = static_cast<double>(e.ElapsedMs) * 1e-3;
    for (Running& r : Items) {
        const Injection& w = r.What;
        const bool step = w.Kind == InjectKind::Jump || w.Kind == InjectKind::Clock;
        bool want = r.Active;
        if (step) {
            want = t >= w.StartS - kEpsilonS;
        } else if (e.WholeSecond && !(r.Emitted && !r.Active)) {
            // Satellites are reported once a second: an effect on them begins and ends there,
            // so that every epoch inside it shows it.
            want = t >= w.StartS - kEpsilonS &&
                   (!w.HasDuration() || t < w.StartS + w.DurationS - kEpsilonS);
        }
        if (want && !r.Active) {
            // SinceS is the activation time that Spoof's rising level and Move's walk both measure
            // from.
            r.SinceS = t;
            starting.push_back(&r);
        }
        if (!want && r.Active) ending.push_back(&r);
        r.Active = want;
    }
}

void Injector::Apply(SimEpoch& e) {
    if (Items.empty()) return;
    std::vector<Running*> starting, ending;
    UpdateActivity(e, starting, ending);
    auto isStarting = [&starting](const Running& r) {
        return std::find(starting.begin(), starting.end(), &r) != starting.end();
    };

    // Active clock items add up: steps of 5 s and -2 s shift the epoch's time by 3000 ms.
    int64_t clockMs = 0;
    for (const Running& r : Items)
        if (r.Active && r.What.Kind == InjectKind::Clock)
            clockMs += static_cast<int64_t>(std::llround(r.What.StepS * 1000));
    if (clockMs != 0) SetEpochTime(e, EpochGpsMs(e) + clockMs);

    int usedBefore = 0;
    for (const SimSatellite& s : e.Satellites)
        usedBefore += s.Used ? 1 : 0;
    // Blockage and spoof run before any jam, so a jam acts on the S/N a spoofer has set. A blocked
    // satellite, now at S/N 0, is no longer tracked and cannot be jammed.
    for (size_t i = 0; i < Items.size(); ++i) {
        Running& r = Items[i];
        if (!r.Active) continue;
        // Names are gathered only on the epoch an item starts, so the truth lists the satellites
        // hit at its onset.
        std::vector<std::string>* names = isStarting(r) ? &r.Truth.Satellites : nullptr;
        if (r.What.Kind == InjectKind::Blockage) Block(e, r.What, names);
        if (r.What.Kind == InjectKind::Spoof) Spoof(e, i, r.SinceS);
    }
    for (size_t i = 0; i < Items.size(); ++i) {
        Running& r = Items[i];
        if (r.Active && r.What.Kind == InjectKind::Jam)
            Jam(e, i, r.What, isStarting(r) ? &r.Truth.Satellites : nullptr);
    }
    int used = 0;
    for (const SimSatellite& s : e.Satellites)
        used += s.Used ? 1 : 0;
    // Only an epoch whose used count changed and that had a valid fix is touched. With fewer than
    // 4 used it falls back to Old with no satellite in use.
    if (used != usedBefore && e.Valid()) {
        if (used < 4) { // too few satellites left for a solution
            e.State = FixState::Old;
            for (SimSatellite& s : e.Satellites)
                s.Used = s.Rejected = false;
            e.VelNorth = e.VelEast = e.VelUp = 0;
            e.RmsLat = e.RmsLon = e.RmsHeight = 99.9;
            e.DiffAge = 0;
        }
        // The DOPs come from the count alone: 8 used give HDOP 1.0, VDOP 1.55 and PDOP about 1.84.
        e.Hdop = used >= 4 ? 0.5 + 4.0 / used : 99.9;
        e.Vdop = used >= 4 ? e.Hdop * 1.55 : 99.9;
        e.Pdop = std::sqrt(e.Hdop * e.Hdop + e.Vdop * e.Vdop);
    }
    // Runs after the solution is updated, so Move adds velocity only to a fix that is still valid.
    Move(e);

    const double t = static_cast<double>(e.ElapsedMs) * 1e-3;
    for (Running* r : starting) {
        r->Truth.What = r->What;
        r->Truth.Start = IsoTime(e);
        r->Truth.StartS = t;
        const bool step = r->What.Kind == InjectKind::Jump || r->What.Kind == InjectKind::Clock;
        // Steps never end, so their truth is written at once. The other kinds are written when
        // they end or at Finish.
        if (step) Emit(*r);
    }
    for (Running* r : ending) {
        r->Truth.End = IsoTime(e);
        r->Truth.EndS = t;
        Emit(*r);
    }
}

void Injector::Block(SimEpoch& e, const Injection& what, std::vector<std::string>* names) const {
    // Behind the obstacle the receiver still lists the satellites its almanac puts there, but
    // tracks none of them.
    for (SimSatellite& s : e.Satellites) {
        if (!InSector(s.Azimuth, what.FromDeg, what.ToDeg)) continue;
        if (names != nullptr) names->push_back(NameOf(s));
        s.SnrL1 = s.SnrL2 = 0;
        s.Used = s.Rejected = false;
    }
}

// The order comes from a hash of the seed, item index and satellite key, so a satellite keeps its
// place every epoch. Example: share 0.7 of 10 tracked gives ceil(7 - 1e-6) = 7 hit; the epsilon
// keeps a product a hair above 7 from becoming 8.
void Injector::Jam(SimEpoch& e, size_t item, const Injection& what,
                   std::vector<std::string>* names) const {
    // The same satellites are hit from epoch to epoch: those first in an order --seed and
    // the item fix.
    std::vector<std::pair<double, SimSatellite*>> tracked;
    for (SimSatellite& s : e.Satellites)
        if (s.SnrL1 > 0)
            tracked.emplace_back(
                SimRandom::HashUnit(Seed * 0x9E3779B97F4A7C15ull + item * 1000003u + KeyOf(s)), &s);
    std::sort(tracked.begin(), tracked.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto hit = static_cast<size_t>(
        std::ceil(what.Share * static_cast<double>(tracked.size()) - kEpsilonS));
    for (size_t i = 0; i < hit && i < tracked.size(); ++i) {
        SimSatellite& s = *tracked[i].second;
        if (names != nullptr) names->push_back(NameOf(s));
        // With db 15, an S/N of 45 drops to 30 and stays usable, and 44 drops to 29 and leaves the
        // solution. An S/N of 34 drops to 19, loses lock, and both signals are set to 0.
        s.SnrL1 -= what.DropDb;
        s.SnrL2 = s.SnrL2 > 0 ? std::max(s.SnrL2 - what.DropDb, 1.0) : 0.0;
        if (s.SnrL1 < kLostLockDb) s.SnrL1 = s.SnrL2 = 0;
        if (s.SnrL1 < kUsableDb) s.Used = s.Rejected = false;
    }
}

void Injector::Spoof(SimEpoch& e, size_t item, double sinceS) const {
    // One transmitter sends every signal: the same strength whatever the elevation, growing
    // as the spoofer takes over.
    const double t = static_cast<double>(e.ElapsedMs) * 1e-3;
    const Injection& what = Items[item].What;
    // Starts at 42 dB-Hz and rises by `rise` per second since activation, capped at 58. With rise
    // 0.5, 10 s in gives 47.
    const double level = std::min(kSpoofLevelDb + what.RiseDbPerS * (t - sinceS), 58.0);
    for (SimSatellite& s : e.Satellites) {
        // The jitter depends on the seed, the satellite and the epoch index. It changes every
        // epoch yet repeats for the same seed.
        const double jitter =
            0.6 *
            (SimRandom::HashUnit(Seed + KeyOf(s) * 7919u + static_cast<uint64_t>(e.Index)) - 0.5);
        s.SnrL1 = level + jitter;
        if (s.SnrL2 > 0) s.SnrL2 = level - 3 + jitter;
    }
}

// The offsets of all active jump and spoof items add up as north and east metres. A spoof walks
// only after WalkAfterS: with speed 5 and after 5, 20 s since activation gives 75 m.
void Injector::Move(SimEpoch& e) const {
    const double t = static_cast<double>(e.ElapsedMs) * 1e-3;
    double north = 0, east = 0;
    for (const Running& r : Items) {
        if (!r.Active) continue;
        const Injection& w = r.What;
        const double bearing = w.BearingDeg * kDegToRad;
        double distance = 0;
        if (w.Kind == InjectKind::Jump) distance = w.DistanceM;
        if (w.Kind == InjectKind::Spoof) {
            const double walking = t - r.SinceS - w.WalkAfterS;
            if (walking > 0) {
                distance = w.SpeedMs * walking;
                // The spoofer's solution is self-consistent: it reports the speed it moves at.
                if (e.Valid()) {
                    e.VelNorth += w.SpeedMs * std::cos(bearing);
                    e.VelEast += w.SpeedMs * std::sin(bearing);
                }
            }
        }
        north += distance * std::cos(bearing);
        east += distance * std::sin(bearing);
    }
    if (north == 0 && east == 0) return;
    // Converts metres to degrees on a sphere of the equatorial radius, so 200 m north is about
    // 0.0018 degrees. East is scaled by the cosine of the already shifted latitude.
    e.Latitude += north / kEarthRadius / kDegToRad;
    e.Longitude += east / (kEarthRadius * std::cos(e.Latitude * kDegToRad)) / kDegToRad;
}

void Injector::Emit(Running& r) {
    r.Emitted = true;
    if (Out) Out(r.Truth);
}

// Items still running at the end are written without an end, which TruthLine writes as null.
void Injector::Finish() {
    for (Running& r : Items)
        if (r.Active && !r.Emitted) Emit(r);
}

} // namespace veltrano::sim
