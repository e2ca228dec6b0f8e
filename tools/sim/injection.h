// Injection: one disturbance the simulator puts into its own world on purpose (jamming,
// spoofing, a position or clock step, a blocked sector), as --inject names it, so that the
// program's watch can be tried against events whose times are known exactly.
#pragma once

#include <string>
#include <vector>

namespace veltrano::sim {

enum class InjectKind : unsigned char { Jam, Spoof, Jump, Clock, Blockage };

struct Injection {
    InjectKind Kind = InjectKind::Jam;
    double StartS = 0;     // seconds after the first epoch
    double DurationS = -1; // seconds; negative: to the end of the run (jump and clock: always)

    // jam: the share of tracked satellites hit and by how much their S/N falls.
    double Share = 0.7;
    double DropDb = 15;
    // spoof: S/N rise per second, the delay before the position walks off, its speed and
    // direction. jump: the distance and direction of the step.
    double RiseDbPerS = 0.5;
    double WalkAfterS = 5;
    double SpeedMs = 5;
    double BearingDeg = 45; // jump: 90 unless given
    double DistanceM = 200;
    // clock: the step of the receiver's time, seconds (forward when positive).
    double StepS = 5;
    // blockage: the azimuth sector, degrees clockwise from the first to the second edge.
    double FromDeg = 90;
    double ToDeg = 180;

    bool HasDuration() const { return DurationS >= 0; }
};

// The kind's name as --inject and the truth file write it.
const char* InjectKindName(InjectKind kind);

// Parses the --inject list "KIND[:NAME=VALUE...]@START[+DURATION][,...]" and appends to `out`;
// on failure returns a message that says which item is wrong and what is expected.
std::string ParseInjections(const std::string& text, std::vector<Injection>& out);

// The --inject part of the help: kinds, parameters and defaults.
extern const char* const kInjectHelp;

} // namespace veltrano::sim
