// WatchSettings: the thresholds of the interference and integrity watch, with their defaults.
#pragma once

#include <functional>
#include <optional>

namespace veltrano {

// A site's usual S/N (dB-Hz) for a system (StationSystem number), band (1 or 2) and a place
// in the sky (degrees); none where the site profile has no figure.
using WatchBaseline =
    std::function<std::optional<double>(int system, int band, double azDeg, double elDeg)>;

struct WatchSettings {
    // Satellites below this elevation (degrees) are left out of every S/N figure.
    double MaskDeg = 10;

    // S/N drop: at least DropShare of the tracked satellites, and at least DropMinSatellites,
    // DropDb or more below their baseline, their falls gathered within DropWindowS.
    double DropShare = 0.6;
    int DropMinSatellites = 4;
    double DropDb = 8;
    double DropWindowS = 3;
    // The baseline by elevation needs this many samples in a 5-degree bin before it counts, and
    // the S/N detectors judge only once the sky has been watched for WarmUpS (a baseline
    // learnt from a few seconds is no baseline); with a site profile the drop is judged at once.
    int BaselineMinSamples = 10;
    double WarmUpS = 30;
    // From a site profile: asked where the run has learnt nothing yet.
    WatchBaseline Baseline;
    // The count of satellites with S/N above the mask falling by this many (and this share of
    // the count before) within DropWindowS.
    int CountDropMin = 4;
    double CountDropShare = 0.15;

    // Spoofing: S/N spread (standard deviation, dB-Hz) below this over at least
    // UniformMinSatellites spanning UniformElevationSpanDeg of elevation.
    double UniformSpreadDb = 1.0;
    int UniformMinSatellites = 6;
    double UniformElevationSpanDeg = 30;
    // S/N rising by RiseDb or more within RiseWindowS on RiseShare of at least
    // RiseMinSatellites, above their baseline.
    double RiseDb = 4;
    double RiseWindowS = 10;
    double RiseShare = 0.9;
    int RiseMinSatellites = 4;
    // A position further than speed x interval plus this (m) from the last one; or, for a
    // differential or RTK solution, a walk away from the one JumpSpanS ago by more than the
    // speeds allow plus twice this (an autonomous solution wanders a hundred metres on its own).
    double JumpMarginM = 50;
    double JumpSpanS = 30;
    // A solution from fewer satellites has no redundancy to judge it by: it may jump.
    int JumpMinSatellites = 5;
    // A jump of the position or of the clock that does not come back within this (s) was a
    // step: its event ends where it began.
    double JumpReturnS = 60;
    // After the fix comes back or the solution type changes, the receiver's position settles
    // for this long (s): only a step from one solution to the next is judged then, no drift.
    double JumpSettleS = 10;
    // Without a reported speed (NMEA without RMC), the speed allowed (m/s).
    double UnknownSpeedMs = 70;
    // The receiver's time stepping by more than this (s) beyond its interval.
    double TimeJumpS = 1.5;
    // The input is live: the computer's clock runs with the receiver's, so a forward step of
    // the receiver's time with data flowing is a clock jump, not a gap in a recording.
    bool LiveClock = false;
    // All satellites (SkyJumpShare of at least 4 seen in both sets) moving by more than this
    // (degrees) from one sky set to the next.
    double SkyJumpDeg = 3;
    double SkyJumpShare = 0.8;

    // The detectors judge at most this often (s of receiver time): a 20 Hz stream is judged
    // twice a second, which its windows of seconds do not notice. A loss of fix, a change of
    // solution type and the receiver's clock are still followed at every solution.
    double JudgeIntervalS = 0.5;

    // Integrity limits.
    double MaxHdop = 5;
    double MaxVdop = 8;
    double MaxDiffAgeS = 30;
};

} // namespace veltrano
