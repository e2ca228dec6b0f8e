// One satellite of the sky list: its system, number, signal levels and use in the solution.
#pragma once

#include <cstdint>

namespace veltrano {

// System codes of the satellite lists (also used by the used-satellites list).
constexpr uint8_t kSystemNone = 0;
constexpr uint8_t kSystemGps = 1;
constexpr uint8_t kSystemGlonass = 2;
constexpr uint8_t kSystemSbas = 4;
constexpr uint8_t kSystemGalileo = 8;
constexpr uint8_t kSystemBeidou = 9;
constexpr uint8_t kSystemQ = 16; // the receiver's own group, numbered above GLONASS in GPGSV

struct SatelliteEntry {
    uint8_t SystemCode = kSystemNone;
    uint8_t Number = 0;
    uint8_t Snr1 = 0;      // dB-Hz, first band, 0 if none
    uint8_t Snr2 = 0;      // dB-Hz, second band, 0 if none
    uint8_t UsedState = 0; // 0 not used, 1 used, 2 used and marked
    int32_t Elevation = 0; // degrees above the horizon
    int32_t Azimuth = 0;   // degrees clockwise from north
};

} // namespace veltrano
