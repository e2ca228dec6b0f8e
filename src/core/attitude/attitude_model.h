// AttitudeModel: the angles and the acceleration point that the 3-D attitude view renders.
#pragma once

namespace veltrano {

struct AttitudeModel {
    float ModelRoll = 0;  // degrees about the view axis, 0 ... 360
    float ModelPitch = 0; // degrees about the horizontal axis, 0 ... 90 and 270 ... 360
    float ModelYaw = 0;   // degrees, 0 ... 360
    float BubbleX = 0;    // acceleration, one unit per ring
    float BubbleY = 0;

    // Reported angles (degrees) to the renderer's rotations. A roll of 30 turns the horizon
    // counter-clockwise by 30 (330 for -30); a pitch beyond ±90 is held at ±90 and a pitch up
    // lowers the horizon (10 gives 350); a yaw outside 0 ... 360 draws as 0. A value that is
    // not a number draws as 0.
    void SetModelRoll(float roll);
    void SetModelPitch(float pitch);
    void SetModelYaw(float yaw);
};

} // namespace veltrano
