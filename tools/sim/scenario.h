// Scenario: the deterministic world of the simulated receiver. From a seed it builds a sky of
// GPS, GLONASS, Galileo, BeiDou and SBAS satellites and a point (static, or moving on a circle)
// and produces one epoch after another, moving through the solution states.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "injector.h"
#include "sim_epoch.h"
#include "sim_random.h"

namespace veltrano::sim {

// Bits of the satellite systems a receiver may be told to use.
enum SystemBits : uint8_t {
    kSystemGps = 0x01,
    kSystemGlonass = 0x02,
    kSystemGalileo = 0x04,
    kSystemBeidou = 0x08,
    kSystemSbas = 0x10,
    kSystemAll = 0x1F,
};

class Scenario {
public:
    Scenario(uint64_t seed, bool circle);
    // The first epoch at this UTC time (ms since 1970), in place of the Tuesday morning that
    // --seed picks.
    void StartAt(int64_t utcMs);

    // Computes the next epoch, one solution interval after the last one.
    const SimEpoch& Next();
    const SimEpoch& Last() const { return Epoch; }

    int RateHz() const { return Rate; }
    void SetRateHz(int hz); // clamped to 1..20; takes effect from the next epoch
    int64_t IntervalMs() const { return 1000 / Rate; }

    uint8_t Systems() const { return SystemMask; }
    void SetSystems(uint8_t mask) { SystemMask = mask & kSystemAll; }
    int ElevationMask() const { return MaskDegrees; }
    void SetElevationMask(int degrees);
    // Differential sources the receiver may use; without any the solution stays plain 3D,
    // without RTK it goes no further than 3D diff.
    void SetDifferential(bool enabled, bool rtk) {
        DiffEnabled = enabled;
        RtkEnabled = rtk;
    }
    // A restart loses the fix for a while (cold longer than warm), then starts over at 3D.
    void Restart(bool cold);
    // The point the solutions scatter around: degrees, degrees, metres.
    std::array<double, 3> BasePosition() const { return {BaseLat, BaseLon, BaseHeight}; }
    // The disturbances put into each epoch on purpose (--inject).
    Injector& Injections() { return Effects; }

private:
    struct Orbit {
        GnssSystem System;
        uint8_t Number;
        double PeakElevation; // degrees
        double Phase;         // rad
        double Rate;          // rad/s of the elevation cycle
        double Azimuth0;      // degrees
        double AzimuthRate;   // degrees/s
        double SnrOffset;     // dB-Hz
        double L2Loss;        // dB-Hz below L1; negative: no second band
    };

    void BuildSky();
    void AddOrbits(GnssSystem system, int count, int firstNumber, int lastNumber);
    void UpdateTime(int64_t elapsedMs);
    FixState StateAt(int64_t elapsedMs) const;
    void UpdateSatellites(double t, int64_t second);
    void UpdateSolution(double t, double dt, FixState previous);

    SimRandom Random;
    uint64_t Seed;
    bool Circle;
    std::vector<Orbit> Orbits;
    SimEpoch Epoch;
    Injector Effects;

    int Rate = 5;
    int64_t RateOriginMs = 0;    // elapsed time when the rate last changed
    int64_t RateOriginIndex = 0; // epoch index when the rate last changed
    uint8_t SystemMask = kSystemAll;
    int MaskDegrees = 5;
    bool DiffEnabled = true;
    bool RtkEnabled = true;
    int64_t CycleOriginMs = 0; // start of the solution-state cycle
    int64_t NoFixUntilMs = 0;  // a restart's time without a fix

    int64_t StartTimeOfWeekMs = 0;
    int32_t StartWeek = 0;
    double BaseLat = 0, BaseLon = 0, BaseHeight = 0; // degrees, degrees, m
    double ErrNorth = 0, ErrEast = 0, ErrUp = 0;     // m, correlated position error
    double Sigma = 0;                                // m, horizontal error scale in force
    double LastLat = 0, LastLon = 0, LastHeight = 0; // last valid solution
    int64_t LastSecond = -1;
};

} // namespace veltrano::sim
