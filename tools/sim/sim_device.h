// The simulated receiver's name and firmware version, the same in every protocol.
#pragma once

namespace veltrano::sim {

inline constexpr const char* kDeviceName = "SIMRX"; // five characters: the version sentence
                                                    // of the NMEA file takes bytes 1-5
inline constexpr const char* kVersionMajor = "03";
inline constexpr const char* kVersionMinor = "05";
inline constexpr const char* kBuildText = "sim-2405";
inline constexpr const char* kBootName = "BOOT";
inline constexpr const char* kBootVersion = "0102";

} // namespace veltrano::sim
