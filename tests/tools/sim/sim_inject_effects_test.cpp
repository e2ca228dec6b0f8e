// Each injected kind in each protocol, decoded by the program's own pipeline: the effect shows
// from the epoch the truth names as its start to the one it names as its end, and not outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "inject_run.h"

namespace veltrano::sim::test {
namespace {

constexpr double kEarthRadius = 6378137.0;
constexpr ProtocolKind kProtocols[] = {kProtocolNmea, kProtocolBinr, kProtocolBinr2};

const char* NameOf(ProtocolKind p) {
    return p == kProtocolNmea ? "nmea" : p == kProtocolBinr ? "binr" : "binr2";
}

// NMEA shows a GSV cycle once the next one begins: the sky view is a second late there.
double SkyLag(ProtocolKind p) {
    return p == kProtocolNmea ? 1.0 : 0.0;
}

// The truth event of `kind`, checked against the run: its seconds, and its receiver times
// those of the epochs at those seconds.
const TruthEvent& CheckTruth(const InjectRun& run, InjectKind kind, double startS, double endS) {
    const auto it = std::find_if(run.Truth.begin(), run.Truth.end(),
                                 [kind](const TruthEvent& e) { return e.What.Kind == kind; });
    if (it == run.Truth.end()) {
        ADD_FAILURE() << "no truth for " << InjectKindName(kind);
        static const TruthEvent none;
        return none;
    }
    EXPECT_EQ(it->StartS, startS);
    EXPECT_EQ(it->EndS, endS);
    EXPECT_EQ(it->End.empty(), endS < 0);
    for (const Sample& s : run.Samples) {
        if (s.ElapsedS == startS) {
            EXPECT_NEAR(run.TimeOf(it->Start), s.TimeOfDay, 1e-3);
        }
        if (endS >= 0 && s.ElapsedS == endS) {
            EXPECT_NEAR(run.TimeOf(it->End), s.TimeOfDay, 1e-3);
        }
    }
    return *it;
}

std::map<int, int> SnrBySatellite(const Sample& s, int band) {
    std::map<int, int> snr;
    for (const SatelliteEntry& e : s.Sky)
        snr[e.SystemCode * 256 + e.Number] = band == 1 ? e.Snr1 : e.Snr2;
    return snr;
}

struct Drop {
    double HitShare = 0; // satellites down by at least 12 dB-Hz or lost
    double MeanHit = 0;  // mean fall of those still tracked
    int Lost = 0;
    double MeanAll = 0; // mean fall of all
};

Drop DropOf(const Sample& before, const Sample& after, int band = 1) {
    const std::map<int, int> a = SnrBySatellite(before, band), b = SnrBySatellite(after, band);
    Drop d;
    int total = 0, hit = 0, tracked = 0;
    double hitSum = 0, allSum = 0;
    for (const auto& [key, snr] : a) {
        const auto other = b.find(key);
        if (snr == 0 || other == b.end()) continue;
        ++total;
        const double fall = snr - other->second;
        allSum += fall;
        if (other->second == 0) ++d.Lost;
        if (fall >= 12 || other->second == 0) ++hit;
        if (fall >= 12 && other->second > 0) {
            ++tracked;
            hitSum += fall;
        }
    }
    d.HitShare = total ? static_cast<double>(hit) / total : 0;
    d.MeanHit = tracked ? hitSum / tracked : 0;
    d.MeanAll = total ? allSum / total : 0;
    return d;
}

double Metres(const Sample& a, const Sample& b) {
    const double north = (b.Latitude - a.Latitude) * kEarthRadius;
    const double east = (b.Longitude - a.Longitude) * kEarthRadius * std::cos(a.Latitude);
    return std::hypot(north, east);
}

std::pair<int, int> SnrSpread(const Sample& s) {
    int low = 99, high = 0;
    for (const SatelliteEntry& e : s.Sky) {
        if (e.Snr1 == 0) continue;
        low = std::min<int>(low, e.Snr1);
        high = std::max<int>(high, e.Snr1);
    }
    return {low, high};
}

double MeanSnr(const Sample& s) {
    double sum = 0;
    int n = 0;
    for (const SatelliteEntry& e : s.Sky)
        if (e.Snr1 > 0) {
            sum += e.Snr1;
            ++n;
        }
    return n ? sum / n : 0;
}

// Satellites tracked (with S/N) in an azimuth sector; `listed`: all the sky view lists there.
int InSector(const Sample& s, int from, int to, bool listed = false) {
    return static_cast<int>(std::count_if(s.Sky.begin(), s.Sky.end(), [&](const SatelliteEntry& e) {
        return e.Azimuth >= from && e.Azimuth <= to && (listed || e.Snr1 > 0);
    }));
}

TEST(SimInjectEffects, JamDropsTheShareOfSatellitesByTheAmountInsideItsWindow) {
    for (const ProtocolKind p : kProtocols) {
        SCOPED_TRACE(NameOf(p));
        const InjectRun run = RunInjected(p, "jam@12+8", 25);
        const TruthEvent& truth = CheckTruth(run, InjectKind::Jam, 12, 20);
        const double start = run.TimeOf(truth.Start), end = run.TimeOf(truth.End);
        const double lag = SkyLag(p);
        const Sample& clean = run.Before(start);

        const Drop inside = DropOf(clean, run.At(start + lag));
        EXPECT_GE(inside.HitShare, 0.68);
        EXPECT_LE(inside.HitShare, 0.8);
        EXPECT_NEAR(inside.MeanHit, 15, 1.5);
        EXPECT_GE(inside.Lost, 1);
        EXPECT_LT(run.At(start).Used, clean.Used);
        EXPECT_NEAR(DropOf(clean, run.At(end - 0.2 + lag)).MeanHit, 15, 1.5);
        if (p == kProtocolBinr2) { // the protocol that gives the second band falls alike
            EXPECT_NEAR(DropOf(clean, run.At(start), 2).MeanHit, 15, 1.5);
            EXPECT_GE(DropOf(clean, run.At(start), 2).HitShare, 0.6);
        }

        // Not a moment earlier, and all back at the end.
        EXPECT_NEAR(DropOf(clean, run.Before(start + lag)).MeanAll, 0, 1.0);
        EXPECT_NEAR(DropOf(clean, run.At(end + lag)).MeanAll, 0, 1.0);
        EXPECT_EQ(DropOf(clean, run.At(end + lag)).Lost, 0);
    }
}

TEST(SimInjectEffects, JumpStepsThePositionByTheDistanceAndStays) {
    for (const ProtocolKind p : kProtocols) {
        SCOPED_TRACE(NameOf(p));
        const InjectRun run = RunInjected(p, "jump:m=150@12", 20);
        const TruthEvent& truth = CheckTruth(run, InjectKind::Jump, 12, -1);
        const double start = run.TimeOf(truth.Start);
        const Sample& before = run.Before(start);
        const Sample& at = run.At(start);
        ASSERT_TRUE(before.Valid && at.Valid);
        EXPECT_NEAR(Metres(before, at), 150, 5);
        // Every other step between solutions is the scenario's own scatter.
        for (size_t i = 1; i < run.Samples.size(); ++i) {
            const Sample& a = run.Samples[i - 1];
            const Sample& b = run.Samples[i];
            if (a.Valid && b.Valid && &b != &at) {
                EXPECT_LT(Metres(a, b), 5) << b.ElapsedS;
            }
        }
        EXPECT_NEAR(Metres(before, run.Samples.back()), 150, 8);
    }
}

TEST(SimInjectEffects, ClockStepsTheReceiverTimeOnce) {
    for (const ProtocolKind p : kProtocols) {
        SCOPED_TRACE(NameOf(p));
        const InjectRun run = RunInjected(p, "clock@12", 20);
        CheckTruth(run, InjectKind::Clock, 12, -1);
        for (size_t i = 1; i < run.Samples.size(); ++i) {
            const Sample& a = run.Samples[i - 1];
            const Sample& b = run.Samples[i];
            if (a.TimeOfDay < 0) continue;
            EXPECT_NEAR(b.TimeOfDay - a.TimeOfDay, b.ElapsedS == 12 ? 5.2 : 0.2, 1e-3)
                << b.ElapsedS;
        }
    }
}

TEST(SimInjectEffects, BlockageHidesTheSectorForItsDuration) {
    for (const ProtocolKind p : kProtocols) {
        SCOPED_TRACE(NameOf(p));
        const InjectRun run = RunInjected(p, "blockage@12+6", 25);
        const TruthEvent& truth = CheckTruth(run, InjectKind::Blockage, 12, 18);
        const double start = run.TimeOf(truth.Start), end = run.TimeOf(truth.End);
        const double lag = SkyLag(p);
        const Sample& clean = run.Before(start);
        const int sector = InSector(clean, 91, 179);
        EXPECT_GE(sector, 2);
        EXPECT_GE(truth.Satellites.size(), static_cast<size_t>(sector));
        EXPECT_EQ(InSector(run.Before(start + lag), 91, 179), sector);
        EXPECT_EQ(InSector(run.At(start + lag), 90, 179), 0);
        EXPECT_EQ(InSector(run.Before(end + lag), 90, 179), 0);
        EXPECT_EQ(InSector(run.At(end + lag), 91, 179), sector);
        EXPECT_LT(run.At(start).Used, clean.Used);
        // The sector's satellites are still listed, untracked; the others are tracked on.
        EXPECT_EQ(InSector(run.At(start + lag), 90, 179, true), InSector(clean, 90, 179, true));
        EXPECT_EQ(InSector(run.At(start + lag), 180, 359), InSector(clean, 180, 359));
    }
}

TEST(SimInjectEffects, ABlockedSectorMayPassNorth) {
    const InjectRun run = RunInjected(kProtocolBinr2, "blockage:from=300:to=40@12+6", 20);
    const TruthEvent& truth = CheckTruth(run, InjectKind::Blockage, 12, 18);
    const Sample& clean = run.Before(run.TimeOf(truth.Start));
    const int sector = InSector(clean, 301, 359) + InSector(clean, 0, 39);
    EXPECT_GE(sector, 2);
    const Sample& blocked = run.At(run.TimeOf(truth.Start));
    EXPECT_EQ(InSector(blocked, 300, 359) + InSector(blocked, 0, 39), 0);
    EXPECT_EQ(InSector(blocked, 40, 299), InSector(clean, 40, 299)); // the rest stays
}

TEST(SimInjectEffects, SpoofMakesTheSignalsUniformAndRisingThenWalksAway) {
    for (const ProtocolKind p : kProtocols) {
        SCOPED_TRACE(NameOf(p));
        const InjectRun run = RunInjected(p, "spoof:speed=4@12+10", 25);
        const TruthEvent& truth = CheckTruth(run, InjectKind::Spoof, 12, 22);
        const double start = run.TimeOf(truth.Start), end = run.TimeOf(truth.End);
        const double lag = SkyLag(p);
        const Sample& clean = run.Before(start);
        const auto [low, high] = SnrSpread(clean);
        EXPECT_GE(high - low, 8);
        const auto [spoofLow, spoofHigh] = SnrSpread(run.At(start + lag));
        EXPECT_LE(spoofHigh - spoofLow, 2);
        EXPECT_NEAR(MeanSnr(run.At(start + lag + 6)) - MeanSnr(run.At(start + lag)), 3, 1);
        const auto [afterLow, afterHigh] = SnrSpread(run.At(end + lag));
        EXPECT_GE(afterHigh - afterLow, 8);

        // The position stays for the first five seconds, then walks at 4 m/s, and is back at
        // the end.
        EXPECT_LT(Metres(clean, run.At(start + 4.8)), 5);
        EXPECT_NEAR(Metres(clean, run.At(start + 9)), 16, 4);
        EXPECT_NEAR(Metres(clean, run.Before(end)), 4 * 4.8, 4);
        EXPECT_LT(Metres(clean, run.At(end)), 5);
    }
}

TEST(SimInjectEffects, OverlappingInjectionsAllShowAndAllHaveTheirTruth) {
    const InjectRun run =
        RunInjected(kProtocolBinr2, "jam@10+10,blockage@14+10,jump@16,clock@18", 30);
    ASSERT_EQ(run.Truth.size(), 4u);
    // Steps go out when they happen, lasting effects when they end.
    EXPECT_EQ(run.Truth[0].What.Kind, InjectKind::Jump);
    EXPECT_EQ(run.Truth[1].What.Kind, InjectKind::Clock);
    EXPECT_EQ(run.Truth[2].What.Kind, InjectKind::Jam);
    EXPECT_EQ(run.Truth[3].What.Kind, InjectKind::Blockage);
    CheckTruth(run, InjectKind::Jam, 10, 20);
    CheckTruth(run, InjectKind::Blockage, 14, 24);
    CheckTruth(run, InjectKind::Jump, 16, -1);
    const TruthEvent& clock = CheckTruth(run, InjectKind::Clock, 18, -1);
    // From the clock step on, the receiver's times carry it: two seconds after the jump.
    EXPECT_NEAR(run.TimeOf(clock.Start) - run.TimeOf(run.Truth[0].Start), 2 + 5, 1e-3);

    const Sample& clean = run.Before(run.TimeOf(run.Truth[2].Start));
    const Sample& both = run.At(run.TimeOf(clock.Start) - 5 - 0.6); // 17.4 s: jam and blockage
    EXPECT_EQ(InSector(both, 90, 179), 0);
    EXPECT_GE(DropOf(clean, both).HitShare, 0.6);
    EXPECT_NEAR(Metres(clean, run.Samples.back()), 200, 8);
}

} // namespace
} // namespace veltrano::sim::test
