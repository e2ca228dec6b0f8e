// ReferencePoint: the centre of the scatter plot, kept in the settings file between runs.
#pragma once

namespace veltrano {

struct ReferencePoint {
    double RefLatitude = 0;  // rad, north positive
    double RefLongitude = 0; // rad, east positive
    double RefHeight = 0;    // m

    bool operator==(const ReferencePoint&) const = default;
};

} // namespace veltrano
