// The GGA sentence an NTRIP client sends to a caster that asks for the client's position
// (networks pick or compute a station near it).
#pragma once

#include <string>

namespace veltrano {

// A GPS fix at the position, stamped with UTC seconds of the day (wrapped into one day).
std::string NtripGgaUpload(double latDeg, double lonDeg, double altitudeM, double utcSecondsOfDay);

} // namespace veltrano
