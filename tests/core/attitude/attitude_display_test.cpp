// The attitude window's two modes: texts, colours, enabled labels and the model angles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/attitude/attitude_display.h"

namespace veltrano {
namespace {

// Mode 0 is the inertial mode; default data carries no fresh IMU values, so every text is N/A and
// the model is reset to level.
TEST(AttitudeDisplayTest, InertialModeWithoutDataIsLevelAndNotAvailable) {
    AttitudeData data;
    // Every field starts nonzero so the checks below prove ShowAttitude writes each one back to 0.
    AttitudeModel model{12, 34, 56, 1, 2};
    // The last argument is the colour previously shown; grey goes in, yet the inertial mode
    // answers black.
    const AttitudeDisplay d = ShowAttitude(0, data, model, kAttitudeGrey);
    for (const std::string* text : {&d.Yaw, &d.Pitch, &d.Roll, &d.AccelX, &d.AccelY, &d.AccelZ})
        EXPECT_EQ(*text, "N/A");
    EXPECT_EQ(model.ModelRoll, 0);
    EXPECT_EQ(model.ModelPitch, 0);
    EXPECT_EQ(model.ModelYaw, 0);
    EXPECT_EQ(model.BubbleX, 0);
    EXPECT_EQ(model.BubbleY, 0);
    EXPECT_EQ(d.Caption, "IMU data");
    EXPECT_EQ(d.YawCaption, "yaw:");
    EXPECT_TRUE(d.InertialLabelsEnabled);
    EXPECT_TRUE(d.Inertial);
    EXPECT_EQ(d.ValueColour, kAttitudeBlack);
}

// Mode 1 is the heading mode: only yaw and pitch come from the heading, the inertial labels are
// disabled, and the bubble is left as it was.
TEST(AttitudeDisplayTest, HeadingModeDisablesInertialLabelsAndKeepsTheBubble) {
    AttitudeData data;
    data.HeadingState = kHeadingFixed;
    data.HeadingAngle = 7.9f;
    data.HeadingPitch = 1.25f;
    AttitudeModel model;
    model.BubbleX = 1;
    model.BubbleY = -2;
    const AttitudeDisplay d = ShowAttitude(1, data, model, kAttitudeBlack);
    EXPECT_EQ(d.Caption, "Heading data");
    EXPECT_EQ(d.YawCaption, "heading:");
    EXPECT_FALSE(d.InertialLabelsEnabled);
    EXPECT_FALSE(d.Inertial);
    EXPECT_EQ(d.Yaw, "7.90");
    EXPECT_EQ(d.Pitch, "1.25");
    for (const std::string* text : {&d.Roll, &d.AccelX, &d.AccelY, &d.AccelZ})
        EXPECT_EQ(*text, "N/A");
    EXPECT_FLOAT_EQ(model.ModelYaw, 7.9f);
    // The model pitch is the reported pitch negated and brought into 0..360, here 360 - 1.25 =
    // 358.75.
    EXPECT_FLOAT_EQ(model.ModelPitch, 360 - 1.25f);
    EXPECT_EQ(model.BubbleX, 1);
    EXPECT_EQ(model.BubbleY, -2);
}

// With no heading data the value colour is derived from the previous one: black turns to grey and
// anything else, green or grey here, turns to black.
TEST(AttitudeDisplayTest, HeadingUpdatesWithoutDataAlternateGreyAndBlack) {
    AttitudeData data;
    AttitudeModel model;
    Rgb pitch = kAttitudeGreen; // the last heading was shown in its state colour
    const Rgb expected[] = {kAttitudeBlack, kAttitudeGrey, kAttitudeBlack, kAttitudeGrey};
    for (const Rgb& colour : expected) {
        const AttitudeDisplay d = ShowAttitude(1, data, model, pitch);
        EXPECT_EQ(d.ValueColour, colour);
        EXPECT_EQ(d.Pitch, "N/A");
        // Feeding each result back as the next call's previous colour is what makes the values
        // alternate.
        pitch = d.ValueColour;
    }
}

// One row: the reported IMU angles and the model angles expected from them.
struct ModelCase {
    const char* Legend;
    float Roll;
    float Pitch;
    float Yaw;
    float ModelRoll;
    float ModelPitch;
    float ModelYaw;
};

TEST(AttitudeDisplayTest, ReportedAnglesTurnIntoModelAngles) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ModelCase cases[] = {
        {"level", 0, 0, 0, 0, 0, 0},
        {"roll right turns the horizon left", 30, 0, 0, 30, 0, 0},
        {"roll left", -30, 0, 0, 330, 0, 0},
        {"roll beyond 180 is held", 200, 0, 0, 180, 0, 0},
        {"pitch up lowers the horizon", 0, 10, 0, 0, 350, 0},
        {"pitch down", 0, -10, 0, 0, 10, 0},
        {"pitch beyond 90 is held", 0, 100, 0, 0, 270, 0},
        {"pitch below -90 is held", 0, -100, 0, 0, 90, 0},
        {"negative yaw draws as 0", 0, 0, -5, 0, 0, 0},
        {"yaw 360 kept", 0, 0, 360, 0, 0, 360},
        {"yaw above 360 draws as 0", 0, 0, 361, 0, 0, 0},
        {"not a number draws as 0", nan, nan, nan, 0, 0, 0},
    };
    for (const ModelCase& c : cases) {
        AttitudeData data;
        // Without this fresh flag the inertial mode ignores the angles and draws level, as the
        // first test shows.
        data.ImuFresh = 1;
        data.ImuRoll = c.Roll;
        data.ImuPitch = c.Pitch;
        data.ImuYaw = c.Yaw;
        AttitudeModel model;
        ShowAttitude(0, data, model, kAttitudeBlack);
        EXPECT_FLOAT_EQ(model.ModelRoll, c.ModelRoll) << c.Legend;
        EXPECT_FLOAT_EQ(model.ModelPitch, c.ModelPitch) << c.Legend;
        EXPECT_FLOAT_EQ(model.ModelYaw, c.ModelYaw) << c.Legend;
    }
}

// The texts show the raw value with two decimals even where the model uses the held or zeroed
// angle.
TEST(AttitudeDisplayTest, LabelsShowTheReportedValueNotTheHeldOne) {
    AttitudeData data;
    data.ImuFresh = 1;
    data.ImuPitch = 100;
    data.ImuYaw = -5;
    AttitudeModel model;
    const AttitudeDisplay d = ShowAttitude(0, data, model, kAttitudeBlack);
    EXPECT_EQ(d.Pitch, "100.00");
    EXPECT_EQ(d.Yaw, "-5.00");
    EXPECT_FLOAT_EQ(model.ModelPitch, 270);
    EXPECT_FLOAT_EQ(model.ModelYaw, 0);
}

} // namespace
} // namespace veltrano
