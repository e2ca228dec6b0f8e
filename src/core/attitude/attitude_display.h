// ShowAttitude: what the attitude window shows in its inertial or heading mode, and the model
// angles its 3-D view renders.
#pragma once

#include <string>

#include "core/attitude/attitude_data.h"
#include "core/attitude/attitude_model.h"
#include "core/common/rgb.h"

namespace veltrano {

inline constexpr Rgb kAttitudeBlack{0, 0, 0};
inline constexpr Rgb kAttitudeGreen{0, 128, 0};
inline constexpr Rgb kAttitudeOrange{255, 127, 0};
inline constexpr Rgb kAttitudeRed{255, 0, 0};
inline constexpr Rgb kAttitudeGrey{128, 128, 128};

struct AttitudeDisplay {
    std::string Caption;    // window caption
    std::string YawCaption; // caption of the label before the yaw value
    std::string Yaw;
    std::string Pitch;
    std::string Roll;
    std::string AccelX;
    std::string AccelY;
    std::string AccelZ;
    Rgb ValueColour; // of the yaw and pitch values, in inertial mode of roll too
    bool Inertial = true;
    // Roll and the accelerations (captions and values) take part only in inertial mode.
    bool InertialLabelsEnabled = true;
};

// Mode 0 shows the inertial data, any other the heading (2: an HDT, which has no pitch).
// Consumes the input: ImuFresh and HeadingState go back to 0. `pitchColour` is the pitch
// value's colour now: heading updates without data alternate grey and black, so that each one
// can be seen.
AttitudeDisplay ShowAttitude(int mode, AttitudeData& data, AttitudeModel& model, Rgb pitchColour);

} // namespace veltrano
