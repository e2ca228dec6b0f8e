// Latitude and longitude texts of the panels (UTF-8, with the degree sign).
#pragma once

#include <string>

namespace veltrano {

std::string FormatLatitude(double latitudeRad);   // "%02d°%09.6lf%c", N or S
std::string FormatLongitude(double longitudeRad); // "%03d°%09.6lf%c", E or W

} // namespace veltrano
