// Wedge shapes and outlines of the plot's course, heading, yaw and speed arrows.
#include "core/plot/plot_wedge.h"
#include "core/geo/units.h"

#include <algorithm>
#include <cmath>

namespace veltrano {

namespace {

constexpr Rgb kSilver{192, 192, 192};
constexpr int kInner = kPlotSize / 6;  // 51
constexpr int kMiddle = kPlotSize / 3; // 102
constexpr int kOuter = kPlotSize / 2;  // 153
constexpr double kArrowWidth = 8;
constexpr double kDialWidth = 16;
constexpr float kDialLimit = 180;

WedgeShape Arrow(float bearing, Rgb brush) {
    return {kMiddle, kOuter, 180.0 - bearing, kArrowWidth, kSilver, brush};
}

} // namespace

WedgeShape CourseWedge(float course) {
    return Arrow(course, {255, 0, 0});
}

WedgeShape HeadingWedge(float heading) {
    return Arrow(heading, {0, 0, 255});
}

WedgeShape ImuYawWedge(float yaw) {
    return Arrow(yaw, {255, 127, 0});
}

WedgeShape SpeedWedge(float speed) {
    const float s = std::min(speed, kDialLimit);
    return {kInner, kMiddle, 180.0 - (s + 270.0), kDialWidth, kSilver, {0, 128, 0}};
}

PlotPixel WedgePoint(double r, double tDeg) {
    const double t = tDeg * kPi / 180.0;
    return {TruncatePixel(kPlotHalf + r * std::sin(t)), TruncatePixel(kPlotHalf + r * std::cos(t))};
}

WedgeOutline OutlineOf(const WedgeShape& wedge) {
    WedgeOutline out;
    const double first = wedge.Angle - wedge.Width / 2;
    const double last = wedge.Angle + wedge.Width / 2;
    // Counted steps, so that a NaN angle or a huge one cannot loop forever.
    const int steps = std::isfinite(first) ? static_cast<int>(wedge.Width) : 0;
    for (int i = 0; i <= steps && first + i <= last; ++i)
        out.Arc.push_back(WedgePoint(wedge.R1, first + i));
    if (out.Arc.empty()) out.Arc.push_back(WedgePoint(wedge.R1, first));
    out.Tip = WedgePoint(wedge.R2, wedge.Angle);
    // The middle radius in whole pixels, as the wedge is drawn.
    // NOLINTNEXTLINE(bugprone-integer-division)
    out.Seed = WedgePoint((wedge.R1 + wedge.R2) / 2, wedge.Angle);
    return out;
}

} // namespace veltrano
