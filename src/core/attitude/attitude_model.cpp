// Reported angles to the rotations of the attitude view.
#include "core/attitude/attitude_model.h"

#include <algorithm>
#include <cmath>

namespace veltrano {

namespace {

// The negated angle held in ±limit; a NaN (a field reading "nan") counts as 0 so that no
// rotation or heading text is made from it.
float NegatedWithin(float x, float limit) {
    if (std::isnan(x)) return 0;
    return std::clamp(-x, -limit, limit);
}

} // namespace

void AttitudeModel::SetModelRoll(float roll) {
    const float a = NegatedWithin(roll, 180);
    ModelRoll = a <= 0 ? -a : 360 - a;
}

void AttitudeModel::SetModelPitch(float pitch) {
    const float a = NegatedWithin(pitch, 90);
    ModelPitch = a < 0 ? a + 360 : a;
}

void AttitudeModel::SetModelYaw(float yaw) {
    ModelYaw = (yaw >= 0 && yaw <= 360) ? yaw : 0;
}

} // namespace veltrano
