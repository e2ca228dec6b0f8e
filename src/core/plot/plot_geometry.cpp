// Scatter plot geometry: transform, scale, radii, labels, mark pixels and marker colours.
#include "core/plot/plot_geometry.h"
#include "core/geo/units.h"

#include <cmath>
#include <cstdio>

namespace veltrano {

namespace {

// Squared first eccentricity and semi-major axis (m) of the ellipsoid behind the radii of
// curvature.
constexpr double kEccentricity2 = 0.00669437999;
constexpr double kSemiMajorAxis = 6378137;
constexpr double kMeridianNumerator = 6335439.327293721; // a (1 - e^2)

// Far enough outside the picture for any mark, small enough for an int.
constexpr double kPixelLimit = 1e9;

std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

int TruncatePixel(double v) {
    // NaN fails every comparison, so it must be caught before the range checks; -1 is outside the
    // picture.
    if (std::isnan(v)) return -1;
    if (v > kPixelLimit) return static_cast<int>(kPixelLimit);
    if (v < -kPixelLimit) return static_cast<int>(-kPixelLimit);
    return static_cast<int>(v);
}

double WrapLongitudeDelta(double delta) {
    // Only one turn is corrected: 3 pi / 2 becomes -pi / 2, but a difference beyond 3 pi stays
    // outside [-pi, pi].
    if (delta > kPi) delta -= 2 * kPi;
    if (delta < -kPi) delta += 2 * kPi;
    return delta;
}

double SpanMetres(double refLatitude, int zoom) {
    // Metres per tile pixel at this zoom times the picture width: at zoom 0 on the equator about
    // 156,368 m per pixel, about 48,005 km across; each zoom level halves it.
    return std::cos(refLatitude) * kPlotEquatorMetres / (std::ldexp(1.0, zoom) * 256) * kPlotSize;
}

PlotScale ComputePlotScale(const ReferencePoint& ref, int zoom) {
    PlotScale s;
    const double sinB = std::sin(ref.RefLatitude);
    // w = sqrt(1 - e^2 sin^2 B); the meridian radius is a (1 - e^2) / w^3 and the prime vertical
    // radius a / w, each raised by the reference height.
    const double w = std::sqrt(1 - kEccentricity2 * sinB * sinB);
    s.MeridianRadius = kMeridianNumerator / (w * w * w) + ref.RefHeight;
    s.ParallelRadius = std::cos(ref.RefLatitude) * (kSemiMajorAxis / w + ref.RefHeight);
    s.SpanMetres = SpanMetres(ref.RefLatitude, zoom);
    s.PixelsPerMetre = kPlotSize / s.SpanMetres;
    return s;
}

PlotPixel PlotTransform(const ReferencePoint& ref, double pixelsPerMetre, double latitude,
                        double longitude) {
    const double dL = WrapLongitudeDelta(longitude - ref.RefLongitude);
    // Rows grow southward so north is up; the scale comes from the ellipsoid span while the
    // distances use the sphere radius.
    const double y = (ref.RefLatitude - latitude) * kPlotEarthRadius * pixelsPerMetre + kPlotHalf;
    // The east distance shrinks with the cosine of the point's own latitude, not the reference's.
    const double x = std::cos(latitude) * kPlotEarthRadius * dL * pixelsPerMetre + kPlotHalf;
    return {TruncatePixel(x), TruncatePixel(y)};
}

PlotOffset OffsetFromReference(const ReferencePoint& ref, const PlotScale& scale, double latitude,
                               double longitude) {
    const double dL = WrapLongitudeDelta(longitude - ref.RefLongitude);
    // North uses the meridian radius; east needs no cosine here, since ParallelRadius already
    // holds cos(reference latitude).
    return {(latitude - ref.RefLatitude) * scale.MeridianRadius, scale.ParallelRadius * dL};
}

std::string ScaleLabelText(double value, double spanMetres) {
    // A span of 5000 m shows 1250 as " 1250m ", a span of 20000 m shows 5000 as " 5.0km "; the
    // blanks pad the label on both sides.
    if (spanMetres < 0.6) return Printed(" %.2lfm ", value);
    if (spanMetres < 60) return Printed(" %.1lfm ", value);
    if (spanMetres < 6000) return Printed(" %.0lfm ", value);
    if (spanMetres < 60000) return Printed(" %.1lfkm ", value * 0.001);
    return Printed(" %.0lfkm ", value * 0.001);
}

std::string MetresLabelText(double metres) {
    return Printed("%0.3lf m", metres);
}

std::array<PlotPixel, 12> BlobPixels(int x, int y) {
    return {{{x, y + 1},
             {x + 1, y + 1},
             {x - 1, y},
             {x, y},
             {x + 1, y},
             {x + 2, y},
             {x - 1, y - 1},
             {x, y - 1},
             {x + 1, y - 1},
             {x + 2, y - 1},
             {x, y - 2},
             {x + 1, y - 2}}};
}

bool InsidePlot(int x, int y) {
    return x >= 0 && y >= 0 && x < kPlotSize && y < kPlotSize;
}

Rgb MarkerColour(int32_t fixQuality) {
    switch (fixQuality) {
    case 4:
        return {0, 159, 0};
    case 5:
        return {255, 127, 0};
    case 6:
        return {0, 255, 255};
    default:
        return {255, 0, 0};
    }
}

const char* MapColourWord(int32_t mapColourCode) {
    switch (mapColourCode) {
    case 1:
        return "red";
    case 4:
        return "green";
    case 5:
        return "orange";
    default:
        return "blue";
    }
}

} // namespace veltrano
