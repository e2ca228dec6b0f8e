// The inertial and heading displays of the attitude window.
#include "core/attitude/attitude_display.h"

#include "core/panels/panel_text.h"

namespace veltrano {

namespace {

constexpr const char* kNone = "N/A";

std::string Angle(float degrees) {
    // The format keeps two decimals, which already exceed the width of 3, so 5.5 reads "5.50" and
    // -5.5 reads "-5.50", with no leading zeros.
    return FormatText("%03.2f", static_cast<double>(degrees));
}

std::string Acceleration(float value) {
    return FormatText("%01.3f", static_cast<double>(value));
}

// Sends zeros through the setters rather than writing the fields, so the level model gets the same
// mapping as reported angles: roll 0 and pitch 0 both come out as 0.
void LevelModel(AttitudeModel& model) {
    model.SetModelRoll(0);
    model.SetModelPitch(0);
    model.SetModelYaw(0);
}

Rgb StateColour(int16_t state) {
    // Fixed is green, float is orange and autonomous is red; kHeadingNone and any unknown state
    // are black.
    switch (state) {
    case kHeadingFixed:
        return kAttitudeGreen;
    case kHeadingFloat:
        return kAttitudeOrange;
    case kHeadingAutonomous:
        return kAttitudeRed;
    default:
        return kAttitudeBlack;
    }
}

AttitudeDisplay ShowInertial(AttitudeData& data, AttitudeModel& model) {
    AttitudeDisplay d;
    // ImuFresh is set by the input side for each IMU sentence. A call without a new input levels
    // the model, centres the bubble and shows N/A.
    if (data.ImuFresh) {
        model.SetModelRoll(data.ImuRoll);
        model.SetModelPitch(data.ImuPitch);
        model.SetModelYaw(data.ImuYaw);
        d.Roll = Angle(data.ImuRoll);
        d.Pitch = Angle(data.ImuPitch);
        d.Yaw = Angle(data.ImuYaw);
        d.AccelX = Acceleration(data.AccelX);
        d.AccelY = Acceleration(data.AccelY);
        d.AccelZ = Acceleration(data.AccelZ);
        model.BubbleX = data.AccelX;
        model.BubbleY = data.AccelY;
        // Clearing the flag consumes the input, so each IMU sentence is drawn once.
        data.ImuFresh = 0;
    } else {
        LevelModel(model);
        model.BubbleX = 0;
        model.BubbleY = 0;
        d.Roll = d.Pitch = d.Yaw = kNone;
        d.AccelX = d.AccelY = d.AccelZ = kNone;
    }
    d.Caption = "IMU data";
    d.YawCaption = "yaw:";
    d.ValueColour = kAttitudeBlack;
    d.Inertial = true;
    d.InertialLabelsEnabled = true;
    return d;
}

AttitudeDisplay ShowHeading(int mode, AttitudeData& data, AttitudeModel& model, Rgb pitchColour) {
    AttitudeDisplay d;
    d.ValueColour = kAttitudeBlack;
    if (data.HeadingState != kHeadingNone) {
        model.SetModelRoll(data.HeadingRoll);
        model.SetModelPitch(data.HeadingPitch);
        model.SetModelYaw(data.HeadingAngle);
        d.Yaw = Angle(data.HeadingAngle);
        // Mode 2 is an HDT, which carries no pitch, so N/A is shown even though HeadingPitch holds
        // 0.
        d.Pitch = mode == 2 ? kNone : Angle(data.HeadingPitch);
        d.ValueColour = StateColour(data.HeadingState);
        data.HeadingState = kHeadingNone;
    } else {
        LevelModel(model);
        d.Yaw = d.Pitch = kNone;
        if (pitchColour == kAttitudeBlack) d.ValueColour = kAttitudeGrey;
    }
    d.Caption = "Heading data";
    d.YawCaption = "heading:";
    d.Roll = d.AccelX = d.AccelY = d.AccelZ = kNone;
    d.Inertial = false;
    d.InertialLabelsEnabled = false;
    return d;
}

} // namespace

AttitudeDisplay ShowAttitude(int mode, AttitudeData& data, AttitudeModel& model, Rgb pitchColour) {
    return mode == 0 ? ShowInertial(data, model) : ShowHeading(mode, data, model, pitchColour);
}

} // namespace veltrano
