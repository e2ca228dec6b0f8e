// Solution types and shared NMEA field reads.
#include "core/panels/nmea_solution.h"

#include "core/panels/nmea_integer.h"
#include "core/protocols/nmea_reader.h"

namespace veltrano {

namespace {

constexpr int kGsaWithSystemId = 19; // fields of an NMEA 4.1 GSA, address included

// Index one past the VDOP field of the stored GSA.
int GsaDopEnd(const NmeaReader& r) {
    const int count = r.FieldCount(kSentenceGsa);
    return count == kGsaWithSystemId ? count - 1 : count;
}

} // namespace

int SolutionTypeOfMode(char mode) {
    switch (mode) {
    case 'A':
        return kSolution3D;
    case 'D':
        return kSolution3DDiff;
    case 'E':
        return kSolutionEstimated;
    case 'F':
        return kSolutionFloat;
    case 'R':
        return kSolutionFix;
    default:
        return kSolutionNone;
    }
}

int GnsSolutionType(std::string_view modeField) {
    const int first = modeField.empty() ? kSolutionNone : SolutionTypeOfMode(modeField[0]);
    if (first != kSolutionNone || modeField.size() < 2) return first;
    return SolutionTypeOfMode(modeField[1]);
}

std::string_view GsaHdopField(const NmeaReader& r) {
    return r.Field(kSentenceGsa, GsaDopEnd(r) - 2);
}

std::string_view GsaVdopField(const NmeaReader& r) {
    return r.Field(kSentenceGsa, GsaDopEnd(r) - 1);
}

int GgaFixQuality(const NmeaReader& r) {
    return NmeaFieldInteger(r.Field(kSentenceGga, 6));
}

} // namespace veltrano
