// Wedges over the plot: the course, heading and IMU yaw arrows between the middle and the outer
// circle, and the speed dial between the inner and the middle circle. The outline is an arc in
// 1-degree steps closed by the tip; the inside is flood-filled from a seed on the centre line.
#pragma once

#include <vector>

#include "core/plot/plot_geometry.h"

namespace veltrano {

struct WedgeShape {
    int R1 = 0;       // arc radius, pixels
    int R2 = 0;       // tip radius, pixels
    double Angle = 0; // degrees; P(r, t) puts 0 down and 180 up, so 180 - bearing
    double Width = 0; // degrees across the arc
    Rgb Pen;          // outline, also the fill's border colour
    Rgb Brush;        // fill
};

// Bearings in degrees clockwise from north; a speed dial points west at 0, north at 90 and east
// at 180 and beyond.
WedgeShape CourseWedge(float course);
WedgeShape HeadingWedge(float heading);
WedgeShape ImuYawWedge(float yaw);
WedgeShape SpeedWedge(float speed);

// (153 + r sin t, 153 + r cos t), t in degrees, each coordinate truncated toward zero.
PlotPixel WedgePoint(double r, double tDeg);

struct WedgeOutline {
    std::vector<PlotPixel> Arc; // from angle - width/2 in 1-degree steps; Arc.front() starts
    PlotPixel Tip;              // the outline ends with a line to Tip and one back to the start
    PlotPixel Seed;             // where the fill starts, halfway between arc and tip
};

WedgeOutline OutlineOf(const WedgeShape& wedge);

} // namespace veltrano
