// The scenario's sky, solution-state cycle and position model.
#include "scenario.h"
#include "core/geo/units.h"

#include <algorithm>
#include <cmath>

namespace veltrano::sim {

namespace {

constexpr double kEarthRadius = 6378137.0; // m
constexpr int64_t kWeekMs = 604800000;
constexpr int kLeapSeconds = 18; // GPS - UTC
constexpr int32_t kStartWeek = 2314;

// One pass through the solution states, then the cycle repeats.
constexpr int64_t kCycleMs = 180000;
// One 180 s cycle: 0 to 6 s Old, 6 to 36 s Fix3D, 36 to 66 s Diff3D, 66 to 96 s RtkFloat, 96 to
// 180 s RtkFixed.
constexpr int64_t kOldUntilMs = 6000;
constexpr int64_t kFixUntilMs = 36000;
constexpr int64_t kDiffUntilMs = 66000;
constexpr int64_t kFloatUntilMs = 96000;

constexpr double kCircleRadius = 40.0;  // m
constexpr double kCirclePeriod = 120.0; // s

struct Scale {
    double Horizontal; // m
    double Vertical;   // m
};

// Error scales of each state, in metres; Old borrows the Fix3D scale, so a solution coming back
// from Old starts at plain-3D spread.
Scale ScaleOf(FixState s) {
    switch (s) {
    case FixState::RtkFixed:
        return {0.008, 0.015};
    case FixState::RtkFloat:
        return {0.12, 0.25};
    case FixState::Diff3D:
        return {0.5, 0.9};
    case FixState::Fix3D:
    case FixState::Old:
    default:
        return {1.6, 2.8};
    }
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    // Shifts day 0 to 0000-03-01 and counts in 400-year eras of 146097 days; months run from
    // March, so the leap day falls at the end of the year and January and February belong to the
    // next year. Example: z 0 becomes 719468 and gives 1970-01-01.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Maps a system to its bit in SystemMask; any value not listed falls to the SBAS bit.
uint8_t SystemBit(GnssSystem s) {
    switch (s) {
    case GnssSystem::Gps:
        return kSystemGps;
    case GnssSystem::Glonass:
        return kSystemGlonass;
    case GnssSystem::Galileo:
        return kSystemGalileo;
    case GnssSystem::Beidou:
        return kSystemBeidou;
    case GnssSystem::Sbas:
    default:
        return kSystemSbas;
    }
}

} // namespace

// Random is declared, and so initialised, before the other members; every draw below comes in a
// fixed order (base position, then sky), so the same seed always builds the same world.
Scenario::Scenario(uint64_t seed, bool circle) : Random(seed), Seed(seed), Circle(circle) {
    StartWeek = kStartWeek;
    // A Tuesday morning, shifted by --seed so that different seeds differ in time as well.
    StartTimeOfWeekMs = (2 * 86400 + 9 * 3600 + 30 * 60 + static_cast<int64_t>(seed % 1800)) * 1000;
    BaseLat = 48.1372 + Random.Uniform(-0.05, 0.05);
    BaseLon = 11.5756 + Random.Uniform(-0.05, 0.05);
    BaseHeight = 560.0 + Random.Uniform(-20, 20);
    BuildSky();
    Sigma = ScaleOf(FixState::Fix3D).Horizontal;
    // Index -1 makes the first Next produce index 0 with dt 0.
    Epoch.Index = -1;
    Epoch.Satellites.reserve(Orbits.size());
}

// Epochs computed after this call take their week and time of week from the new start. Example:
// 1980-01-06 00:00:00 UTC gives gpsMs 18000, week 0, time of week 18000 ms.
void Scenario::StartAt(int64_t utcMs) {
    // GPS time runs from 1980-01-06, 315,964,800 s after 1970, ahead of UTC by the leap seconds.
    const int64_t gpsMs = utcMs - int64_t{315964800} * 1000 + int64_t{kLeapSeconds} * 1000;
    StartWeek = static_cast<int32_t>(gpsMs / kWeekMs);
    StartTimeOfWeekMs = gpsMs % kWeekMs;
}

void Scenario::BuildSky() {
    // 9 GPS, 7 GLONASS, 6 Galileo and 5 BeiDou orbits plus 2 SBAS: 29 in all, each with numbers
    // drawn from its own range.
    AddOrbits(GnssSystem::Gps, 9, 1, 32);
    AddOrbits(GnssSystem::Glonass, 7, 1, 24);
    AddOrbits(GnssSystem::Galileo, 6, 1, 36);
    AddOrbits(GnssSystem::Beidou, 5, 6, 46);
    // Two geostationary SBAS satellites low in the south.
    for (const uint8_t prn : {uint8_t{123}, uint8_t{136}}) {
        // Fields in Orbit order: elevation 22 to 32 degrees, phase pi/2, elevation rate 0, azimuth
        // 150 to 210, azimuth rate 0, SNR offset -4 to -1 dB-Hz, and L2Loss -1, meaning no second
        // band.
        Orbit o{GnssSystem::Sbas,         prn, Random.Uniform(22, 32), kPi / 2, 0,
                Random.Uniform(150, 210), 0,   Random.Uniform(-4, -1), -1};
        Orbits.push_back(o);
    }
}

void Scenario::AddOrbits(GnssSystem system, int count, int firstNumber, int lastNumber) {
    std::vector<int> numbers;
    // Draws until `count` distinct numbers are found, so count must not exceed lastNumber -
    // firstNumber + 1; sorting afterwards makes the satellite order follow the numbers.
    while (static_cast<int>(numbers.size()) < count) {
        const int n = Random.Integer(firstNumber, lastNumber);
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    for (const int n : numbers) {
        Orbit o{};
        o.System = system;
        o.Number = static_cast<uint8_t>(n);
        o.PeakElevation = Random.Uniform(20, 88);
        // Most satellites are well up; about one in six is rising from the horizon.
        o.Phase = Random.Unit() < 0.17 ? Random.Uniform(0.02, 0.12) * kPi
                                       : Random.Uniform(0.2, 0.8) * kPi;
        // One elevation cycle takes 2 to 4 hours.
        o.Rate = 2 * kPi / Random.Uniform(7200, 14400);
        o.Azimuth0 = Random.Uniform(0, 360);
        o.AzimuthRate = Random.Uniform(0.01, 0.03) * (Random.Unit() < 0.5 ? -1 : 1);
        o.SnrOffset = Random.Uniform(-3, 3);
        // Always positive here, so every non-SBAS satellite has a second band.
        o.L2Loss = Random.Uniform(3, 7);
        Orbits.push_back(o);
    }
}

// The epoch clock is re-anchored at the last epoch, so time continues from it at the new rate.
// Example: at 5 Hz epoch 10 is at 2000 ms; after a switch to 10 Hz epoch 11 is at 2000 + 1 * 1000
// / 10 = 2100 ms.
void Scenario::SetRateHz(int hz) {
    const int clamped = std::clamp(hz, 1, 20);
    if (clamped == Rate) return;
    // The max with 0 covers a call before the first epoch, when Index is still -1.
    RateOriginMs = std::max<int64_t>(Epoch.ElapsedMs, 0);
    RateOriginIndex = std::max<int64_t>(Epoch.Index, 0);
    Rate = clamped;
}

void Scenario::SetElevationMask(int degrees) {
    MaskDegrees = std::clamp(degrees, 0, 90);
}

// Example: at 50000 ms a cold restart gives no fix until 62000 ms; the cycle origin becomes 56000,
// so at 62000 the cycle time is 6000 and the state is Fix3D.
void Scenario::Restart(bool cold) {
    const int64_t now = std::max<int64_t>(Epoch.ElapsedMs, 0);
    NoFixUntilMs = now + (cold ? 12000 : 4000);
    CycleOriginMs = NoFixUntilMs - kOldUntilMs; // continue at the start of 3D
}

FixState Scenario::StateAt(int64_t elapsedMs) const {
    if (elapsedMs < NoFixUntilMs) return FixState::Old;
    // C++ remainders keep the sign of the dividend, so adding kCycleMs and taking the remainder
    // again keeps t within 0 to 179999 even when elapsedMs is before CycleOriginMs.
    const int64_t t = ((elapsedMs - CycleOriginMs) % kCycleMs + kCycleMs) % kCycleMs;
    FixState s = t < kOldUntilMs     ? FixState::Old
                 : t < kFixUntilMs   ? FixState::Fix3D
                 : t < kDiffUntilMs  ? FixState::Diff3D
                 : t < kFloatUntilMs ? FixState::RtkFloat
                                     : FixState::RtkFixed;
    // Both caps rely on the FixState order Old, Fix3D, Diff3D, RtkFloat, RtkFixed.
    if (!DiffEnabled && s > FixState::Fix3D) s = FixState::Fix3D;
    if (!RtkEnabled && s > FixState::Diff3D) s = FixState::Diff3D;
    return s;
}

const SimEpoch& Scenario::Next() {
    const int64_t index = Epoch.Index + 1;
    // Time comes from the index, not from summed intervals, so rounding never accumulates. Example
    // at 3 Hz: epochs 1, 2 and 3 fall at 333, 666 and 1000 ms.
    const int64_t elapsed = RateOriginMs + (index - RateOriginIndex) * 1000 / Rate;
    // dt 0 on the first epoch makes the random walk's decay 1 and its step 0, so the correlated
    // error starts at zero.
    const double dt = index == 0 ? 0.0 : static_cast<double>(elapsed - Epoch.ElapsedMs) * 1e-3;
    const FixState previous = Epoch.State;
    Epoch.Index = index;
    UpdateTime(elapsed);
    const double t = static_cast<double>(elapsed) * 1e-3;
    const int64_t second = elapsed / 1000;
    // True on the first epoch of each second; the first epoch always qualifies because LastSecond
    // starts at -1.
    Epoch.WholeSecond = second != LastSecond;
    LastSecond = second;
    Epoch.State = StateAt(elapsed);
    // Satellites come before the solution because UpdateSatellites may drop the state to Old, and
    // UpdateSolution counts the Used flags it sets.
    UpdateSatellites(t, second);
    UpdateSolution(t, dt, previous);
    // Injections come last, so they act on the finished epoch.
    Effects.Apply(Epoch);
    return Epoch;
}

int64_t EpochGpsMs(const SimEpoch& e) {
    return static_cast<int64_t>(e.GpsWeek) * kWeekMs + e.TimeOfWeekMs;
}

void SetEpochTime(SimEpoch& e, int64_t gpsMs) {
    e.GpsWeek = static_cast<int32_t>(gpsMs / kWeekMs);
    e.TimeOfWeekMs = gpsMs % kWeekMs;
    const int64_t utcMs = gpsMs - kLeapSeconds * int64_t{1000};
    const int64_t days = utcMs / 86400000;
    const int64_t dayMs = utcMs % 86400000;
    CivilFromDays(days + 3657, e.Year, e.Month, e.Day); // 1980-01-06 is day 3657
    e.Hour = static_cast<int>(dayMs / 3600000);
    e.Minute = static_cast<int>(dayMs / 60000 % 60);
    e.Second = static_cast<int>(dayMs / 1000 % 60);
    e.Millisecond = static_cast<int>(dayMs % 1000);
}

void Scenario::UpdateTime(int64_t elapsedMs) {
    Epoch.ElapsedMs = elapsedMs;
    SetEpochTime(Epoch, static_cast<int64_t>(StartWeek) * kWeekMs + StartTimeOfWeekMs + elapsedMs);
}

void Scenario::UpdateSatellites(double t, int64_t second) {
    Epoch.Satellites.clear();
    const bool fix = Epoch.State != FixState::Old;
    int used = 0;
    for (size_t i = 0; i < Orbits.size(); ++i) {
        const Orbit& o = Orbits[i];
        if ((SystemMask & SystemBit(o.System)) == 0) continue; // not tracked when not wanted
        SimSatellite s;
        s.System = o.System;
        s.Number = o.Number;
        if (o.System == GnssSystem::Sbas) {
            // SBAS satellites stay put, their elevation only swaying by 0.2 degrees over a period
            // of about an hour.
            s.Elevation = o.PeakElevation + 0.2 * std::sin(t / 600.0 + o.Azimuth0);
            s.Azimuth = o.Azimuth0;
        } else {
            // A sine over the orbit's phase; the negative half of each cycle is below the horizon
            // and is skipped below.
            s.Elevation = o.PeakElevation * std::sin(o.Phase + o.Rate * t);
            s.Azimuth = std::fmod(o.Azimuth0 + o.AzimuthRate * t + 720.0, 360.0);
        }
        if (s.Elevation <= 0.5) continue; // below the horizon: not in view
        const double lift = std::sin(s.Elevation * kDegToRad);
        // Example: at 90 degrees lift is 1, so SNR is about 50 dB-Hz plus the orbit offset, always
        // clamped to 18 to 54.
        s.SnrL1 = std::clamp(33.0 + 17.0 * lift + o.SnrOffset + 0.6 * Random.Normal(), 18.0, 54.0);
        s.SnrL2 =
            o.L2Loss < 0 ? 0.0 : std::clamp(s.SnrL1 - o.L2Loss + 0.6 * Random.Normal(), 15.0, 52.0);
        // Only with a fix, at or above the elevation mask, at 30 dB-Hz or more and not SBAS can a
        // satellite be used.
        const bool candidate =
            fix && s.Elevation >= MaskDegrees && s.SnrL1 >= 30.0 && o.System != GnssSystem::Sbas;
        // A few candidates are refused by the solution, for ten seconds at a time.
        const uint64_t key =
            Seed * 1315423911u + i * 2654435761u + static_cast<uint64_t>(second / 10);
        // The key changes only every 10 s and goes through HashUnit, not Random, so about 7% of
        // candidates are refused for 10 s at a time without shifting the scenario's random
        // sequence.
        s.Rejected = candidate && SimRandom::HashUnit(key) < 0.07;
        s.Used = candidate && !s.Rejected;
        if (s.Used) ++used;
        Epoch.Satellites.push_back(s);
    }
    // Fewer than 4 used satellites turns the epoch into Old and clears every Used and Rejected
    // flag.
    if (fix && used < 4) { // too few satellites for a solution
        Epoch.State = FixState::Old;
        for (SimSatellite& s : Epoch.Satellites)
            s.Used = s.Rejected = false;
    }
}

void Scenario::UpdateSolution(double t, double dt, FixState previous) {
    SimEpoch& e = Epoch;
    int used = 0;
    for (const SimSatellite& s : e.Satellites)
        used += s.Used ? 1 : 0;
    // Example: 8 used satellites give HDOP about 0.5 + 4 / 8 = 1.0, VDOP 1.55 and PDOP about 1.85;
    // none used gives 99.9 each.
    e.Hdop = used > 0 ? 0.5 + 4.0 / used + 0.03 * Random.Normal() : 99.9;
    e.Vdop = used > 0 ? e.Hdop * 1.55 : 99.9;
    e.Pdop = std::sqrt(e.Hdop * e.Hdop + e.Vdop * e.Vdop);
    e.GeoidSeparation = 47.3;

    // Position error: a correlated random walk (20 s) plus a little white noise; when the
    // state changes the error is rescaled at once, as a receiver's solution jumps.
    const Scale scale = ScaleOf(e.State);
    // Example: from Fix3D (Sigma 1.6) to Diff3D (0.5) the error shrinks at once by k = 0.3125.
    if (e.State != previous && e.State != FixState::Old && Sigma > 0) {
        const double k = scale.Horizontal / Sigma;
        ErrNorth *= k;
        ErrEast *= k;
        ErrUp *= k;
    }
    // Through Old, Sigma keeps the last valid state's scale, so the next valid state rescales from
    // it.
    if (e.State != FixState::Old) Sigma = scale.Horizontal;
    // A first-order random walk: b = sqrt(1 - a squared) keeps the error's long-run spread at the
    // state's scale. Example: at 5 Hz dt 0.2 gives a about 0.990 and b about 0.141.
    const double a = std::exp(-dt / 20.0);
    const double b = std::sqrt(1 - a * a);
    ErrNorth = a * ErrNorth + b * scale.Horizontal * Random.Normal();
    ErrEast = a * ErrEast + b * scale.Horizontal * Random.Normal();
    ErrUp = a * ErrUp + b * scale.Vertical * Random.Normal();

    // Without the circle the point is still and the heading centres on a fixed 123.4 degrees.
    double north = 0, east = 0, vn = 0, ve = 0, course = 123.4;
    if (Circle) {
        const double w = 2 * kPi / kCirclePeriod;
        north = kCircleRadius * std::cos(w * t);
        east = kCircleRadius * std::sin(w * t);
        vn = -kCircleRadius * w * std::sin(w * t);
        ve = kCircleRadius * w * std::cos(w * t);
        // Course in degrees clockwise from north, taken from the velocity.
        course = std::fmod(std::atan2(ve, vn) / kDegToRad + 360.0, 360.0);
    }
    const double white = 0.25;
    north += ErrNorth + white * scale.Horizontal * Random.Normal();
    east += ErrEast + white * scale.Horizontal * Random.Normal();
    const double up = ErrUp + white * scale.Vertical * Random.Normal();
    const double velNoise = e.State >= FixState::RtkFloat ? 0.005 : 0.03;

    // Without a solution the last valid position is held, with zero velocity and RMS 99.9; before
    // the first valid epoch the held values are the initial zeros.
    if (e.State == FixState::Old) {
        e.Latitude = LastLat;
        e.Longitude = LastLon;
        e.Height = LastHeight;
        e.VelNorth = e.VelEast = e.VelUp = 0;
        e.RmsLat = e.RmsLon = e.RmsHeight = 99.9;
    } else {
        // Metres to degrees on a sphere of equatorial radius; east is divided by the radius of the
        // latitude circle, cos(lat) times the radius.
        const double lat = BaseLat + north / kEarthRadius / kDegToRad;
        e.Latitude = lat;
        e.Longitude = BaseLon + east / (kEarthRadius * std::cos(lat * kDegToRad)) / kDegToRad;
        e.Height = BaseHeight + up;
        e.VelNorth = vn + velNoise * Random.Normal();
        e.VelEast = ve + velNoise * Random.Normal();
        e.VelUp = velNoise * Random.Normal();
        // The horizontal scale is split equally between the two axes; each RMS is then raised by
        // up to about 10% or more of random spread.
        const double rms = scale.Horizontal / std::sqrt(2.0);
        e.RmsLat = rms * (1 + 0.1 * std::fabs(Random.Normal()));
        e.RmsLon = rms * (1 + 0.1 * std::fabs(Random.Normal()));
        e.RmsHeight = scale.Vertical * (1 + 0.1 * std::fabs(Random.Normal()));
        LastLat = e.Latitude;
        LastLon = e.Longitude;
        LastHeight = e.Height;
    }
    const double ageCycle = e.State >= FixState::RtkFloat ? 2.0 : 5.0;
    // A sawtooth: 0.4 to 2.4 s in the RTK states, 0.4 to 5.4 s in Diff3D, 0 otherwise.
    e.DiffAge = e.Differential() ? std::fmod(t, ageCycle) + 0.4 : 0.0;
    e.Heading = std::fmod(
        course + (e.State >= FixState::RtkFloat ? 0.05 : 0.6) * Random.Normal() + 360.0, 360.0);
    e.Pitch = 1.2 + 0.1 * Random.Normal();
    e.Roll = -0.4 + 0.1 * Random.Normal();
    e.BaseLine = 2480.0 + 3.0 * std::sin(t / 300.0);
    // In the differential states, one correction per second; about 3% of them, picked by a hash of
    // seed and index, count as bad.
    if (e.WholeSecond && e.Differential()) {
        ++e.CorrectionsAll;
        if (SimRandom::HashUnit(Seed ^ static_cast<uint64_t>(e.Index)) < 0.03) ++e.CorrectionsBad;
    }
}

} // namespace veltrano::sim
