// Test helper: a satellite of the sky list with its system, number and signal-to-noise ratios.
#pragma once

#include <cstdint>

#include "core/panels/satellite_entry.h"

namespace veltrano::test {

inline SatelliteEntry Sat(uint8_t code, uint8_t number, uint8_t snr1, uint8_t snr2 = 0) {
    SatelliteEntry s;
    s.SystemCode = code;
    s.Number = number;
    s.Snr1 = snr1;
    s.Snr2 = snr2;
    return s;
}

} // namespace veltrano::test
