// SolutionRecord: one solution the statistic took in, with what export and report show of it,
// read from the protocol's stores at the moment it was accepted.
#pragma once

#include <cmath>
#include <limits>
#include <string_view>

#include "core/app/protocol_kind.h"
#include "core/panels/solution_statistic.h"
#include "core/review/utc_time.h"

namespace veltrano {

class Pipeline;
class SatelliteList;

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

struct SolutionRecord {
    SolutionTime Time;
    double Latitude = 0;     // rad, as the statistic took it
    double Longitude = 0;    // rad
    double Height = 0;       // m; 0 when HasHeight is false
    bool HasHeight = true;   // an RMC position carries none
    int Type = 0;            // SolutionType; the binary protocols' status bits map onto it
    bool TwoD = false;       // a 2D (or 1D) fix
    int SatellitesUsed = -1; // -1: the protocol did not say
    double Hdop = kNoValue;
    double Vdop = kNoValue;
    double Speed = kNoValue;   // m/s, horizontal
    float VertSpeed = 0;       // m/s
    double Course = kNoValue;  // degrees clockwise from north
    double Rms2D = kNoValue;   // m, the receiver's own estimate
    double RmsLat = kNoValue;  // m
    double RmsLon = kNoValue;  // m
    double MeanSnr = kNoValue; // dB-Hz, mean of the satellites in view with a signal
};

// The mean S/N of the satellites in view with a signal, dB-Hz; none without any.
double MeanSnrOf(const SatelliteList& sky);

// The solution type of a BINR or BINR2 status word (3D, 3Ddiff, Float or Fix), as the position
// panel names them.
int BinrSolutionType(uint32_t status);
int Binr2SolutionType(uint32_t status);

// The time of the solution the last step completed: `message` is the step's decoder result
// (for NMEA the sentence that completed the solution, dated by the last RMC so far: the
// collector dates an epoch by its own RMC or ZDA, which may follow).
SolutionTime SolutionTimeOf(const Pipeline& pipe, ProtocolKind protocol, int message);

// The record of an accepted solution, from the stores as they are now.
SolutionRecord RecordOf(const Pipeline& pipe, const AcceptedSolution& accepted, int message);

// The lower-case names --types takes ("3d", "diff", "float", "fixed", "estimated") and the
// labels of the tables and files ("3D", "3Ddiff", "Float", "Fix", "Estimated"). An RMC without
// a mode letter gives type 0: "unknown" and "Unknown".
std::string_view SolutionTypeOption(int type);
std::string_view SolutionTypeLabel(int type);
// The types in the order the tables list them.
inline constexpr int kReportedTypes[] = {1, 2, 5, 4, 6, 0};

} // namespace veltrano
