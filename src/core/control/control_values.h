// ControlValues: what the control panel's boxes, up-downs, edits and lists hold when a button
// is pressed (the panel keeps no settings of its own).
#pragma once

#include <array>
#include <string>

namespace veltrano {

// The solution rates the rate list offers (Hz), in list order.
inline constexpr std::array<int, 8> kPvtRates = {1, 2, 5, 10, 20, 25, 50, 100};

struct ControlValues {
    bool Cold = true; // restart kind: cold, else warm
    bool Gps = true;
    bool Gln = true;
    bool Sbas = true;
    bool Gll = false;
    bool Bds = false;
    int Elevation = 5;              // elevation mask, degrees (0..90)
    int MaxRms = 200;               // maximum RMS, metres (0..1000)
    std::string FilterText = "1.0"; // dynamic filter as typed, one decimal
    int RateIndex = 0;              // index in kPvtRates
    bool TwoD = true;
    bool Raim = true;
    bool DiffRtcm2 = true; // "RTCM2/Assisted"
    bool DiffSbas = true;
    bool DiffRtcm3 = false;
    bool Rtk = false;
};

} // namespace veltrano
