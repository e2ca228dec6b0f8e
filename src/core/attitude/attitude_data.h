// AttitudeData: the last attitude inputs (inertial unit and heading receiver) and the values
// the scatter plot takes from them for its arrows.
#pragma once

#include <cstdint>

namespace veltrano {

// Bits of AttitudeData::AttitudeSeen.
inline constexpr int32_t kAttitudeSeenImu = 1;
inline constexpr int32_t kAttitudeSeenBls = 2; // also a BINR heading; the next HDT is skipped
inline constexpr int32_t kAttitudeSeenHdt = 4;
inline constexpr int32_t kAttitudeSeenHeadinga = 8;

// Heading solution states (AttitudeData::HeadingState, AttitudePlotValues::PlotHeadingState).
inline constexpr int16_t kHeadingNone = 0;
inline constexpr int16_t kHeadingAutonomous = 1;
inline constexpr int16_t kHeadingFixed = 4; // integer ambiguity resolved
inline constexpr int16_t kHeadingFloat = 5;

struct AttitudeData {
    int32_t AttitudeSeen = 0; // kAttitudeSeen* bits
    int16_t ImuFresh = 0;     // 1 while an inertial input waits to be shown
    int16_t HeadingState = 0; // kHeading*; consumed by the heading display
    float ImuRoll = 0;        // degrees
    float ImuPitch = 0;       // degrees
    float ImuYaw = 0;         // degrees
    float AccelX = 0;         // in the sentence's units
    float AccelY = 0;
    float AccelZ = 0;
    float HeadingAngle = 0; // degrees
    float HeadingPitch = 0; // degrees
    float HeadingRoll = 0;  // degrees, always 0: a two-antenna baseline has no roll
};

// What the scatter plot draws as heading and yaw arrows.
struct AttitudePlotValues {
    float PlotHeading = 0; // degrees
    int32_t PlotHeadingState = 0;
    float PlotImuYaw = 0; // degrees
    bool PlotImuYawValid = false;
};

} // namespace veltrano
