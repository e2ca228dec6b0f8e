// Geometry of the scatter plot picture: the flat-earth transform around the reference point,
// the scale that matches a static map of the same zoom, the radii of curvature, the scale
// labels, the 12-pixel mark and the colours that tell the fix quality.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/common/rgb.h"
#include "core/plot/reference_point.h"

namespace veltrano {

inline constexpr int kPlotSize = 307;               // width and height of the picture, pixels
inline constexpr int kPlotHalf = kPlotSize / 2;     // 153, the centre row and column
inline constexpr int kPlotMaxZoom = 28;             // highest zoom level
inline constexpr double kPlotEarthRadius = 6371000; // m, sphere of the transform
// 2 pi times the sphere radius: the equator length of the map service's tiles.
inline constexpr double kPlotEquatorMetres = 40030173.59204114;

struct PlotPixel {
    int X = 0;
    int Y = 0;
    bool operator==(const PlotPixel&) const = default;
};

// Scale and ellipsoid radii of one rebuild of the picture.
struct PlotScale {
    double SpanMetres = 0;     // ground distance across the picture width
    double PixelsPerMetre = 0; // picture width / SpanMetres
    double MeridianRadius = 0; // M + reference height, m
    double ParallelRadius = 0; // (N + reference height) cos(reference latitude), m
};

// A pixel coordinate truncated toward zero. Values too large for an int land far outside the
// picture and NaN gives -1, so that callers only need to clip.
int TruncatePixel(double v);

// Longitude difference brought into [-pi, pi]: one turn off in either direction.
double WrapLongitudeDelta(double delta);

// Ground span across the picture at a zoom level: it halves with each level.
double SpanMetres(double refLatitude, int zoom);

// Span, pixels per metre and both radii of curvature for the reference point and zoom.
PlotScale ComputePlotScale(const ReferencePoint& ref, int zoom);

// Pixel of a position (radians), north up, truncated toward zero (TruncatePixel).
PlotPixel PlotTransform(const ReferencePoint& ref, double pixelsPerMetre, double latitude,
                        double longitude);

// North and east offset in metres of a position from the reference, on the ellipsoid radii.
struct PlotOffset {
    double North = 0;
    double East = 0;
};
PlotOffset OffsetFromReference(const ReferencePoint& ref, const PlotScale& scale, double latitude,
                               double longitude);

// Text of a scale circle's radius; the precision follows the span, not the value.
std::string ScaleLabelText(double value, double spanMetres);

// "%0.3lf m": the accuracy labels beside the picture.
std::string MetresLabelText(double metres);

// The 12 pixels of a mark at (x, y): a 4 x 4 square without its corners, from its bottom row
// up. Pixels outside the picture are included; InsidePlot tells which to draw.
std::array<PlotPixel, 12> BlobPixels(int x, int y);
bool InsidePlot(int x, int y);

// Colour of the newest position by the GGA fix quality: 4 fixed, 5 float, 6 estimated,
// anything else red.
Rgb MarkerColour(int32_t fixQuality);

// The ring around a position taken while an interference or integrity event was open: its
// colour and radius (pixels).
inline constexpr Rgb kEventRingColour{255, 0, 255};
inline constexpr int kEventRingRadius = 4;

// Colour word of a point on the interactive map: 1 "red", 4 "green", 5 "orange", else "blue".
const char* MapColourWord(int32_t mapColourCode);

} // namespace veltrano
