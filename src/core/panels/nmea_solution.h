// Solution types and the NMEA field reads of the statistic panel: mode letters, the DOP fields
// of GSA and the GGA fix quality.
#pragma once

#include <string_view>

namespace veltrano {

class NmeaReader;

// NMEA solution types; the GGA fix quality uses the same codes.
enum SolutionType : int {
    kSolutionNone = 0,
    kSolution3D = 1,     // autonomous
    kSolution3DDiff = 2, // differential
    kSolutionFix = 4,    // RTK fixed
    kSolutionFloat = 5,  // RTK float
    kSolutionEstimated = 6,
};

// Solution type of a mode-indicator letter (A, D, E, F, R); 0 for every other character.
int SolutionTypeOfMode(char mode);

// Solution type of a GNS mode field: its first letter, or its second when the first gives 0
// (the first letter is GPS, which may have no fix while the second system has one).
int GnsSolutionType(std::string_view modeField);

// HDOP and VDOP fields of the last GSA sentence. GSA ends with PDOP, HDOP, VDOP; from NMEA 4.1
// a system identifier follows them (19 fields), and then the DOPs sit before it. Any other
// length is read from its end, so that receivers with short satellite lists keep working.
// Empty when no GSA came.
std::string_view GsaHdopField(const NmeaReader& r);
std::string_view GsaVdopField(const NmeaReader& r);

// Fix quality of the last GGA sentence (field 6).
int GgaFixQuality(const NmeaReader& r);

} // namespace veltrano
