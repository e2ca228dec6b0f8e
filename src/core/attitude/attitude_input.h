// Taking the attitude inputs: the inertial and heading sentences of the NMEA reader and the
// BINR heading record, into AttitudeData and the scatter plot's values.
#pragma once

#include <string>
#include <vector>

#include "core/attitude/attitude_data.h"

namespace veltrano {

class NmeaReader;
struct BinrHeading;

// Sources of TakeAttitudeSentence.
inline constexpr int kAttitudeImu = 0;
inline constexpr int kAttitudeBls = 1;
inline constexpr int kAttitudeHdt = 2;
inline constexpr int kAttitudeHeadinga = 3;

struct AttitudeTake {
    // False when the input was skipped (an HDT right after a BLS or BINR heading): nothing is
    // to be shown.
    bool Show = true;
    // The display mode to show with when the matching radio button (inertial for the inertial
    // source, heading for the others) is checked: 0 inertial, 2 an HDT (no pitch), else 1 or 3.
    int Mode = 0;
    // An inertial input with a complete IMD companion sentence refills the hidden memo.
    bool MemoFilled = false;
    std::vector<std::string> MemoLines;
};

// Takes the reader's slot of `source` (kAttitude*); an unknown source changes nothing and
// shows nothing.
AttitudeTake TakeAttitudeSentence(const NmeaReader& reader, int source, AttitudeData& data,
                                  AttitudePlotValues& plot);

// Takes a BINR heading record (angles in radians); always shown in heading mode 1.
AttitudeTake TakeBinrHeading(const BinrHeading& heading, AttitudeData& data,
                             AttitudePlotValues& plot);

} // namespace veltrano
